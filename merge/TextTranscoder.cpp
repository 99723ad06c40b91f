/*
 * Turns an input's bytes, fed in chunks cut anywhere, into UTF-8 appended to the caller's buffer.
 * feed() and finish() both run process(), which puts the bytes carried from the last chunk in
 * front, drops a byte-order mark at the start and has the decoder for the encoding take the whole
 * characters. A decoder returns the bytes it used, or -1 once it has recorded an error. Leftover
 * bytes wait for the next chunk; at finish() they are an error. After a failure, later calls
 * return false and add nothing.
 */
#include "merge/TextTranscoder.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

bool isUtf16(TextEncoding e)
{
    return e == TextEncoding::Utf16LE || e == TextEncoding::Utf16BE;
}

// Used here only for the error messages; the GB18030 decoder is created under its own name.
QString decoderName(TextEncoding e)
{
    switch (e) {
    case TextEncoding::Utf16LE:
        return u"UTF-16 LE"_s;
    case TextEncoding::Utf16BE:
        return u"UTF-16 BE"_s;
    case TextEncoding::Gb18030:
        return u"GB18030/GBK"_s;
    default:
        return u"UTF-8"_s;
    }
}

QByteArrayView byteOrderMark(TextEncoding e)
{
    switch (e) {
    case TextEncoding::Utf16LE:
        return "\xFF\xFE";
    case TextEncoding::Utf16BE:
        return "\xFE\xFF";
    case TextEncoding::Gb18030:
    case TextEncoding::Unknown:
        return {};
    default:
        return "\xEF\xBB\xBF";
    }
}

// GB18030 mapping tables come from Qt, which has them only when built with ICU
// (Debian's Qt is). A Windows build of Qt without ICU would instead map the
// complete runs handed to decodeGb18030() with
// MultiByteToWideChar(54936, MB_ERR_INVALID_CHARS, ...); the byte structure,
// chunk boundaries and error offsets are handled here either way.
std::unique_ptr<QStringDecoder> makeGb18030Decoder()
{
    auto decoder = std::make_unique<QStringDecoder>("GB18030");
    if (!decoder->isValid())
        decoder.reset();
    return decoder;
}

// Needs room for up to four bytes at w and returns the position after the last one written. U+4E2D
// takes the three-byte branch and becomes E4 B8 AD.
char *putUtf8(char *w, char32_t c)
{
    if (c < 0x80) {
        *w++ = char(c);
    } else if (c < 0x800) {
        *w++ = char(0xC0 | (c >> 6));
        *w++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *w++ = char(0xE0 | (c >> 12));
        *w++ = char(0x80 | ((c >> 6) & 0x3F));
        *w++ = char(0x80 | (c & 0x3F));
    } else {
        *w++ = char(0xF0 | (c >> 18));
        *w++ = char(0x80 | ((c >> 12) & 0x3F));
        *w++ = char(0x80 | ((c >> 6) & 0x3F));
        *w++ = char(0x80 | (c & 0x3F));
    }
    return w;
}

} // namespace

// m_lines is set to UTF-8 whatever the input is, because process() feeds it the decoded output.
TextTranscoder::TextTranscoder(TextEncoding from) : m_from(from), m_lines(TextEncoding::Utf8)
{
    if (from == TextEncoding::Unknown) {
        fail(0, u"无法识别文件的编码，不能转换为UTF-8"_s);
    } else if (from == TextEncoding::Gb18030) {
        m_gb = makeGb18030Decoder();
        if (!m_gb)
            fail(0, u"此系统不能转换%1编码"_s.arg(decoderName(from)));
    }
}

TextTranscoder::~TextTranscoder() = default;

bool TextTranscoder::canConvert(TextEncoding from)
{
    if (from == TextEncoding::Unknown)
        return false;
    if (from == TextEncoding::Gb18030) {
        static const bool available = makeGb18030Decoder() != nullptr;
        return available;
    }
    return true;
}

void TextTranscoder::fail(qint64 offset, const QString &why)
{
    m_errorOffset = offset;
    m_errorString = why;
}

void TextTranscoder::failInvalid(qint64 offset)
{
    fail(offset, u"第%1个字节起的内容不是有效的%2文本"_s.arg(offset + 1).arg(decoderName(m_from)));
}

bool TextTranscoder::feed(QByteArrayView chunk, QByteArray &out)
{
    return process(chunk, out, false);
}

bool TextTranscoder::finish(QByteArray &out)
{
    return process({}, out, true);
}

// m_offset is the input position of the first byte not yet consumed, so carried bytes are not
// counted in it. Given five bytes of UTF-16 past the mark and without surrogates, four are
// decoded, m_offset grows by 4 and the fifth waits in m_carry.
bool TextTranscoder::process(QByteArrayView chunk, QByteArray &out, bool last)
{
    if (hasError())
        return false;
    QByteArray joined;
    QByteArrayView data = chunk;
    if (!m_carry.isEmpty()) {
        joined.reserve(m_carry.size() + chunk.size());
        joined.append(m_carry).append(chunk);
        m_carry.clear();
        data = joined;
    }
    if (m_atStart) {
        // The mark may arrive over several chunks; it is dropped only as a whole.
        const QByteArrayView bom = byteOrderMark(m_from);
        // A UTF-8 input of two bytes gives nothing from feed(); finish() comes here with last set
        // and decodes them.
        if (data.size() < bom.size() && !last) {
            m_carry = data.toByteArray();
            return true;
        }
        m_atStart = false;
        if (!bom.isEmpty() && data.startsWith(bom)) {
            data = data.sliced(bom.size());
            m_offset += bom.size();
        }
    }

    const qsizetype before = out.size();
    const qsizetype used = decode(data, out);
    // Only what this call appended, as out may already hold text. It comes before the failure
    // check, so the text ahead of a bad byte is passed on too.
    m_lines.feed(QByteArrayView(out).sliced(before));
    if (used < 0)
        return false;
    m_offset += used;
    if (used < data.size()) {
        if (last) {
            fail(m_offset, u"文件结尾是不完整的%1字符（第%2个字节起）"_s.arg(decoderName(m_from)).arg(m_offset + 1));
            return false;
        }
        m_carry = data.sliced(used).toByteArray();
    }
    return true;
}

qsizetype TextTranscoder::decode(QByteArrayView data, QByteArray &out)
{
    if (isUtf16(m_from))
        return decodeUtf16(data, out);
    if (m_from == TextEncoding::Gb18030)
        return decodeGb18030(data, out);
    // UTF-8 in, UTF-8 out: checked, then copied as it is.
    bool invalid = false;
    // invalid tells bad bytes from a character merely cut off by the chunk's end, which is left
    // for the carry.
    const qsizetype valid = CompleteCharacters(m_from, data, &invalid);
    out.append(data.first(valid));
    if (invalid) {
        failInvalid(m_offset + valid);
        return -1;
    }
    return valid;
}

qsizetype TextTranscoder::decodeUtf16(QByteArrayView data, QByteArray &out)
{
    const auto *p = reinterpret_cast<const uchar *>(data.data());
    const qsizetype n = data.size();
    const bool bigEndian = m_from == TextEncoding::Utf16BE;
    const auto unitAt = [&](qsizetype i) -> char32_t {
        return bigEndian ? (p[i] << 8) | p[i + 1] : (p[i + 1] << 8) | p[i];
    };
    // Two bytes of UTF-16 never need more than three of UTF-8.
    const qsizetype start = out.size();
    // A surrogate pair takes four bytes and gives four, under the six reserved for it. putUtf8()
    // checks no bounds and relies on this size.
    out.resize(start + n / 2 * 3);
    char *w = out.data() + start;
    qsizetype i = 0;
    bool invalid = false;
    while (i + 1 < n) {
        char32_t c = unitAt(i);
        qsizetype len = 2;
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate is text only as a high-low pair.
            if (c >= 0xDC00) {
                invalid = true;
                break;
            }
            // The low half has not fully arrived: stop before the high one without an error, and
            // process() carries it or, at the input's end, reports it.
            if (i + 3 >= n)
                break;
            const char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                invalid = true;
                break;
            }
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            len = 4;
        }
        w = putUtf8(w, c);
        i += len;
    }
    out.truncate(w - out.constData());
    if (invalid) {
        failInvalid(m_offset + i);
        return -1;
    }
    return i;
}

qsizetype TextTranscoder::decodeGb18030(QByteArrayView data, QByteArray &out)
{
    bool invalid = false;
    const qsizetype complete = CompleteCharacters(TextEncoding::Gb18030, data, &invalid);
    // A structural error lies just past the complete characters. These are still decoded first,
    // and if the table refuses one of them, its earlier offset replaces this one.
    qint64 badOffset = invalid ? m_offset + complete : -1;
    if (complete > 0) {
        // Only whole characters reach the decoder, so it never holds state between chunks.
        const QString text = m_gb->decode(data.first(complete));
        if (!m_gb->hasError()) {
            out.append(text.toUtf8());
        } else {
            // The byte structure passed, yet the table refused a character: find
            // which one rather than write U+FFFD.
            const auto *p = reinterpret_cast<const uchar *>(data.data());
            for (qsizetype i = 0; i < complete;) {
                const int len = Gb18030SequenceLength(p + i, complete - i);
                // A new decoder for each character keeps hasError() about that character alone.
                QStringDecoder one("GB18030");
                const QString c = one.decode(data.sliced(i, len));
                if (one.hasError()) {
                    badOffset = m_offset + i;
                    break;
                }
                out.append(c.toUtf8());
                i += len;
            }
        }
    }
    if (badOffset >= 0) {
        failInvalid(badOffset);
        return -1;
    }
    return complete;
}
