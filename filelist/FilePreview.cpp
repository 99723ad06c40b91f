/*
 * Opens a file, samples its first and last bytes for encoding detection, then decodes a shorter
 * piece of that same sample. The result starts out as Unreadable, so an early return leaves a
 * valid failure, and later steps only refine it. Detection comes first because its encoding drives
 * the decoding unless the caller chose one.
 */
#include "FilePreview.h"

#include "FileIo.h"
#include "TextTranscoder.h"

namespace {

// One read may return fewer bytes than asked, so this loops until the buffer is full or the file
// ends. A file that ends early is no failure: into shrinks to what arrived.
bool readFully(FileIo::InputFile &file, qint64 offset, QByteArray &into)
{
    qsizetype got = 0;
    while (got < into.size()) {
        const qint64 n = file.readAt(offset + got, into.data() + got, into.size() - got);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    into.truncate(got);
    return true;
}

} // namespace

FilePreview readFilePreview(const QString &path, TextEncoding chosen)
{
    FilePreview preview;
    preview.chosen = chosen;
    FileIo::InputFile file;
    FileIo::FileError error;
    if (!file.open(path, &error)) {
        preview.problem = sizeProblemOf(error);
        return preview;
    }
    preview.size = file.size();
    // The detector's prefix, and the last bytes, which tell whether a
    // character is cut at the end.
    QByteArray head(qsizetype(std::min<qint64>(preview.size, TextDetectPrefixSize)), Qt::Uninitialized);
    // Empty when head already reaches the end of the file; the second readFully() then reads
    // nothing and succeeds.
    QByteArray tail(preview.size > head.size() ? 4 : 0, Qt::Uninitialized);
    if (!readFully(file, 0, head) || !readFully(file, preview.size - tail.size(), tail))
        return preview;
    preview.properties = detectTextProperties(head, tail, std::max<qint64>(head.size(), preview.size), chosen);
    // Only after detection, which needs the longer prefix.
    head.truncate(PreviewSize);
    if (!preview.properties.readable)
        return preview;
    const TextEncoding encoding = chosen != TextEncoding::Unknown ? chosen : preview.properties.encoding;
    if (encoding == TextEncoding::Unknown || !TextTranscoder::canConvert(encoding)) {
        preview.status = preview.size == 0 ? FilePreview::Status::Empty : FilePreview::Status::NotText;
        return preview;
    }
    if (!preview.properties.hasText) {
        preview.status = FilePreview::Status::Empty;
        return preview;
    }
    TextTranscoder transcoder(encoding);
    QByteArray utf8;
    // Measured after the truncation: with PreviewSize 8192, a file of 8192 bytes is whole and one
    // of 8193 is not. finish() is skipped for a cut file, where a character split at the cut is no
    // error.
    const bool whole = head.size() >= preview.size;
    if (!transcoder.feed(head, utf8) || (whole && !transcoder.finish(utf8)))
        preview.invalidAt = transcoder.errorOffset();
    preview.text = QString::fromUtf8(utf8);
    preview.cut = !whole;
    // Nothing readable at all: bytes that only looked like text.
    preview.status = preview.text.isEmpty() && preview.invalidAt >= 0 ? FilePreview::Status::NotText
                                                                      : FilePreview::Status::Text;
    return preview;
}
