/*
 * Recognises the encoding and line breaks of a text from a bounded piece of its start and its last
 * bytes, and puts the result into words. The path overload opens the file, the reader overload
 * fetches head and tail, and the byte overload decides. Encodings without a byte-order mark are
 * told apart by validPrefix(), which walks the text with one length function for each encoding;
 * line breaks are counted by LineBreakScanner, whose state carries over from one feed() to the
 * next, so pieces must be fed in order and each text needs its own scanner.
 */
#include "filelist/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

bool isTrailByte(uchar b)
{
    return (b & 0xC0) == 0x80;
}

bool allAscii(const uchar *p, qsizetype n)
{
    qsizetype i = 0;
    for (; n - i >= 8; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        // A set high bit in one of the eight bytes means non-ASCII. The test does not depend on
        // byte order, and memcpy allows any alignment.
        if (w & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i) {
        if (p[i] & 0x80)
            return false;
    }
    return true;
}

// Returns the length of a complete character, 0 when the bytes so far are valid but too few, and
// -1 when invalid. At least one byte must be available, since data[0] is read unchecked.
int utf8Length(const uchar *data, qsizetype avail)
{
    const uchar b0 = data[0];
    if (b0 < 0x80)
        return 1;
    // Ranges of the second byte exclude overlong forms, surrogates and values above U+10FFFF.
    int len;
    uchar lo = 0x80;
    uchar hi = 0xBF;
    // C0 and C1 could only begin overlong forms, so they end at -1 together with stray trail bytes
    // and everything from F5 up.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return -1;
    }
    // Bytes are checked as far as they go, so a cut character can still be invalid: E4 alone gives
    // 0, but E4 41 gives -1 although the third byte is absent.
    for (int i = 1; i < len; ++i) {
        if (i >= avail)
            return 0;
        const uchar b = data[i];
        if (i == 1 ? (b < lo || b > hi) : !isTrailByte(b))
            return -1;
    }
    return len;
}

int gb18030Length(const uchar *data, qsizetype avail)
{
    const uchar b0 = data[0];
    if (b0 < 0x80)
        return 1;
    if (b0 == 0x80 || b0 == 0xFF)
        return -1;
    if (avail < 2)
        return 0;
    const uchar b1 = data[1];
    if ((b1 >= 0x40 && b1 <= 0x7E) || (b1 >= 0x80 && b1 <= 0xFE))
        return 2;
    if (b1 < 0x30 || b1 > 0x39)
        return -1;
    if (avail < 3)
        return 0;
    const uchar b2 = data[2];
    if (b2 < 0x81 || b2 > 0xFE)
        return -1;
    if (avail < 4)
        return 0;
    const uchar b3 = data[3];
    if (b3 < 0x30 || b3 > 0x39)
        return -1;
    // Four-byte codes are assigned in two ranges only: 81308130..8431A439 for
    // the rest of the BMP, 90308130..E3329A35 for U+10000..U+10FFFF.
    const int linear = (((b0 - 0x81) * 10 + (b1 - 0x30)) * 126 + (b2 - 0x81)) * 10 + (b3 - 0x30);
    // The index counts four-byte codes in order, the last byte running fastest. 84 31 A4 39 gives
    // ((3 * 10 + 1) * 126 + 35) * 10 + 9 = 39419, the end of the first range; 90 30 81 30 gives
    // 189000, the start of the second.
    return linear <= 39419 || (linear >= 189000 && linear <= 1237575) ? 4 : -1;
}

// How many leading bytes form complete, valid characters. Stops at an invalid
// character (*invalid set) or at an incomplete one at the end (not set).
template<int (*length)(const uchar *, qsizetype)>
qsizetype validPrefix(const uchar *p, qsizetype n, bool *invalid)
{
    *invalid = false;
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII are the common case, even in Chinese text (digits, breaks, markup).
        while (n - i >= 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        // The skip may have ended exactly at n, where p[i] must not be read.
        if (i == n)
            break;
        // A block with some non-ASCII byte can still begin with ASCII; those bytes are stepped
        // over singly.
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = length(p + i, n - i);
        if (len <= 0) {
            *invalid = len < 0;
            // The character that stopped the walk is not counted, so a caller can keep the rest
            // and continue from there.
            return i;
        }
        i += len;
    }
    return i;
}

QString lineBreakName(LineBreakStyle style, bool withSystem)
{
    switch (style) {
    case LineBreakStyle::Lf:
        return withSystem ? u"LF（Unix）"_s : u"LF"_s;
    case LineBreakStyle::CrLf:
        return withSystem ? u"CRLF（Windows）"_s : u"CRLF"_s;
    case LineBreakStyle::Cr:
        return withSystem ? u"CR（旧式Mac）"_s : u"CR"_s;
    case LineBreakStyle::Mixed:
    case LineBreakStyle::None:
        break;
    }
    return u"无"_s;
}

} // namespace

int Gb18030SequenceLength(const uchar *data, qsizetype avail)
{
    return gb18030Length(data, avail);
}

// Every encoding except Gb18030 is measured as UTF-8, so the result means nothing for UTF-16
// bytes.
qsizetype CompleteCharacters(TextEncoding encoding, QByteArrayView bytes, bool *invalid)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    return encoding == TextEncoding::Gb18030 ? validPrefix<gb18030Length>(p, bytes.size(), invalid)
                                             : validPrefix<utf8Length>(p, bytes.size(), invalid);
}

LineBreakScanner::LineBreakScanner(TextEncoding encoding)
    : m_utf16(encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE),
      m_bigEndian(encoding == TextEncoding::Utf16BE)
{
}

// A CR is counted only when the next unit shows whether it stands alone. CR CR LF thus gives one
// CR, counted at the second CR, and one CRLF.
void LineBreakScanner::unit(char16_t c)
{
    if (m_crPending) {
        m_crPending = false;
        if (c == u'\n') {
            ++m_crLf;
            // m_lastWasBreak is still true from the CR, so it needs no update.
            return;
        }
        ++m_cr;
    }
    if (c == u'\r') {
        m_crPending = true;
        m_lastWasBreak = true;
    } else if (c == u'\n') {
        ++m_lf;
        m_lastWasBreak = true;
    } else {
        m_lastWasBreak = false;
    }
}

void LineBreakScanner::feed(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    if (!m_utf16) {
        qsizetype i = 0;
        while (i < n) {
            // Between breaks, skip eight bytes at a time while none is below 14 (CR is 13).
            if (!m_crPending && !m_lastWasBreak) {
                // Skipped bytes do not pass through unit(), which is right only while both flags
                // are false, as ordinary characters would leave them.
                for (; n - i >= 8; i += 8) {
                    quint64 w;
                    std::memcpy(&w, p + i, 8);
                    // Subtracting 14 sets the high bit of a byte below 14 (0A becomes FC), and ~w
                    // rules out bytes that had it already, such as E4. A tab also stops the skip,
                    // which costs only time.
                    if ((w - 0x0E0E0E0E0E0E0E0EULL) & ~w & 0x8080808080808080ULL)
                        break;
                }
                if (i == n)
                    break;
            }
            unit(p[i++]);
        }
        return;
    }
    const auto pair = [this](uchar first, uchar second) {
        return char16_t(m_bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    qsizetype i = 0;
    // The first half of a unit left by the previous piece is joined to this piece's first byte. An
    // empty piece must leave it waiting.
    if (m_oddByte >= 0 && n > 0) {
        unit(pair(uchar(m_oddByte), p[0]));
        m_oddByte = -1;
        i = 1;
    }
    for (; i + 1 < n; i += 2)
        unit(pair(p[i], p[i + 1]));
    if (i < n)
        m_oddByte = p[i];
}

LineBreakStyle LineBreakScanner::style() const
{
    // The waiting CR is added to a local count only, so asking for the style does not disturb
    // later feeding.
    const qint64 cr = m_cr + (m_crPending ? 1 : 0);
    const int kinds = (m_lf > 0) + (m_crLf > 0) + (cr > 0);
    if (kinds == 0)
        return LineBreakStyle::None;
    if (kinds > 1)
        return LineBreakStyle::Mixed;
    return m_lf > 0 ? LineBreakStyle::Lf : m_crLf > 0 ? LineBreakStyle::CrLf : LineBreakStyle::Cr;
}

LineBreakStyle LineBreakScanner::commonStyle() const
{
    const qint64 cr = m_cr + (m_crPending ? 1 : 0);
    if (m_crLf == 0 && m_lf == 0 && cr == 0)
        return LineBreakStyle::None;
    // Ties go to CRLF first, then LF: three CRLF and three LF give CrLf.
    if (m_crLf >= m_lf && m_crLf >= cr)
        return LineBreakStyle::CrLf;
    return m_lf >= cr ? LineBreakStyle::Lf : LineBreakStyle::Cr;
}

bool LineBreakScanner::endsWithLineBreak() const
{
    // Half a UTF-16 unit after the break means that the text does not end with it.
    return m_lastWasBreak && m_oddByte < 0;
}

TextProperties DetectTextProperties(QByteArrayView head, QByteArrayView tail, qint64 totalSize)
{
    TextProperties result;
    result.readable = true;
    const bool cut = head.size() < totalSize;
    const auto *p = reinterpret_cast<const uchar *>(head.data());
    const qsizetype n = head.size();

    // The order of these tests matters. Marks come before the NUL test because UTF-16 text
    // commonly holds zero bytes, and ASCII comes before UTF-8 because it is valid UTF-8 too. An
    // empty file counts as Ascii.
    TextEncoding encoding = TextEncoding::Unknown;
    if (head.startsWith("\xEF\xBB\xBF")) {
        encoding = TextEncoding::Utf8Bom;
    } else if (head.startsWith(QByteArrayView("\xFF\xFE\0\0", 4))) {
        return result; // UTF-32 LE: not converted, so not called UTF-16 either
    } else if (head.startsWith("\xFF\xFE")) {
        encoding = TextEncoding::Utf16LE;
    } else if (head.startsWith("\xFE\xFF")) {
        encoding = TextEncoding::Utf16BE;
    } else if (std::memchr(p, 0, size_t(n))) {
        return result; // NUL bytes: binary, or UTF-16 without a byte-order mark
    } else if (allAscii(p, n)) {
        encoding = TextEncoding::Ascii;
    } else {
        // Valid UTF-8 is taken first: GBK text is almost never valid UTF-8, while
        // UTF-8 text often passes as GB18030 byte pairs.
        bool invalid = false;
        qsizetype valid = validPrefix<utf8Length>(p, n, &invalid);
        // An incomplete last character is excused only if the head was cut; in a whole file, valid
        // must reach n.
        if (!invalid && (valid == n || cut)) {
            encoding = TextEncoding::Utf8;
        } else {
            valid = validPrefix<gb18030Length>(p, n, &invalid);
            if (!invalid && (valid == n || cut))
                encoding = TextEncoding::Gb18030;
        }
    }
    if (encoding == TextEncoding::Unknown)
        return result;
    result.encoding = encoding;

    const bool utf16 = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
    QByteArrayView scanned = head;
    // If the cut split a CRLF, counting its CR as a lone one would make a pure CRLF file Mixed.
    if (cut) {
        // What follows a CR at the cut is not known: leave that CR out.
        if (utf16) {
            // Half a unit at the end is dropped first, so that the comparison with CR looks at a
            // whole unit.
            scanned.truncate(scanned.size() & ~qsizetype(1));
            const QByteArray cr = EncodedLineBreak(LineBreakStyle::Cr, encoding);
            if (scanned.endsWith(cr))
                scanned.chop(2);
        } else if (scanned.endsWith('\r')) {
            scanned.chop(1);
        }
    }
    LineBreakScanner lines(encoding);
    lines.feed(scanned);
    result.lineBreaks = lines.style();
    result.commonLineBreak = lines.commonStyle();
    if (!cut) {
        result.endsWithLineBreak = lines.endsWithLineBreak();
    } else {
        // UTF-16 units start at even offsets of the file.
        if (utf16 && (totalSize - tail.size()) % 2 != 0)
            tail = tail.sliced(qMin<qsizetype>(1, tail.size()));
        // The tail does not continue the head, so it needs a scanner with fresh state; only its
        // ending is used, not its counts.
        LineBreakScanner end(encoding);
        end.feed(tail);
        result.endsWithLineBreak = end.endsWithLineBreak();
    }
    return result;
}

TextProperties DetectTextProperties(qint64 size, const ReadAtFunction &readAt)
{
    const auto readFully = [&readAt](qint64 offset, QByteArray &into) -> bool {
        qint64 got = 0;
        // One read may return less than asked, so reading goes on until the buffer is full or the
        // end is reached. Only a negative count is a failure, and it makes the whole result
        // unreadable.
        while (got < into.size()) {
            const qint64 n = readAt(offset + got, into.data() + got, into.size() - got);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += n;
        }
        into.truncate(got);
        return true;
    };
    QByteArray head(qMin<qint64>(size, TextDetectPrefixSize), Qt::Uninitialized);
    const qsizetype wanted = head.size();
    if (!readFully(0, head))
        return {};
    // Shorter than measured: it shrank meanwhile; what was read is all of it.
    if (head.size() < wanted)
        size = head.size();
    QByteArray tail;
    if (size > head.size()) {
        // Here size exceeds a full head of 65536 bytes, so the offset size - 4 cannot be negative.
        tail.resize(4);
        if (!readFully(size - tail.size(), tail))
            return {};
    }
    return DetectTextProperties(head, tail, size);
}

TextProperties DetectTextProperties(const QString &path)
{
    // Only regular files: opening a FIFO would wait for a writer, a device may never end.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // The reader holds a reference to file, which is fine because it is called only during this
    // call. A failed seek is reported as -1, like a failed read.
    return DetectTextProperties(file.size(), [&file](qint64 offset, char *data, qint64 maxSize) {
        return file.seek(offset) ? file.read(data, maxSize) : -1;
    });
}

QString TextEncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ascii:
        return u"ASCII"_s;
    case TextEncoding::Utf8:
        return u"UTF-8"_s;
    case TextEncoding::Utf8Bom:
        return u"UTF-8（带BOM）"_s;
    case TextEncoding::Utf16LE:
        return u"UTF-16 LE（带BOM）"_s;
    case TextEncoding::Utf16BE:
        return u"UTF-16 BE（带BOM）"_s;
    case TextEncoding::Gb18030:
        return u"GB18030/GBK"_s;
    case TextEncoding::Unknown:
        break;
    }
    return u"无法识别"_s;
}

QString TextPropertiesToolTip(const TextProperties &properties)
{
    if (!properties.readable)
        return u"无法读取此文件，编码未知"_s;
    if (properties.encoding == TextEncoding::Unknown)
        return u"编码：无法识别（可能不是文本文件）"_s;
    // A mixed file names its most frequent break in the short form, as in 混合（以CRLF为主）, which
    // avoids brackets within brackets.
    const QString breaks = properties.lineBreaks == LineBreakStyle::Mixed
            ? u"混合（以%1为主）"_s.arg(lineBreakName(properties.commonLineBreak, false))
            : lineBreakName(properties.lineBreaks, true);
    return u"编码：%1\n换行符：%2\n%3"_s.arg(TextEncodingName(properties.encoding), breaks,
                                           properties.endsWithLineBreak ? u"结尾有换行"_s
                                                                        : u"结尾没有换行"_s);
}

QByteArray EncodedLineBreak(LineBreakStyle style, TextEncoding encoding)
{
    QByteArrayView ascii;
    switch (style) {
    case LineBreakStyle::Lf:
        ascii = "\n";
        break;
    case LineBreakStyle::CrLf:
        ascii = "\r\n";
        break;
    case LineBreakStyle::Cr:
        ascii = "\r";
        break;
    case LineBreakStyle::None:
    case LineBreakStyle::Mixed:
        return {};
    }
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE)
        return ascii.toByteArray();
    QByteArray wide;
    // Each character becomes one unit by adding a zero byte after it for LE or before it for BE:
    // CRLF in BE is 00 0D 00 0A. No byte-order mark is added.
    for (const char c : ascii) {
        if (encoding == TextEncoding::Utf16LE)
            wide.append(c).append('\0');
        else
            wide.append('\0').append(c);
    }
    return wide;
}
