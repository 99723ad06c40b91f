/*
 * Converts a stream of bytes in a given encoding to UTF-8. feed() and finish() both go through
 * process(), which puts held-back bytes in front of the new ones, drops a leading byte-order mark
 * and lets decode() pick the route: UTF-16 unit by unit, legacy encodings through LegacyDecoder,
 * UTF-8 by a check and a copy. Each route returns the number of bytes it used, or -1 after
 * recording an error. m_offset is the stream position of the first byte not yet used, which places
 * errors exactly.
 */
#include "TextTranscoder.h"

#include "LegacyDecoder.h"


namespace {

// The mark dropped from the start: that of the Unicode form even when the
// encoding was chosen without one, so that a mark never becomes text.
QByteArrayView leadingMark(TextEncoding e)
{
    switch (encodingInfo(e).structure) {
    case ByteStructure::Utf8:
        return byteOrderMark(TextEncoding::Utf8Bom);
    case ByteStructure::Utf16LE:
        return byteOrderMark(TextEncoding::Utf16LEBom);
    case ByteStructure::Utf16BE:
        return byteOrderMark(TextEncoding::Utf16BEBom);
    default:
        return {};
    }
}

// Writes at w and returns the position after the last byte; the caller must have made the room.
// U+4E2D takes the three-byte case and becomes E4 B8 AD.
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

TextTranscoder::TextTranscoder(TextEncoding from) : m_from(from)
{
    const EncodingInfo &info = encodingInfo(from);
    if (info.structure == ByteStructure::None) {
        fail(0, Error::UnknownEncoding);
    } else if (info.codec) {
        m_legacy = std::make_unique<LegacyDecoder>(from);
        if (!m_legacy->isValid())
            fail(0, Error::Unsupported);
    }
}

TextTranscoder::~TextTranscoder() = default;

bool TextTranscoder::canConvert(TextEncoding from)
{
    const EncodingInfo &info = encodingInfo(from);
    return info.structure != ByteStructure::None && (!info.codec || LegacyDecoder(from).isValid());
}

void TextTranscoder::fail(qint64 offset, Error error)
{
    m_errorOffset = offset;
    m_error = error;
}

void TextTranscoder::failInvalid(qint64 offset)
{
    fail(offset, Error::Invalid);
}

bool TextTranscoder::feed(QByteArrayView chunk, QByteArray &out)
{
    return process(chunk, out, false);
}

bool TextTranscoder::finish(QByteArray &out)
{
    return process({}, out, true);
}

void TextTranscoder::resumeAt(qint64 offset)
{
    m_offset = offset;
    // A mark is looked for only at offset zero; after resuming elsewhere the same bytes are text.
    m_atStart = offset == 0;
}

bool TextTranscoder::process(QByteArrayView chunk, QByteArray &out, bool last)
{
    if (hasError())
        return false;
    QByteArray joined;
    QByteArrayView data = chunk;
    // m_offset still points at the carry's first byte, so once joined, index 0 of data and
    // m_offset mean the same place. The decoders rely on that for error offsets.
    if (!m_carry.isEmpty()) {
        joined.reserve(m_carry.size() + chunk.size());
        joined.append(m_carry).append(chunk);
        m_carry.clear();
        data = joined;
    }
    if (m_atStart) {
        // The mark may arrive over several chunks; it is dropped only as a whole.
        const QByteArrayView bom = leadingMark(m_from);
        // A UTF-8 input of one letter is held here too, and decoded by finish().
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

    const qsizetype used = decode(data, out);
    if (used < 0)
        return false;
    m_offset += used;
    if (used < data.size()) {
        // The next chunk can still complete a cut character, but nothing follows the last call.
        if (last) {
            fail(m_offset, Error::IncompleteAtEnd);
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
    if (m_legacy)
        return decodeLegacy(data, out);
    // UTF-8 in, UTF-8 out: checked, then copied as it is.
    bool invalid = false;
    const qsizetype valid = completeCharacters(ByteStructure::Utf8, data, &invalid);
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
    const bool bigEndian = encodingInfo(m_from).structure == ByteStructure::Utf16BE;
    const auto unitAt = [&](qsizetype i) -> char32_t {
        return bigEndian ? (p[i] << 8) | p[i + 1] : (p[i + 1] << 8) | p[i];
    };
    // Two bytes of UTF-16 never need more than three of UTF-8.
    const qsizetype start = out.size();
    // putUtf8() checks no bound, so this room must cover the worst case: 5 bytes hold two units,
    // so 6 bytes are reserved. The odd fifth byte is not decoded here and goes to the carry.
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
            // The low half has not arrived: stopping at i hands the high half to the carry instead
            // of refusing it.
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
    // Cuts off the unused room, also before an error, so that out ends with the last whole
    // character.
    out.truncate(w - out.constData());
    if (invalid) {
        failInvalid(m_offset + i);
        return -1;
    }
    return i;
}

qsizetype TextTranscoder::decodeLegacy(QByteArrayView data, QByteArray &out)
{
    bool invalid = false;
    const qsizetype used = m_legacy->decode(data, out, &invalid);
    if (invalid) {
        // used ends right before the bad bytes, so the sum is their position in the stream.
        failInvalid(m_offset + used);
        return -1;
    }
    return used;
}
