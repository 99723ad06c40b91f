#include "FileDigest.h"

#include "FileIo.h"
#include "TextTranscoder.h"

#include <QCryptographicHash>

#include <memory>

namespace {

constexpr qint64 ReadSize = 256 * 1024;
constexpr qsizetype FirstLineLimit = 300;
constexpr auto HashAlgorithm = QCryptographicHash::Sha1;

bool isBlank(QChar c)
{
    // A byte-order mark or a zero-width space is no more text than a space is.
    return c.isSpace() || c.category() == QChar::Other_Format;
}

// Whether the text is blank and its first line that is not, from UTF-8 fed in
// pieces of whole characters; only the start of a text is ever looked at.
class TextStart
{
public:
    explicit TextStart(FileDigest *digest)
        : m_digest(digest)
    { }

    void feed(QByteArrayView utf8)
    {
        if (m_done)
            return;
        const QString text = QString::fromUtf8(utf8);
        qsizetype i = 0;
        if (m_digest->blank) {
            while (i < text.size() && isBlank(text.at(i)))
                ++i;
            if (i == text.size())
                return;
            m_digest->blank = false;
        }
        const qsizetype lineEnd = text.indexOf(u'\n', i);
        m_digest->firstLine += QStringView(text).sliced(i, (lineEnd < 0 ? text.size() : lineEnd) - i);
        if (lineEnd >= 0 || m_digest->firstLine.size() >= FirstLineLimit) {
            m_digest->firstLine.truncate(FirstLineLimit);
            m_digest->firstLine = m_digest->firstLine.trimmed();
            m_done = true;
        }
    }
    void finish()
    {
        if (!m_done)
            m_digest->firstLine = m_digest->firstLine.trimmed();
    }

private:
    FileDigest *const m_digest;
    bool m_done = false;
};

// The text of a file, as UTF-8: its bytes where they are UTF-8 already,
// else their conversion. Hashes it and looks at its start.
class TextReader
{
public:
    TextReader(FileDigest *digest, TextEncoding encoding)
        : m_start(digest)
        , m_asIs(encoding == TextEncoding::Ascii || encoding == TextEncoding::Utf8)
        , m_skip(encoding == TextEncoding::Utf8Bom ? 3 : 0)
    {
        if (!m_asIs && !m_skip)
            m_transcoder = std::make_unique<TextTranscoder>(encoding);
    }

    // False once the bytes are found not to be text.
    bool feed(QByteArrayView bytes)
    {
        if (m_transcoder) {
            m_utf8.clear();
            if (!m_transcoder->feed(bytes, m_utf8))
                return false;
            m_hash.addData(m_utf8);
            m_start.feed(m_utf8);
            return true;
        }
        const qsizetype skipped = std::min(m_skip, bytes.size());
        m_skip -= skipped;
        bytes = bytes.sliced(skipped);
        if (!m_asIs)
            m_hash.addData(bytes);
        // Whole characters only; a character cut at the end of a piece waits.
        m_carry.append(bytes);
        bool invalid = false;
        const qsizetype complete = completeCharacters(ByteStructure::Utf8, m_carry, &invalid);
        m_start.feed(QByteArrayView(m_carry).first(complete));
        m_carry.remove(0, complete);
        return !invalid;
    }
    // The text's hash; empty when the bytes are not text.
    QByteArray finish(const QByteArray &bytesHash)
    {
        m_utf8.clear();
        if (m_transcoder && !m_transcoder->finish(m_utf8))
            return {};
        if (m_transcoder) {
            m_hash.addData(m_utf8);
            m_start.feed(m_utf8);
        }
        m_start.finish();
        if (!m_carry.isEmpty())
            return {};
        return m_asIs ? bytesHash : m_hash.result();
    }

private:
    TextStart m_start;
    const bool m_asIs;
    qsizetype m_skip;
    std::unique_ptr<TextTranscoder> m_transcoder;
    QCryptographicHash m_hash {HashAlgorithm};
    QByteArray m_utf8;
    QByteArray m_carry;
};

} // namespace

FileDigest digestFile(const QString &path, TextEncoding chosen, const std::atomic<bool> *cancel)
{
    FileDigest digest;
    FileIo::InputFile file;
    FileIo::FileError error;
    if (!file.open(path, &error))
        return digest;
    const qint64 size = file.size();
    QByteArray buffer(qsizetype(std::min(size, ReadSize)), Qt::Uninitialized);
    qint64 got = buffer.isEmpty() ? 0 : file.readAt(0, buffer.data(), buffer.size());
    if (got < 0)
        return digest;
    buffer.truncate(qsizetype(got));
    QByteArray tail;
    if (got < size) {
        tail.resize(4);
        const qint64 tailGot = file.readAt(size - 4, tail.data(), 4);
        tail.truncate(qsizetype(std::max<qint64>(tailGot, 0)));
    } else {
        tail = buffer.right(4);
    }
    const QByteArrayView head = QByteArrayView(buffer).first(std::min<qsizetype>(buffer.size(), TextDetectPrefixSize));
    digest.text = detectTextProperties(head, tail, size, chosen);
    const bool isText = digest.text.readable && digest.text.encoding != TextEncoding::Unknown
        && TextTranscoder::canConvert(digest.text.encoding);

    QCryptographicHash bytesHash(HashAlgorithm);
    std::unique_ptr<TextReader> text;
    if (isText)
        text = std::make_unique<TextReader>(&digest, digest.text.encoding);
    bool decodes = isText;
    qint64 offset = 0;
    while (got > 0) {
        bytesHash.addData(buffer);
        if (decodes)
            decodes = text->feed(buffer);
        offset += got;
        if (cancel && cancel->load(std::memory_order_relaxed))
            return FileDigest();
        buffer.resize(qsizetype(ReadSize));
        got = file.readAt(offset, buffer.data(), buffer.size());
        if (got < 0)
            return FileDigest();
        buffer.truncate(qsizetype(got));
    }
    digest.readable = true;
    digest.size = offset;
    digest.bytesHash = bytesHash.result();
    if (decodes)
        digest.textHash = text->finish(digest.bytesHash);
    if (digest.textHash.isEmpty())
        digest.blank = false; // not text: something, if not words
    return digest;
}
