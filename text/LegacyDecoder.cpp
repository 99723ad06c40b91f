#include "LegacyDecoder.h"

#include "LegacyTables.h"

#include <cstring>

namespace {

// Bytes of the UTF-8 character that starts with lead.
constexpr int utf8Length(quint32 lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// GB18030's four-byte code at p as its code point; 0 when refused.
char32_t gbFourByte(const LegacyTable &table, const uchar *p)
{
    const quint32 linear = ((quint32(p[0] - 0x81) * 10 + (p[1] - 0x30)) * 126 + (p[2] - 0x81)) * 10 + (p[3] - 0x30);
    if (linear >= 189000)
        return 0x10000 + (linear - 189000); // past the BMP, in order (the generator checks)
    const quint32 *ranges = table.fourByteRanges;
    int lo = 0, hi = table.fourByteRangeCount; // the last run starting at or before linear
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (ranges[2 * mid] <= linear)
            lo = mid;
        else
            hi = mid;
    }
    return ranges[2 * lo + 1] ? ranges[2 * lo + 1] + (linear - ranges[2 * lo]) : 0;
}

char *putUtf8(char *w, char32_t c)
{
    if (c < 0x800) {
        *w++ = char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        *w++ = char(0xE0 | (c >> 12));
        *w++ = char(0x80 | ((c >> 6) & 0x3F));
    } else {
        *w++ = char(0xF0 | (c >> 18));
        *w++ = char(0x80 | ((c >> 12) & 0x3F));
        *w++ = char(0x80 | ((c >> 6) & 0x3F));
    }
    *w++ = char(0x80 | (c & 0x3F));
    return w;
}

// The entry of the character of length bytes at p.
quint32 entryAt(const LegacyTable &table, const uchar *p, int length)
{
    switch (length) {
    case 1:
        return table.single[p[0]];
    case 2:
        return table.pairs[(p[0] - LegacyLeadFirst) * LegacyTrails + (p[1] - LegacyTrailFirst)];
    case 3:
        return table.triples[(p[1] - 0xA1) * 94 + (p[2] - 0xA1)];
    default:
        return LegacyInvalid;
    }
}

// How long the character at p is; p starts a complete, well-formed one.
template<ByteStructure S>
int lengthAt(const uchar *p)
{
    const uchar b = p[0];
    if (S == ByteStructure::SingleByte || b < 0x80)
        return 1;
    if (S == ByteStructure::ShiftJis)
        return b >= 0xA1 && b <= 0xDF ? 1 : 2;
    if (S == ByteStructure::EucJp)
        return b == 0x8F ? 3 : 2;
    if (S == ByteStructure::Gb18030)
        return p[1] >= 0x30 && p[1] <= 0x39 ? 4 : 2;
    return 2;
}

template<ByteStructure S>
qsizetype decodeWith(const LegacyTable &table, const uchar *p, qsizetype n, QByteArray &out)
{
    // No character takes more than three bytes of UTF-8 a byte of input
    // (a single byte for U+20AC), HKSCS's pairs of characters included; each
    // is written four bytes at a time.
    const qsizetype at = out.size();
    out.resize(at + n * 3 + 16);
    char *const begin = out.data() + at;
    char *w = begin;
    qsizetype i = 0;
    while (i < n) {
        if (table.asciiIdentity) {
            while (n - i >= 8) {
                quint64 word;
                std::memcpy(&word, p + i, 8);
                if (word & 0x8080808080808080ULL)
                    break;
                std::memcpy(w, &word, 8);
                w += 8;
                i += 8;
            }
            if (i == n)
                break;
        }
        const int length = lengthAt<S>(p + i);
        const quint32 entry = length == 4 ? 0 : entryAt(table, p + i, length);
        if (length == 4) {
            const char32_t c = gbFourByte(table, p + i);
            if (c == 0)
                break;
            w = putUtf8(w, c);
        } else if (entry == LegacyInvalid) {
            break;
        } else if ((entry & 0xFF000000) == LegacyExtra) {
            const char *extra = table.extras + (entry & 0xFFFFFF);
            std::memcpy(w, extra + 1, size_t(uchar(extra[0])));
            w += uchar(extra[0]);
        } else {
            std::memcpy(w, &entry, 4);
            w += utf8Length(entry & 0xFF);
        }
        i += length;
    }
    out.truncate(at + (w - begin));
    return i;
}

} // namespace

LegacyDecoder::LegacyDecoder(TextEncoding encoding)
    : m_table(legacyTable(encoding))
    , m_structure(encodingInfo(encoding).structure)
{
}

qsizetype LegacyDecoder::decode(QByteArrayView bytes, QByteArray &out) const
{
    if (!m_table)
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    switch (m_structure) {
    case ByteStructure::Gb18030:
        return decodeWith<ByteStructure::Gb18030>(*m_table, p, n, out);
    case ByteStructure::ShiftJis:
        return decodeWith<ByteStructure::ShiftJis>(*m_table, p, n, out);
    case ByteStructure::EucJp:
        return decodeWith<ByteStructure::EucJp>(*m_table, p, n, out);
    case ByteStructure::SingleByte:
        return decodeWith<ByteStructure::SingleByte>(*m_table, p, n, out);
    case ByteStructure::Big5:
    case ByteStructure::EucKr:
        return decodeWith<ByteStructure::Big5>(*m_table, p, n, out);
    default:
        return 0;
    }
}

const LegacyTable *legacyTable(TextEncoding encoding)
{
    constexpr TextEncoding order[] = { TextEncoding::Gb18030, TextEncoding::Big5, TextEncoding::Big5Hkscs,
        TextEncoding::ShiftJis, TextEncoding::EucJp, TextEncoding::EucKr, TextEncoding::Windows1252 };
    for (size_t i = 0; i < sizeof order / sizeof *order; ++i) {
        if (order[i] == encoding)
            return &LegacyTables[i];
    }
    return nullptr;
}
