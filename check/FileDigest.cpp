#include "FileDigest.h"

#include "FileIo.h"
#include "TextTranscoder.h"

#include <QCryptographicHash>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr qint64 ReadSize = 256 * 1024;
// Larger files (no chapter is) are looked at only at their start here;
// their bytes are compared only with files of the same size (sameBytes()).
constexpr qint64 WholeReadLimit = 1024 * 1024;
constexpr qsizetype FirstLineLimit = 300;
constexpr auto HashAlgorithm = QCryptographicHash::Sha1;

bool isBlank(QChar c)
{
    // A byte-order mark or a zero-width space is no more text than a space is.
    return c.isSpace() || c.category() == QChar::Other_Format;
}

bool isAsciiBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
}

// Whether the text is blank and its first line that is not, from UTF-8 fed in
// pieces of whole characters; only the start of a text is ever looked at, and
// only its first line is made a string.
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
        qsizetype i = 0;
        if (m_digest->blank) {
            i = skipBlank(utf8);
            if (i == utf8.size())
                return;
            m_digest->blank = false;
        }
        const qsizetype newline = utf8.indexOf('\n', i);
        const qsizetype end = newline < 0 ? utf8.size() : newline;
        m_line.append(utf8.sliced(i, std::min(end - i, LineBytesLimit - m_line.size())));
        if (newline >= 0 || m_line.size() >= LineBytesLimit)
            finish();
    }
    bool isDone() const { return m_done; }
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        // A line cut at the limit loses its cut character, not a byte of it.
        qsizetype keep = m_line.size();
        if (keep == LineBytesLimit) {
            while (keep > 0 && (uchar(m_line.at(keep - 1)) & 0xC0) == 0x80)
                --keep;
            keep = keep > 0 ? keep - 1 : 0;
        }
        m_digest->firstLine = QString::fromUtf8(m_line.first(keep)).trimmed();
    }

private:
    static constexpr qsizetype LineBytesLimit = FirstLineLimit * 3;

    // Where the first character that is not white space starts, or size.
    static qsizetype skipBlank(QByteArrayView utf8)
    {
        qsizetype i = 0;
        while (i < utf8.size()) {
            const uchar lead = uchar(utf8.at(i));
            if (lead < 0x80) {
                if (!isAsciiBlank(char(lead)))
                    return i;
                ++i;
                continue;
            }
            const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            const QString c = QString::fromUtf8(utf8.sliced(i, std::min(length, utf8.size() - i)));
            if (c.isEmpty() || !isBlank(c.at(0)))
                return i;
            i += length;
        }
        return utf8.size();
    }

    FileDigest *const m_digest;
    QByteArray m_line;
    bool m_done = false;
};

// The text of a file, as UTF-8: its bytes where they are UTF-8 already,
// else their conversion. Looks at its start, and hashes it where asked to
// (always where the text is the bytes, which costs nothing).
class TextReader
{
public:
    // checked: the bytes are known to be valid in the encoding.
    TextReader(FileDigest *digest, TextEncoding encoding, bool checked, bool hashConverted)
        : m_start(digest)
        , m_asIs(encoding == TextEncoding::Ascii || encoding == TextEncoding::Utf8)
        , m_checked(checked)
        , m_hashConverted(hashConverted)
        , m_skip(encoding == TextEncoding::Utf8Bom ? 3 : 0)
    {
        if (!m_asIs && !m_skip)
            m_transcoder = std::make_unique<TextTranscoder>(encoding);
    }

    // False once the bytes are found not to be text.
    bool feed(QByteArrayView bytes)
    {
        if (m_transcoder)
            return convert(bytes);
        const qsizetype skipped = std::min(m_skip, bytes.size());
        m_skip -= skipped;
        bytes = bytes.sliced(skipped);
        if (!m_asIs)
            m_hash.addData(bytes);
        if (m_checked) {
            m_start.feed(bytes);
            return true;
        }
        // Whole characters only; a character cut at the end of a piece waits.
        m_carry.append(bytes);
        bool invalid = false;
        const qsizetype complete = completeCharacters(ByteStructure::Utf8, m_carry, &invalid);
        m_start.feed(QByteArrayView(m_carry).first(complete));
        m_carry.remove(0, complete);
        return !invalid;
    }
    // The text's hash: empty when the bytes are not text, or it was not asked for.
    QByteArray finish(const QByteArray &bytesHash)
    {
        if (m_transcoder && !m_stopped) {
            m_utf8.clear();
            if (!m_transcoder->finish(m_utf8))
                return {};
            addText();
        }
        m_start.finish();
        if (!m_carry.isEmpty() || (m_transcoder && !m_hashConverted))
            return {};
        return m_asIs ? bytesHash : m_hash.result();
    }

private:
    bool convert(QByteArrayView bytes)
    {
        // Without a hash to make, the start of the text is all it takes.
        if (m_stopped || (!m_hashConverted && m_start.isDone())) {
            m_stopped = true;
            return true;
        }
        // Converted a little at a time while only its first line is wanted.
        const qsizetype piece = m_hashConverted ? bytes.size() : 512;
        for (qsizetype at = 0; at < bytes.size() && !m_stopped; at += piece) {
            m_utf8.clear();
            if (!m_transcoder->feed(bytes.sliced(at, std::min(piece, bytes.size() - at)), m_utf8))
                return false;
            addText();
            m_stopped = !m_hashConverted && m_start.isDone();
        }
        return true;
    }
    void addText()
    {
        if (m_hashConverted)
            m_hash.addData(m_utf8);
        m_start.feed(m_utf8);
    }

    TextStart m_start;
    const bool m_asIs;
    const bool m_checked;
    const bool m_hashConverted;
    bool m_stopped = false;
    qsizetype m_skip;
    std::unique_ptr<TextTranscoder> m_transcoder;
    QCryptographicHash m_hash {HashAlgorithm};
    QByteArray m_utf8;
    QByteArray m_carry;
};

// Reads a file whole, a piece at a time; false on a failure or a cancel.
template <typename Piece>
bool readPieces(FileIo::InputFile &file, QByteArray &buffer, qint64 got, const std::atomic<bool> *cancel,
                qint64 *total, Piece piece)
{
    qint64 offset = 0;
    while (got > 0) {
        piece(QByteArrayView(buffer));
        offset += got;
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        buffer.resize(qsizetype(ReadSize));
        got = file.readAt(offset, buffer.data(), buffer.size());
        if (got < 0)
            return false;
        buffer.truncate(qsizetype(got));
    }
    *total = offset;
    return true;
}

qint64 readStart(FileIo::InputFile &file, QByteArray &buffer)
{
    buffer.resize(qsizetype(std::min(file.size(), ReadSize)));
    const qint64 got = buffer.isEmpty() ? 0 : file.readAt(0, buffer.data(), buffer.size());
    buffer.truncate(qsizetype(std::max<qint64>(got, 0)));
    return got;
}

bool isText(const TextProperties &text)
{
    return text.readable && text.encoding != TextEncoding::Unknown && TextTranscoder::canConvert(text.encoding);
}

} // namespace

bool textHashIsFree(TextEncoding encoding)
{
    return encoding == TextEncoding::Ascii || encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8Bom;
}

FileDigest digestFile(const QString &path, TextEncoding chosen, const TextProperties *known,
                      const std::atomic<bool> *cancel)
{
    FileDigest digest;
    FileIo::InputFile file;
    FileIo::FileError error;
    QByteArray buffer;
    qint64 got;
    if (!file.open(path, &error) || (got = readStart(file, buffer)) < 0)
        return digest;
    const qint64 size = file.size();
    if (known && known->readable && chosen == TextEncoding::Unknown) {
        digest.text = *known;
    } else {
        QByteArray tail = buffer.right(4);
        if (got < size) {
            tail.resize(4);
            tail.truncate(qsizetype(std::max<qint64>(file.readAt(size - 4, tail.data(), 4), 0)));
        }
        const QByteArrayView head = QByteArrayView(buffer).first(std::min<qsizetype>(got, TextDetectPrefixSize));
        digest.text = detectTextProperties(head, tail, size, chosen);
    }

    QCryptographicHash bytesHash(HashAlgorithm);
    std::unique_ptr<TextReader> text;
    // Detection decodes a Unicode file whole where it looks at all of it.
    const bool checked = chosen == TextEncoding::Unknown && size <= TextDetectPrefixSize;
    if (isText(digest.text))
        text = std::make_unique<TextReader>(&digest, digest.text.encoding, checked, false);
    bool decodes = text != nullptr;
    if (size > WholeReadLimit) {
        digest.readable = true;
        digest.size = size;
        if (decodes)
            text->feed(buffer);
        digest.blank = false; // as good as certain, that far into a file
        return digest;
    }
    qint64 total = 0;
    if (!readPieces(file, buffer, got, cancel, &total, [&](QByteArrayView piece) {
            bytesHash.addData(piece);
            if (decodes)
                decodes = text->feed(piece);
        }))
        return FileDigest();
    digest.readable = true;
    digest.whole = true;
    digest.size = total;
    digest.bytesHash = bytesHash.result();
    if (decodes)
        digest.textHash = text->finish(digest.bytesHash);
    if (!decodes)
        digest.blank = false; // not text: something, if not words
    return digest;
}

QList<QList<int>> sameBytes(const QStringList &paths, const std::atomic<bool> *cancel)
{
    std::vector<std::unique_ptr<FileIo::InputFile>> files;
    for (const QString &path : paths) {
        files.push_back(std::make_unique<FileIo::InputFile>());
        FileIo::FileError error;
        if (!files.back()->open(path, &error))
            files.back().reset();
    }
    // Groups split as their files' pieces differ; most part at the first one.
    QList<QList<int>> groups {{}};
    for (int i = 0; i < int(files.size()); ++i) {
        if (files[size_t(i)])
            groups.first().append(i);
    }
    QByteArray buffer(qsizetype(ReadSize), Qt::Uninitialized);
    for (qint64 offset = 0; !groups.isEmpty(); offset += ReadSize) {
        QList<QList<int>> next;
        bool atEnd = true;
        for (const QList<int> &group : std::as_const(groups)) {
            if (group.size() < 2)
                continue;
            std::map<QByteArray, QList<int>> byPiece;
            for (const int i : group) {
                const qint64 got = files[size_t(i)]->readAt(offset, buffer.data(), ReadSize);
                if (got < 0 || (cancel && cancel->load(std::memory_order_relaxed)))
                    return {};
                atEnd = atEnd && got == 0;
                byPiece[QCryptographicHash::hash(QByteArrayView(buffer).first(qsizetype(got)), HashAlgorithm)]
                        .append(i);
            }
            for (auto &[hash, members] : byPiece)
                next.append(members);
        }
        groups = std::move(next);
        if (atEnd)
            break;
    }
    groups.removeIf([](const QList<int> &group) { return group.size() < 2; });
    return groups;
}

QByteArray textHashOf(const QString &path, TextEncoding encoding, const std::atomic<bool> *cancel)
{
    FileIo::InputFile file;
    FileIo::FileError error;
    QByteArray buffer;
    qint64 got;
    if (!file.open(path, &error) || (got = readStart(file, buffer)) < 0)
        return {};
    FileDigest unused;
    TextReader text(&unused, encoding, false, true);
    bool decodes = true;
    qint64 total = 0;
    if (!readPieces(file, buffer, got, cancel, &total, [&](QByteArrayView piece) {
            if (decodes)
                decodes = text.feed(piece);
        }))
        return {};
    return decodes ? text.finish({}) : QByteArray();
}
