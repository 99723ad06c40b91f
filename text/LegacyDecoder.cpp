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
    // Assigned in two ranges only: 81308130..8431A439 for the rest of the BMP,
    // 90308130..E3329A35, in order (the generator checks), past it.
    if (linear >= 189000)
        return linear <= 1237575 ? 0x10000 + (linear - 189000) : 0;
    if (linear > 39419)
        return 0;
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

// Whether the byte stands alone as a character (ASCII, half-width katakana).
template<ByteStructure S>
bool standsAlone(uchar b)
{
    return S == ByteStructure::SingleByte || b < 0x80 || (S == ByteStructure::ShiftJis && b >= 0xA1 && b <= 0xDF);
}

bool in(uchar b, uchar lo, uchar hi)
{
    return b >= lo && b <= hi;
}

// The entry of the character of two or more bytes at p and its length in
// *length; LegacyInvalid where the bytes are no character or one without
// text. There are at least four bytes at p, or the character is complete.
template<ByteStructure S>
quint32 multiByteEntry(const LegacyTable &table, const uchar *p, int *length, char32_t *fourByte)
{
    const uchar lead = p[0], trail = p[1];
    *length = 2;
    if (!in(lead, LegacyLeadFirst, LegacyLeadLast))
        return LegacyInvalid;
    if (S == ByteStructure::Gb18030 && in(trail, 0x30, 0x39)) {
        *length = 4;
        if (!in(p[2], 0x81, 0xFE) || !in(p[3], 0x30, 0x39))
            return LegacyInvalid;
        *fourByte = gbFourByte(table, p);
        return *fourByte ? 0 : LegacyInvalid;
    }
    if (S == ByteStructure::EucJp && lead == 0x8F) {
        *length = 3;
        if (!in(trail, 0xA1, 0xFE) || !in(p[2], 0xA1, 0xFE))
            return LegacyInvalid;
        return table.triples[(trail - 0xA1) * 94 + (p[2] - 0xA1)];
    }
    if (!in(trail, LegacyTrailFirst, LegacyTrailLast))
        return LegacyInvalid;
    return table.pairs[(lead - LegacyLeadFirst) * LegacyTrails + (trail - LegacyTrailFirst)];
}

// Decodes from p until n (complete: the characters there are whole), or
// until fewer than four bytes are left otherwise; stops before a character
// that is invalid (*invalid set). Returns the bytes taken.
template<ByteStructure S>
qsizetype decodeWith(const LegacyTable &table, const uchar *p, qsizetype n, bool complete, QByteArray &out,
    bool *invalid)
{
    // No character takes more than three bytes of UTF-8 a byte of input
    // (a single byte for U+20AC), HKSCS's pairs of characters included; each
    // is written four bytes at a time.
    const qsizetype at = out.size();
    out.resize(at + n * 3 + 16);
    char *const begin = out.data() + at;
    char *w = begin;
    qsizetype i = 0;
    *invalid = false;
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
        int length = 1;
        char32_t fourByte = 0;
        quint32 entry;
        if (standsAlone<S>(p[i])) {
            entry = table.single[p[i]];
        } else {
            if (!complete && n - i < 4)
                break;
            entry = multiByteEntry<S>(table, p + i, &length, &fourByte);
        }
        if (entry == LegacyInvalid) {
            *invalid = true;
            break;
        }
        if (fourByte) {
            w = putUtf8(w, fourByte);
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

template<ByteStructure S>
qsizetype decodeAll(const LegacyTable &table, QByteArrayView bytes, QByteArray &out, bool *invalid)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    const qsizetype done = decodeWith<S>(table, p, n, false, out, invalid);
    if (*invalid || done == n)
        return done;
    // The last few bytes: as many as form whole characters.
    bool cut = false;
    const qsizetype whole = completeCharacters(S, bytes.sliced(done), &cut);
    const qsizetype tail = decodeWith<S>(table, p + done, whole, true, out, invalid);
    if (!*invalid && tail == whole)
        *invalid = cut;
    return done + tail;
}

} // namespace

LegacyDecoder::LegacyDecoder(TextEncoding encoding)
    : m_table(legacyTable(encoding))
    , m_structure(encodingInfo(encoding).structure)
{
}

qsizetype LegacyDecoder::decode(QByteArrayView bytes, QByteArray &out, bool *invalid) const
{
    switch (m_table ? m_structure : ByteStructure::None) {
    case ByteStructure::Gb18030:
        return decodeAll<ByteStructure::Gb18030>(*m_table, bytes, out, invalid);
    case ByteStructure::ShiftJis:
        return decodeAll<ByteStructure::ShiftJis>(*m_table, bytes, out, invalid);
    case ByteStructure::EucJp:
        return decodeAll<ByteStructure::EucJp>(*m_table, bytes, out, invalid);
    case ByteStructure::SingleByte:
        return decodeAll<ByteStructure::SingleByte>(*m_table, bytes, out, invalid);
    case ByteStructure::Big5:
        return decodeAll<ByteStructure::Big5>(*m_table, bytes, out, invalid);
    case ByteStructure::EucKr:
        return decodeAll<ByteStructure::EucKr>(*m_table, bytes, out, invalid);
    default:
        *invalid = !bytes.isEmpty();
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
