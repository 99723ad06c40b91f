/*
 * Keeps the facts about the encodings in one constant table and splits bytes into characters by
 * the byte ranges of each structure. Lookups by enum value index the table directly, while lookups
 * by detector name or command-line key scan its '|'-separated lists from the top. One length
 * function per byte-oriented multi-byte structure serves both characterLength(), for a single
 * character, and completeCharacters(), which runs it over a whole buffer. These checks look at
 * byte patterns only, so a well-formed pair may still have no character assigned to it.
 */
#include "Encodings.h"

#include <array>
#include <cstring>

namespace {

using E = TextEncoding;
using S = ByteStructure;

// Where a superset is what files called by the narrower name really hold, the
// backend decodes the superset: Windows code page 949 (UHC) for EUC-KR, 932
// for Shift_JIS, 950 for Big5. Windows has no code page for Big5-HKSCS; 950
// refuses its extra characters there, which stops a merge rather than
// garbling it.
constexpr std::array<EncodingInfo, 15> Table = {{
    // encoding       name                       BOM             unit structure      codec          page   detector names                                  by hand (--input-encoding)
    {E::Unknown,     u"",                       "",             1, S::None,       nullptr,       0,     "",                                             ""},
    {E::Ascii,       u"ASCII",                  "",             1, S::Utf8,       nullptr,       20127, "ASCII",                                        ""},
    {E::Utf8,        u"UTF-8",                  "",             1, S::Utf8,       nullptr,       65001, "UTF-8",                                        "utf-8"},
    {E::Utf8Bom,     u"UTF-8",                  "\xEF\xBB\xBF", 1, S::Utf8,       nullptr,       65001, "",                                             ""},
    {E::Utf16LE,     u"UTF-16 LE",              "",             2, S::Utf16LE,    nullptr,       1200,  "UTF-16LE",                                     "utf-16le"},
    {E::Utf16BE,     u"UTF-16 BE",              "",             2, S::Utf16BE,    nullptr,       1201,  "UTF-16BE",                                     "utf-16be"},
    {E::Utf16LEBom,  u"UTF-16 LE",              "\xFF\xFE",     2, S::Utf16LE,    nullptr,       1200,  "",                                             ""},
    {E::Utf16BEBom,  u"UTF-16 BE",              "\xFE\xFF",     2, S::Utf16BE,    nullptr,       1201,  "",                                             ""},
    {E::Gb18030,     u"GB18030/GBK",            "",             1, S::Gb18030,    "GB18030",     54936, "GB18030|GBK|GB2312|EUC-CN",                    "gb18030|gbk"},
    {E::Big5,        u"Big5",                   "",             1, S::Big5,       "Big5",        950,   "BIG5|CP950",                                   "big5"},
    {E::Big5Hkscs,   u"Big5-HKSCS",             "",             1, S::Big5,       "Big5-HKSCS",  950,   "BIG5-HKSCS|BIG5HKSCS",                         "big5-hkscs"},
    {E::ShiftJis,    u"Shift_JIS",              "",             1, S::ShiftJis,   "windows-31j", 932,   "SHIFT_JIS|SJIS|CP932|WINDOWS-31J",             "shift_jis"},
    {E::EucJp,       u"EUC-JP",                 "",             1, S::EucJp,      "EUC-JP",      20932, "EUC-JP",                                       "euc-jp"},
    {E::EucKr,       u"EUC-KR",                 "",             1, S::EucKr,      "windows-949", 949,   "EUC-KR|UHC|CP949",                             "euc-kr"},
    {E::Windows1252, u"Windows-1252/ISO-8859-1", "",            1, S::SingleByte, "windows-1252", 1252, "WINDOWS-1252|ISO-8859-1|CP1252",               "windows-1252|iso-8859-1"},
}};

// Evaluated at compile time: a row out of place, or an enumerator inserted without its row in the
// same position, stops the build instead of giving one encoding the facts of another.
constexpr bool tableInEnumOrder()
{
    for (size_t i = 0; i < Table.size(); ++i) {
        if (size_t(Table[i].encoding) != i)
            return false;
    }
    return true;
}
static_assert(tableInEnumOrder(), "encodingInfo() indexes the table by the enum value");

bool in(uchar b, uchar lo, uchar hi)
{
    return b >= lo && b <= hi;
}

// Like the other length functions here, reads data[0] before looking at avail, so the caller must
// have at least one byte.
int utf8Length(const uchar *data, qsizetype avail)
{
    const uchar b0 = data[0];
    if (b0 < 0x80)
        return 1;
    // Ranges of the second byte exclude overlong forms, surrogates and values above U+10FFFF.
    int len;
    uchar lo = 0x80;
    uchar hi = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. Lone
    // continuation bytes (80..BF) and F5..FF end in the last branch.
    if (in(b0, 0xC2, 0xDF)) {
        len = 2;
    } else if (in(b0, 0xE0, 0xEF)) {
        len = 3;
        // E0 9F BF would be U+07FF, which fits in two bytes, and ED A0 80 would be the surrogate
        // U+D800.
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (in(b0, 0xF0, 0xF4)) {
        len = 4;
        // F0 8F BF BF would be U+FFFF, which fits in three bytes, and F4 90 80 80 would be
        // U+110000.
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return -1;
    }
    // Bytes already there are judged before more are asked for: E4 41 is -1 at once, while E4 B8
    // is 0 until the third byte arrives.
    for (int i = 1; i < len; ++i) {
        if (i >= avail)
            return 0;
        if (!in(data[i], i == 1 ? lo : 0x80, i == 1 ? hi : 0xBF))
            return -1;
    }
    return len;
}

// The second byte settles the length: 30..39 announces a four-byte code, any other valid trail
// byte a pair. A lead byte alone therefore returns 0.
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
    if (in(b1, 0x40, 0x7E) || in(b1, 0x80, 0xFE))
        return 2;
    if (!in(b1, 0x30, 0x39))
        return -1;
    if (avail < 3)
        return 0;
    if (!in(data[2], 0x81, 0xFE))
        return -1;
    if (avail < 4)
        return 0;
    const uchar b3 = data[3];
    if (!in(b3, 0x30, 0x39))
        return -1;
    // Four-byte codes are assigned in two ranges only: 81308130..8431A439 for
    // the rest of the BMP, 90308130..E3329A35 for U+10000..U+10FFFF.
    const int linear = (((b0 - 0x81) * 10 + (b1 - 0x30)) * 126 + (data[2] - 0x81)) * 10 + (b3 - 0x30);
    // The four bytes count like digits of mixed base (10, 126, 10 after the lead). 84 31 A4 39
    // gives ((3 * 10 + 1) * 126 + 35) * 10 + 9 = 39419, the last of the first range; 84 31 A5 30
    // gives 39420 and is refused.
    return linear <= 39419 || (linear >= 189000 && linear <= 1237575) ? 4 : -1;
}

// A lead byte followed by one trail byte from the given test.
template<typename Trail>
int pair(const uchar *data, qsizetype avail, Trail trail)
{
    if (avail < 2)
        return 0;
    return trail(data[1]) ? 2 : -1;
}

// Big5 and Big5-HKSCS share this structure, so the lead range has to cover both.
int big5Length(const uchar *data, qsizetype avail)
{
    const uchar b0 = data[0];
    if (b0 < 0x80)
        return 1;
    if (!in(b0, 0x81, 0xFE))
        return -1;
    return pair(data, avail, [](uchar b) { return in(b, 0x40, 0x7E) || in(b, 0xA1, 0xFE); });
}

// A trail byte may look like ASCII (83 5C is one character), so lengths hold only when counted
// from the start of a character.
int shiftJisLength(const uchar *data, qsizetype avail)
{
    const uchar b0 = data[0];
    if (b0 < 0x80 || in(b0, 0xA1, 0xDF)) // ASCII, half-width katakana
        return 1;
    if (!in(b0, 0x81, 0x9F) && !in(b0, 0xE0, 0xFC))
        return -1;
    return pair(data, avail, [](uchar b) { return in(b, 0x40, 0x7E) || in(b, 0x80, 0xFC); });
}

int eucJpLength(const uchar *data, qsizetype avail)
{
    const uchar b0 = data[0];
    if (b0 < 0x80)
        return 1;
    if (b0 == 0x8E) // half-width katakana
        return pair(data, avail, [](uchar b) { return in(b, 0xA1, 0xDF); });
    const int lead = b0 == 0x8F ? 1 : 0; // JIS X 0212: three bytes
    if (!lead && !in(b0, 0xA1, 0xFE))
        return -1;
    // lead is the number of extra bytes: 8F B0 still returns 0, 8F B0 A1 returns 3, and B0 A1
    // returns 2.
    for (int i = 1; i <= 1 + lead; ++i) {
        if (i >= avail)
            return 0;
        if (!in(data[i], 0xA1, 0xFE))
            return -1;
    }
    return 2 + lead;
}

int eucKrLength(const uchar *data, qsizetype avail)
{
    const uchar b0 = data[0];
    if (b0 < 0x80)
        return 1;
    if (!in(b0, 0x81, 0xFE))
        return -1;
    // Code page 949 adds syllables with trail bytes below 0xA1, after lead bytes
    // up to 0xC6 only; beyond those, EUC-KR's pairs of 0xA1..0xFE.
    if (b0 > 0xC6)
        return pair(data, avail, [](uchar b) { return in(b, 0xA1, 0xFE); });
    // Trail bytes skip 5B..60 and 7B..80: 81 41 is a pair and 81 5B is not. C7 41 was already
    // refused above.
    return pair(data, avail, [](uchar b) { return in(b, 0x41, 0x5A) || in(b, 0x61, 0x7A) || in(b, 0x81, 0xFE); });
}

// Returns the offset where the first unfinished or invalid character starts, and *invalid tells
// which. In UTF-8, 61 E4 B8 gives 1 with *invalid false; 61 FF gives 1 with *invalid true. A
// caller can keep the unfinished rest and try again with more bytes.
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
            // The mask holds the top bit of every byte, so one test clears eight ASCII bytes.
            // memcpy is used because p + i need not be aligned.
            if (w & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        // The loop above can end exactly at n, where p[i] would be past the buffer.
        if (i == n)
            break;
        // Steps over ASCII that shares its eight bytes with a higher byte, and over the last few
        // bytes of the buffer. i stands at a character's start here, so this is never a trail
        // byte.
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = length(p + i, n - i);
        if (len <= 0) {
            *invalid = len < 0;
            return i;
        }
        i += len;
    }
    return i;
}

} // namespace

const EncodingInfo &encodingInfo(TextEncoding encoding)
{
    const size_t i = size_t(encoding);
    // A value outside the enum gets the Unknown row, whose strings are empty rather than null. The
    // reference is to static data and stays valid.
    return Table[i < Table.size() ? i : 0];
}

QList<TextEncoding> encodingsOfferedByHand()
{
    QList<TextEncoding> result;
    for (const EncodingInfo &info : Table) {
        // Rows without keys are not offered: Unknown, ASCII and the three forms with a byte-order
        // mark.
        if (*info.keys != '\0')
            result.append(info.encoding);
    }
    return result;
}

namespace {

// Whether name is one of the '|'-separated names, case ignored.
bool isOneOf(QByteArrayView names, QByteArrayView name)
{
    // An empty list matches nothing, so rows without names are passed over.
    while (!names.isEmpty()) {
        const qsizetype bar = names.indexOf('|');
        const QByteArrayView alias = bar < 0 ? names : names.first(bar);
        if (alias.compare(name, Qt::CaseInsensitive) == 0)
            return true;
        names = bar < 0 ? QByteArrayView() : names.sliced(bar + 1);
    }
    return false;
}

} // namespace

TextEncoding encodingForDetectorName(QByteArrayView name)
{
    // uchardet gives an empty name when it reaches no verdict.
    if (name.isEmpty())
        return TextEncoding::Unknown;
    for (const EncodingInfo &info : Table) {
        if (isOneOf(info.detectorNames, name))
            return info.encoding;
    }
    return TextEncoding::Unknown;
}

QString encodingKeys(TextEncoding encoding)
{
    return QString::fromLatin1(encodingInfo(encoding).keys).replace(u'|', u'/');
}

TextEncoding encodingForKey(QStringView key)
{
    const QByteArray name = key.toLatin1();
    // toLatin1() cannot keep characters beyond Latin-1. Comparing the way back refuses such a key,
    // rather than looking up what is left of it.
    if (name.isEmpty() || QString::fromLatin1(name) != key)
        return TextEncoding::Unknown;
    for (const EncodingInfo &info : Table) {
        if (isOneOf(info.keys, name))
            return info.encoding;
    }
    return TextEncoding::Unknown;
}

int characterLength(ByteStructure structure, const uchar *data, qsizetype avail)
{
    switch (structure) {
    case S::Utf8:
        return utf8Length(data, avail);
    case S::Gb18030:
        return gb18030Length(data, avail);
    case S::Big5:
        return big5Length(data, avail);
    case S::ShiftJis:
        return shiftJisLength(data, avail);
    case S::EucJp:
        return eucJpLength(data, avail);
    case S::EucKr:
        return eucKrLength(data, avail);
    case S::SingleByte:
        return 1;
    // UTF-16 is not byte-oriented and has no length here: callers must handle its units
    // themselves.
    case S::Utf16LE:
    case S::Utf16BE:
    case S::None:
        break;
    }
    return -1;
}

qsizetype completeCharacters(ByteStructure structure, QByteArrayView bytes, bool *invalid)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    // Choosing the structure once, outside the loop, saves a switch for each character of a long
    // buffer.
    switch (structure) {
    case S::Utf8:
        return validPrefix<utf8Length>(p, n, invalid);
    case S::Gb18030:
        return validPrefix<gb18030Length>(p, n, invalid);
    case S::Big5:
        return validPrefix<big5Length>(p, n, invalid);
    case S::ShiftJis:
        return validPrefix<shiftJisLength>(p, n, invalid);
    case S::EucJp:
        return validPrefix<eucJpLength>(p, n, invalid);
    case S::EucKr:
        return validPrefix<eucKrLength>(p, n, invalid);
    // Every byte counts as a whole character, so nothing can be cut or invalid.
    case S::SingleByte:
        *invalid = false;
        return n;
    // For these, any input at all is reported invalid at offset 0; empty input is not.
    case S::Utf16LE:
    case S::Utf16BE:
    case S::None:
        break;
    }
    *invalid = n > 0;
    return 0;
}
