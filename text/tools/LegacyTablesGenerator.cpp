// Writes text/LegacyTables.cpp: every character of each legacy encoding as
// ICU decodes it (Qt's codecs on Linux), under the rules the merge holds text
// to, so that the Windows build, whose Qt has no ICU, decodes alike.
//
//   legacy_tables_generator OUT.cpp      write the tables
//   legacy_tables_generator --check IN   fail unless IN is what would be written
//
// A character is refused when ICU refuses it or maps it to what no text
// holds: U+FFFD, a C1 control, a private-use code point of the BMP, or ICU's
// substitute U+001A for a code that is not the byte 0x1A. Control bytes stand
// for themselves (ICU's windows-31j swaps 0x1A, 0x1C and 0x7F, Windows does
// not).

#include "Encodings.h"
#include "LegacyTables.h"

#include <QFile>
#include <QStringList>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr TextEncoding Tabled[] = { TextEncoding::Gb18030, TextEncoding::Big5, TextEncoding::Big5Hkscs,
    TextEncoding::ShiftJis, TextEncoding::EucJp, TextEncoding::EucKr, TextEncoding::Windows1252 };

bool holdsOnlyText(const QString &text, QByteArrayView bytes)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0xFFFD || (u >= 0x80 && u <= 0x9F) || (u >= 0xE000 && u <= 0xF8FF))
            return false;
        if (u == 0x1A && !bytes.contains('\x1A'))
            return false;
    }
    return !text.isEmpty();
}

class Generator
{
public:
    explicit Generator(TextEncoding encoding)
        : m_encoding(encoding)
        , m_structure(encodingInfo(encoding).structure)
        , m_decoder(encodingInfo(encoding).codec, QStringDecoder::Flag::Stateless)
    { }

    bool isValid() const { return m_decoder.isValid(); }

    // The packed entry for one character's bytes, LegacyTables' way.
    quint32 entry(QByteArrayView bytes)
    {
        const auto *p = reinterpret_cast<const uchar *>(bytes.data());
        if (characterLength(m_structure, p, bytes.size()) != bytes.size())
            return LegacyInvalid;
        if (bytes.size() == 1 && (p[0] < 0x20 || p[0] == 0x7F))
            return p[0];
        const QString text = m_decoder.decode(bytes);
        if (m_decoder.hasError()) {
            m_decoder = QStringDecoder(encodingInfo(m_encoding).codec, QStringDecoder::Flag::Stateless);
            return LegacyInvalid;
        }
        if (!holdsOnlyText(text, bytes))
            return LegacyInvalid;
        const QByteArray utf8 = text.toUtf8();
        const auto lead = uchar(utf8[0]);
        const int leadLength = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (utf8.size() != leadLength) {
            // Several characters for one code (HKSCS's letters with a combining mark).
            auto known = m_extraIndex.find(utf8);
            if (known == m_extraIndex.end())
                known = m_extraIndex.emplace(utf8, m_extras.size()).first;
            if (known->second == m_extras.size()) {
                m_extras += char(utf8.size());
                m_extras += utf8;
            }
            return LegacyExtra | quint32(known->second);
        }
        quint32 packed = 0;
        std::memcpy(&packed, utf8.constData(), size_t(utf8.size()));
        return packed; // the bytes in memory order, as the decoder copies them (little-endian)
    }

    QByteArray extras() const { return m_extras; }

private:
    TextEncoding m_encoding;
    ByteStructure m_structure;
    QStringDecoder m_decoder;
    QByteArray m_extras;
    std::map<QByteArray, qsizetype> m_extraIndex;
};

QString hex(quint32 value)
{
    return u"0x"_s + QString::number(value, 16);
}

void writeArray(QTextStream &out, const QString &name, const std::vector<quint32> &values)
{
    out << "const quint32 " << name << "[" << values.size() << "] = {\n";
    for (size_t i = 0; i < values.size(); ++i)
        out << (i % 8 ? " " : "    ") << hex(values[i]) << (i + 1 == values.size() ? "\n" : i % 8 == 7 ? ",\n" : ",");
    out << "};\n";
}

QString identifier(TextEncoding encoding)
{
    QString name = encodingName(encoding);
    return name.remove(u'-').remove(u'_').remove(u'/');
}

// The code point of a packed entry of one character.
quint32 codePoint(quint32 entry)
{
    // By hand: QString::fromUtf8() would drop U+FEFF as a byte-order mark.
    uchar bytes[4];
    std::memcpy(bytes, &entry, 4);
    const uchar lead = bytes[0];
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    quint32 code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i)
        code = code << 6 | (bytes[i] & 0x3F);
    return code;
}

// GB18030's four-byte codes of the BMP, 0..39419 in linear order, as runs
// that map to consecutive code points (or are refused).
std::vector<quint32> gbRanges(Generator &generator)
{
    std::vector<quint32> ranges; // pairs: first linear code, its code point (0: refused)
    quint32 runLinear = 0, runCode = 0;
    for (quint32 linear = 0; linear <= 39419; ++linear) {
        const char b[4] = { char(0x81 + linear / 12600), char(0x30 + linear / 1260 % 10),
            char(0x81 + linear / 10 % 126), char(0x30 + linear % 10) };
        const quint32 e = generator.entry(QByteArrayView(b, 4));
        const quint32 code = e == LegacyInvalid || (e & 0xFF000000) == LegacyExtra ? 0 : codePoint(e);
        const bool continues
            = !ranges.empty() && (code == 0 ? runCode == 0 : runCode != 0 && code == runCode + (linear - runLinear));
        if (!continues) {
            ranges.push_back(linear);
            ranges.push_back(code);
            runLinear = linear;
            runCode = code;
        }
    }
    return ranges;
}

// Four-byte codes past the BMP run in order from U+10000; false where ICU
// says otherwise, for the decoder computes them.
bool gbSupplementaryInOrder(Generator &generator)
{
    for (quint32 linear = 189000; linear <= 1237575; ++linear) {
        const char b[4] = { char(0x81 + linear / 12600), char(0x30 + linear / 1260 % 10),
            char(0x81 + linear / 10 % 126), char(0x30 + linear % 10) };
        const quint32 e = generator.entry(QByteArrayView(b, 4));
        if (e == LegacyInvalid || codePoint(e) != 0x10000 + linear - 189000)
            return false;
    }
    return true;
}

QByteArray generate()
{
    QString text;
    QTextStream out(&text);
    out << "// Written by text/tools/LegacyTablesGenerator.cpp from ICU's converters; do not edit.\n"
           "#include \"LegacyTables.h\"\n\nnamespace {\n\n";
    QStringList tables;
    for (const TextEncoding encoding : Tabled) {
        Generator generator(encoding);
        if (!generator.isValid())
            return {};
        const QString name = identifier(encoding);
        std::vector<quint32> single, pairs, triples;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            single.push_back(generator.entry(QByteArrayView(&c, 1)));
        }
        const bool multiByte = encodingInfo(encoding).structure != ByteStructure::SingleByte;
        for (int lead = LegacyLeadFirst; multiByte && lead <= LegacyLeadLast; ++lead) {
            for (int trail = LegacyTrailFirst; trail <= LegacyTrailLast; ++trail) {
                const char b[2] = { char(lead), char(trail) };
                pairs.push_back(generator.entry(QByteArrayView(b, 2)));
            }
        }
        if (encoding == TextEncoding::EucJp) {
            for (int b1 = 0xA1; b1 <= 0xFE; ++b1) {
                for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
                    const char b[3] = { char(0x8F), char(b1), char(b2) };
                    triples.push_back(generator.entry(QByteArrayView(b, 3)));
                }
            }
        }
        std::vector<quint32> ranges;
        if (encoding == TextEncoding::Gb18030) {
            ranges = gbRanges(generator);
            if (!gbSupplementaryInOrder(generator))
                return {};
        }
        writeArray(out, name + u"Single"_s, single);
        if (!pairs.empty())
            writeArray(out, name + u"Pairs"_s, pairs);
        if (!triples.empty())
            writeArray(out, name + u"Triples"_s, triples);
        if (!ranges.empty())
            writeArray(out, name + u"FourByteRanges"_s, ranges);
        const QByteArray extras = generator.extras();
        out << "const char " << name << "Extras[] = \"";
        for (const char c : extras)
            out << "\\x" << QString::number(uchar(c), 16).rightJustified(2, u'0');
        out << "\";\n\n";
        bool asciiIdentity = true;
        for (int b = 0; b < 0x80; ++b)
            asciiIdentity = asciiIdentity && single[size_t(b)] == quint32(b);
        tables << u"    { %1Single, %6, %2, %3, %4, %1Extras, %5 },\n"_s.arg(name,
            triples.empty() ? u"nullptr"_s : name + u"Triples"_s,
            ranges.empty() ? u"nullptr"_s : name + u"FourByteRanges"_s, QString::number(ranges.size() / 2),
            asciiIdentity ? u"true"_s : u"false"_s, pairs.empty() ? u"nullptr"_s : name + u"Pairs"_s);
    }
    out << "} // namespace\n\n"
           "const LegacyTable LegacyTables[" << tables.size() << "] = {\n" << tables.join(QString()) << "};\n";
    out.flush();
    return text.toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    const bool check = argc == 3 && !std::strcmp(argv[1], "--check");
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: %s OUT.cpp | --check IN.cpp\n", argv[0]);
        return 2;
    }
    const QByteArray tables = generate();
    if (tables.isEmpty()) {
        std::fprintf(stderr, "this Qt has no ICU codecs\n");
        return 1;
    }
    QFile file(QString::fromLocal8Bit(argv[check ? 2 : 1]));
    if (check) {
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != tables) {
            std::fprintf(stderr, "%s is not what ICU's converters give: run legacy_tables_generator on it\n", argv[2]);
            return 1;
        }
        return 0;
    }
    return file.open(QIODevice::WriteOnly) && file.write(tables) == tables.size() && file.flush() ? 0 : 1;
}
