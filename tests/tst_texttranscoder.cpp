/*
 * Checks the conversion of encoded bytes to UTF-8, independent of how the input is cut into
 * chunks. The data rows give input and expected text or error offset; everySplit() cuts the input,
 * and convert() feeds the pieces to a new TextTranscoder, then finishes it, while a
 * LineBreakScanner follows the output. Other tests cover the command-line names of encodings and
 * compare the legacy decoders with ICU code by code. Where the system cannot encode a sample, a
 * marker string takes its place and makes the row skip on Windows.
 */
#include "TestSupport.h"
#include "LineBreaks.h"
#include "TextTranscoder.h"

#include "SampleTexts.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineBreakStyle)

namespace {

// What one conversion left behind. The line break fields mean something only when ok is true: a
// piece that fails is not passed to the scanner, though out may have gained text from it.
struct Result
{
    bool ok = false;
    QByteArray out;
    qint64 errorOffset = -1;
    TextTranscoder::Error error = TextTranscoder::Error::None;
    LineBreakStyle lineBreaks = LineBreakStyle::None;
    bool endsWithBreak = false;
};

// Converts input fed in the pieces that split() cuts it into.
Result convert(TextEncoding from, const QList<QByteArrayView> &pieces)
{
    Result r;
    TextTranscoder t(from);
    // The breaks of the text as it comes out, piece by piece, as a merge
    // counts them for the break it adds after an input: a CRLF may come out
    // in two pieces.
    LineBreakScanner lines;
    r.ok = true;
    for (const QByteArrayView piece : pieces) {
        // feed() appends to out, so the old size marks where this piece's text starts. Scanning
        // from there counts each break once.
        const qsizetype before = r.out.size();
        if (!t.feed(piece, r.out)) {
            r.ok = false;
            break;
        }
        lines.feed(QByteArrayView(r.out).sliced(before));
    }
    // feed() cannot know that no more bytes will come, so a character cut by the end of the input
    // is settled only by finish(). It is not called after a failed feed(), which keeps the first
    // error for the caller.
    if (r.ok) {
        const qsizetype before = r.out.size();
        r.ok = t.finish(r.out);
        lines.feed(QByteArrayView(r.out).sliced(before));
    }
    r.errorOffset = t.errorOffset();
    r.error = t.error();
    r.lineBreaks = lines.style();
    r.endsWithBreak = lines.endsWithLineBreak();
    return r;
}

// The input whole, cut in two at every point, and one byte at a time: a
// character or a byte-order mark split between chunks must come out the same.
QList<QList<QByteArrayView>> everySplit(QByteArrayView input)
{
    // An input of n bytes gives n + 3 ways: whole, n + 1 cuts in two, and single bytes; 6 bytes
    // give 9. The cuts at 0 and n have an empty piece, so empty chunks are tried too. The pieces
    // are views and need the input to stay alive.
    QList<QList<QByteArrayView>> ways{{input}};
    for (qsizetype i = 0; i <= input.size(); ++i)
        ways.append({input.first(i), input.sliced(i)});
    // For an empty input this list would have no piece at all, and convert_anySplit_sameBytes()
    // asks for the first piece; rows therefore need at least one byte.
    QList<QByteArrayView> bytes;
    for (qsizetype i = 0; i < input.size(); ++i)
        bytes.append(input.sliced(i, 1));
    ways.append(bytes);
    return ways;
}

const QByteArray Utf8Bom("\xEF\xBB\xBF");

QByteArray encoded(const char *codec, const QString &text)
{
    const QByteArray bytes = encodeText(codec, text);
    // An empty result for text that is not empty means that the codec is missing or cannot encode
    // it. The marker keeps such a row from passing as an empty input, and the tests look for
    // exactly this string.
    return bytes.isEmpty() && !text.isEmpty() ? QByteArray("<not encodable>") : bytes;
}

} // namespace

class TestTextTranscoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void convert_anySplit_sameBytes_data();
    void convert_anySplit_sameBytes();
    void invalid_stopsAtOffset_data();
    void invalid_stopsAtOffset();
    void unknownEncoding_refused();
    void encodingForKey_data();
    void encodingForKey();
    void encodingKeys_nameEveryChoiceOfTheMenu();
    void everyCode_decodesAsIcu_data();
    void everyCode_decodesAsIcu();
};

// Qt Test runs none of the test functions when this one fails, so a missing codec shows up here
// once and not as a failure in row after row.
void TestTextTranscoder::initTestCase()
{
    // Debian's Qt has the legacy codecs through ICU; without them half of this suite means nothing.
    for (const TextEncoding encoding : encodingsOfferedByHand())
        QVERIFY2(TextTranscoder::canConvert(encoding), qPrintable(encodingName(encoding)));
    QVERIFY(!TextTranscoder::canConvert(TextEncoding::Unknown));
}

void TestTextTranscoder::convert_anySplit_sameBytes_data()
{
    QTest::addColumn<TextEncoding>("from");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<LineBreakStyle>("lineBreaks");
    QTest::addColumn<bool>("endsWithBreak");

    using E = TextEncoding;
    using L = LineBreakStyle;
    QTest::newRow("ascii") << E::Ascii << QByteArray("one\r\ntwo") << u"one\r\ntwo"_s << L::CrLf << false;
    // Ascii may be a verdict on the beginning of a file only, so UTF-8 further on is accepted. The
    // row "ascii prefix, gbk later" in invalid_stopsAtOffset_data() is the counterpart: other high
    // bytes are an error.
    QTest::newRow("ascii prefix, utf8 later") << E::Ascii << u"ab 中文\n"_s.toUtf8() << u"ab 中文\n"_s << L::Lf << true;
    QTest::newRow("utf8") << E::Utf8 << u"中文𠀀\r\n"_s.toUtf8() << u"中文𠀀\r\n"_s << L::CrLf << true;
    // Only a mark at the very start is dropped. The same three bytes later on are the character
    // U+FEFF and belong to the text.
    QTest::newRow("utf8 BOM dropped, inner one kept")
            << E::Utf8Bom << QByteArray(Utf8Bom + u"中\n"_s.toUtf8() + Utf8Bom + "a") << QString(u"中\n\uFEFFa"_s)
            << L::Lf << false;
    // With a mark announced but absent, the two bytes must come out as text, not be held back or
    // lost while a three-byte mark is awaited.
    QTest::newRow("utf8 BOM missing, shorter than one") << E::Utf8Bom << QByteArray("ab") << u"ab"_s << L::None
                                                        << false;
    // 𠀀 is the surrogate pair D840 DC00, so the cuts fall within a unit and also between the two
    // units of one character.
    QTest::newRow("utf16 LE") << E::Utf16LEBom << QByteArray("\xFF\xFE\x2D\x4E\x40\xD8\x00\xDC\r\0\n\0", 12)
                              << u"中𠀀\r\n"_s << L::CrLf << true;
    QTest::newRow("utf16 BE") << E::Utf16BEBom << QByteArray("\xFE\xFF\x4E\x2D\0\r\0a\xD8\x40\xDC\x00", 12)
                              << u"中\ra𠀀"_s << L::Cr << false;
    // 中文 in two-byte codes, 𠀀 in a four-byte one, then a CRLF.
    QTest::newRow("gb18030") << E::Gb18030 << QByteArray("\xD6\xD0\xCE\xC4\x95\x32\x82\x36\r\n")
                             << u"中文𠀀\r\n"_s << L::CrLf << true;
    QTest::newRow("gbk, LF and CRLF") << E::Gb18030 << QByteArray("a\n\xB5\xDA\r\n") << u"a\n第\r\n"_s
                                      << L::Mixed << true;
    // Chosen by hand without a mark, given a file that has one: still dropped.
    QTest::newRow("utf16 LE chosen, file has a mark") << E::Utf16LE << QByteArray("\xFF\xFE" "a\0\n\0", 6) << u"a\n"_s
                                                      << L::Lf << true;
    QTest::newRow("utf8 chosen, file has a mark") << E::Utf8 << QByteArray(Utf8Bom + "a") << u"a"_s << L::None << false;
    // A real-looking paragraph per legacy encoding; characters of two bytes
    // (three in EUC-JP's JIS X 0212) split at every point.
    const QList<std::tuple<const char *, E, QString>> legacy = {
        {"GB18030", E::Gb18030, SampleTexts::simplifiedChinese().at(0)},
        {"Big5", E::Big5, SampleTexts::traditionalChinese().at(1)},
        {"Big5-HKSCS", E::Big5Hkscs, u"佢哋今日冇嚟，呢個係嘅"_s},
        {"Shift_JIS", E::ShiftJis, SampleTexts::japanese().at(0) + u"ｶﾀｶﾅ"_s},
        {"EUC-JP", E::EucJp, SampleTexts::japanese().at(2) + u"ｶﾅ\u4E02"_s},
        {"EUC-KR", E::EucKr, SampleTexts::korean().at(0)},
        {"windows-1252", E::Windows1252, SampleTexts::western().at(4)},
    };
    for (const auto &[codec, encoding, text] : legacy) {
        // The text stands on both sides of one CRLF, which gives each row the style CrLf without a
        // final break.
        const QString lines = text + u"\r\n"_s + text;
        const QByteArray bytes = encoded(codec, lines);
        QTest::addRow("%s", codec) << encoding << bytes << lines << L::CrLf << false;
        // Control bytes, the DOS end-of-file mark among them, come out as themselves
        // (some converters swap 0x1A, 0x1C and 0x7F), whole or split. Text this
        // system cannot encode stays "<not encodable>", which skips the row.
        const QByteArray controls = bytes == "<not encodable>" ? QByteArray() : QByteArray("\t\x1C\x7F\x01\x1A");
        QTest::addRow("%s, control bytes", codec)
                << encoding << QByteArray(bytes + controls) << QString(lines + u"\t\x1C\x7F\x01\x1A"_s) << L::CrLf
                << false;
    }
    // Code page 949's own syllables, with trail bytes below 0xA1 that EUC-KR has not.
    const QList<SampleTexts::EncodedText> uhc = SampleTexts::koreanUhc();
    QTest::newRow("cp949 beyond EUC-KR") << E::EucKr << QByteArray(uhc.at(0).bytes + "\r\n" + uhc.at(1).bytes)
                                         << QString(uhc.at(0).text + u"\r\n"_s + uhc.at(1).text) << L::CrLf << false;
    // These samples come with or without line breaks, so the expected style is taken from the text
    // itself.
    for (const SampleTexts::EncodedText &mixed : SampleTexts::koreanMixed()) {
        QTest::addRow("cp949 with Hanja and symbols, %d bytes", int(mixed.bytes.size()))
                << E::EucKr << mixed.bytes << mixed.text << (mixed.text.contains(u'\n') ? L::CrLf : L::None) << false;
    }
    QTest::newRow("shift_jis 7f 1a alone") << E::ShiftJis << QByteArray("\x7F\x1A") << u"\x7F\x1A"_s << L::None << false;
}

void TestTextTranscoder::convert_anySplit_sameBytes()
{
    QFETCH(TextEncoding, from);
    QFETCH(QByteArray, input);
#ifdef Q_OS_WIN
    // Compared before anything is converted, as the marker is plain ASCII and could be decoded
    // without an error.
    if (input == "<not encodable>" || fixtureUnlikeTables(from, input))
        QSKIP(NotEncodableHere);
#endif
    QFETCH(QString, expected);
    QFETCH(LineBreakStyle, lineBreaks);
    QFETCH(bool, endsWithBreak);

    for (const QList<QByteArrayView> &pieces : everySplit(input)) {
        const Result r = convert(from, pieces);
        // Tells which split failed: "pieces: 2, first: 3" is the input cut after its third byte.
        const QByteArray context = "pieces: " + QByteArray::number(pieces.size()) + ", first: "
                + QByteArray::number(pieces.first().size());
        QVERIFY2(r.ok, qPrintable(QString::number(int(r.error)) + u' ' + QString::fromLatin1(context)));
        QVERIFY2(r.out == expected.toUtf8(), context.constData());
        // Must hold for each split as well: a CRLF whose halves come out in different pieces is
        // one break, not a CR and an LF.
        QCOMPARE(int(r.lineBreaks), int(lineBreaks));
        QCOMPARE(r.endsWithBreak, endsWithBreak);
    }
}

// The offset is that of the first byte of the character that cannot be decoded, counted from the
// start of the input, mark included.
void TestTextTranscoder::invalid_stopsAtOffset_data()
{
    QTest::addColumn<TextEncoding>("from");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<qint64>("offset");

    using E = TextEncoding;
    // The literal is in two parts since "cd" would otherwise be taken into the \xFF escape.
    QTest::newRow("utf8 stray byte") << E::Utf8 << QByteArray("ab\xFF" "cd") << qint64(2);
    QTest::newRow("utf8 overlong") << E::Utf8 << QByteArray("a\xC0\xAF") << qint64(1);
    QTest::newRow("utf8 encoded surrogate") << E::Utf8 << QByteArray("\xED\xA0\x80") << qint64(0);
    QTest::newRow("utf8 cut at the end") << E::Utf8 << QByteArray("a\xE4\xB8") << qint64(1);
    // Three bytes of mark and the "a" precede the bad byte, hence 4, even though the mark never
    // reaches the output.
    QTest::newRow("utf8 BOM counts in the offset") << E::Utf8Bom << QByteArray(Utf8Bom + "a\xFF") << qint64(4);
    QTest::newRow("ascii prefix, gbk later") << E::Ascii << QByteArray("abc\xD6\xD0") << qint64(3);
    // It is the second byte, at 3, that does not fit, but the error lies where its character
    // starts: after the first pair, at 2.
    QTest::newRow("gbk bad second byte") << E::Gb18030 << QByteArray("\xD6\xD0\x81\x20") << qint64(2);
    QTest::newRow("gbk 0x80") << E::Gb18030 << QByteArray("a\x80") << qint64(1);
    QTest::newRow("gbk cut at the end") << E::Gb18030 << QByteArray("\xD6\xD0\xCE") << qint64(2);
    // Each of the four bytes is in the range its position allows, so a check of the structure
    // passes it; the refusal has to come from there being no character for the code.
    QTest::newRow("gb18030 unassigned four-byte code") << E::Gb18030 << QByteArray("a\xFE\x39\xFE\x39") << qint64(1);
    QTest::newRow("gbk read as utf8") << E::Utf8 << QByteArray("ab\xD6\xD0") << qint64(2);
    // After the mark and "A" comes a low surrogate that no high one precedes. The second low one
    // does not make a pair of them.
    QTest::newRow("utf16 low surrogates only") << E::Utf16LE << QByteArray("\xFF\xFE\x41\0\0\xDC\0\xDC", 8)
                                               << qint64(4);
    // The offset is that of the high surrogate, not of the unit at 4 that fails to complete it.
    QTest::newRow("utf16 high surrogate, no low") << E::Utf16LEBom << QByteArray("\xFF\xFE\0\xD8\x41\0", 6) << qint64(2);
    QTest::newRow("utf16 high surrogate at the end") << E::Utf16BEBom << QByteArray("\xFE\xFF\0A\xD8\0", 6)
                                                     << qint64(4);
    QTest::newRow("utf16 odd length") << E::Utf16LEBom << QByteArray("\xFF\xFE\x41\0\x42", 5) << qint64(4);
    // Bytes the structure forbids, and well-formed codes the backend has no character for.
    QTest::newRow("big5 0xFF") << E::Big5 << QByteArray("\xA4\xA4\xFF\xA4\xA4") << qint64(2);
    QTest::newRow("big5 bad trail byte") << E::Big5 << QByteArray("ab\xA4\x20") << qint64(2);
    QTest::newRow("big5 user-defined code") << E::Big5 << QByteArray("\xA4\xA4\x81\x40") << qint64(2);
    QTest::newRow("big5 cut at the end") << E::Big5 << QByteArray("\xA4\xA4\xA4") << qint64(2);
    QTest::newRow("shift_jis 0xA0") << E::ShiftJis << QByteArray("\x82\xA0\xA0") << qint64(2);
    QTest::newRow("shift_jis bad trail byte") << E::ShiftJis << QByteArray("\x82\x20") << qint64(0);
    QTest::newRow("shift_jis unassigned code") << E::ShiftJis << QByteArray("x\x85\x40") << qint64(1);
    QTest::newRow("euc-jp bad trail byte") << E::EucJp << QByteArray("\xA4\xA2\xA4\x41") << qint64(2);
    QTest::newRow("euc-jp unassigned code") << E::EucJp << QByteArray("\xA4\xA2\xA9\xA1") << qint64(2);
    QTest::newRow("euc-jp three bytes cut") << E::EucJp << QByteArray("\x8F\xB0") << qint64(0);
    QTest::newRow("euc-kr bad trail byte") << E::EucKr << QByteArray("\xB0\xA1\xB0\x20") << qint64(2);
    // The first pair shows that a low trail byte is accepted after 0x8C; the same kind of trail
    // after 0xC7 is refused, so the trail's range depends on the lead.
    QTest::newRow("cp949 low trail byte after a lead above 0xC6") << E::EucKr << QByteArray("\x8C" "c\xC7\x41")
                                                                   << qint64(2);
    QTest::newRow("euc-kr unassigned code") << E::EucKr << QByteArray("\xA2\xE8") << qint64(0);
    QTest::newRow("windows-1252 undefined byte") << E::Windows1252 << QByteArray("caf\xE9\x81") << qint64(4);
}

void TestTextTranscoder::invalid_stopsAtOffset()
{
    QFETCH(TextEncoding, from);
    QFETCH(QByteArray, input);
#ifdef Q_OS_WIN
    if (input == "<not encodable>")
        QSKIP(NotEncodableHere);
#endif
    QFETCH(qint64, offset);

    // One offset for all splits: it counts across the pieces fed so far and must not start again
    // with a new chunk.
    for (const QList<QByteArrayView> &pieces : everySplit(input)) {
        const Result r = convert(from, pieces);
        QVERIFY(!r.ok);
        QCOMPARE(r.errorOffset, offset);
        // The rows do not say which of the two errors they expect; either will do, but a failure
        // for want of a converter will not.
        QVERIFY(r.error == TextTranscoder::Error::Invalid || r.error == TextTranscoder::Error::IncompleteAtEnd);
        // The UTF-8 bytes of U+FFFD: a decoder's replacement character must not slip into the
        // output ahead of the refusal.
        QVERIFY(!r.out.contains("\xEF\xBF\xBD"));
    }
}

void TestTextTranscoder::unknownEncoding_refused()
{
    TextTranscoder t(TextEncoding::Unknown);
    // The error is there from construction on, before any byte is fed, and both calls below must
    // then fail without touching out.
    QVERIFY(t.hasError());
    QCOMPARE(t.error(), TextTranscoder::Error::UnknownEncoding);
    QByteArray out;
    QVERIFY(!t.feed("abc", out));
    QVERIFY(!t.finish(out));
    QVERIFY(out.isEmpty());
}

void TestTextTranscoder::encodingForKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<TextEncoding>("encoding");
    using E = TextEncoding;
    QTest::newRow("utf-8") << u"utf-8"_s << E::Utf8;
    QTest::newRow("case ignored") << u"UTF-16LE"_s << E::Utf16LE;
    QTest::newRow("gb18030") << u"gb18030"_s << E::Gb18030;
    QTest::newRow("gbk, its other name") << u"GBK"_s << E::Gb18030;
    QTest::newRow("big5") << u"Big5"_s << E::Big5;
    QTest::newRow("big5-hkscs") << u"big5-hkscs"_s << E::Big5Hkscs;
    QTest::newRow("iso-8859-1") << u"iso-8859-1"_s << E::Windows1252;
    QTest::newRow("not offered by hand: ASCII") << u"ascii"_s << E::Unknown;
    // The rows from here to the Chinese one are names that users may meet elsewhere. Refusing them
    // keeps the command line to the names that encodingKeys() lists.
    QTest::newRow("an output encoding's name only") << u"utf-8-bom"_s << E::Unknown;
    QTest::newRow("a detector's name only") << u"gb2312"_s << E::Unknown;
    QTest::newRow("the menu's spelling") << u"UTF-16 LE"_s << E::Unknown;
    QTest::newRow("Chinese") << u"国标"_s << E::Unknown;
    QTest::newRow("empty") << QString() << E::Unknown;
}

void TestTextTranscoder::encodingForKey()
{
    QFETCH(QString, key);
    QFETCH(TextEncoding, encoding);
    // The leading :: is needed: inside the class the plain name means this test function, which
    // hides the free function.
    QCOMPARE(::encodingForKey(key), encoding);
}

// Every encoding the menu offers has command-line names, each naming it.
void TestTextTranscoder::encodingKeys_nameEveryChoiceOfTheMenu()
{
    // Keeps the loop from passing because the list is empty or has shrunk.
    QVERIFY(encodingsOfferedByHand().size() >= 10);
    for (const TextEncoding encoding : encodingsOfferedByHand()) {
        // Several names are joined by '/'. Splitting an empty string gives one empty part, so
        // constFirst() is valid and the check below catches an encoding without a name.
        const QStringList keys = encodingKeys(encoding).split(u'/');
        QVERIFY2(!keys.constFirst().isEmpty(), qPrintable(encodingName(encoding)));
        for (const QString &key : keys)
            QCOMPARE(::encodingForKey(key), encoding);
    }
    QCOMPARE(encodingKeys(TextEncoding::Ascii), QString());
}

void TestTextTranscoder::everyCode_decodesAsIcu_data()
{
    QTest::addColumn<TextEncoding>("from");
    for (const TextEncoding encoding : { TextEncoding::Gb18030, TextEncoding::Big5, TextEncoding::Big5Hkscs,
             TextEncoding::ShiftJis, TextEncoding::EucJp, TextEncoding::EucKr, TextEncoding::Windows1252 })
        QTest::newRow(qPrintable(encodingName(encoding))) << encoding;
}

// Every code of one to four bytes, each between two line breaks, decodes to
// what ICU makes of it, or is refused at its offset where ICU refuses it or
// makes of it what no text holds (U+FFFD, a C1 control, a private-use code
// point of the BMP, its substitute U+001A); control bytes stand for themselves.
void TestTextTranscoder::everyCode_decodesAsIcu()
{
#ifdef Q_OS_WIN
    QSKIP("Windows' Qt has no ICU to compare with");
#else
    QFETCH(TextEncoding, from);
    QList<QByteArray> codes;
    // Builds the code from ints, since values above 0x7F in a braced list of char would be
    // narrowing conversions.
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray code;
        for (const int value : values)
            code += char(value);
        return code;
    };
    for (int b = 0; b < 256; ++b)
        codes.append(QByteArray(1, char(b)));
    // Takes in pairs that are no valid character as well; those that the encoding's structure does
    // not read as one character are passed over further down.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x20; trail <= 0xFF; ++trail)
            codes.append(bytes({ lead, trail }));
        if (from == TextEncoding::EucJp) {
            // Three-byte codes start with 0x8F, so here lead serves as the second byte.
            for (int third = 0xA0; third <= 0xFF; ++third)
                codes.append(bytes({ 0x8F, lead, third }));
        }
    }
    if (from == TextEncoding::Gb18030) {
        // The BMP's four-byte codes, those past it (every 7th) and past the last.
        for (quint32 linear = 0; linear < 1237600; linear += linear < 40000 ? 1 : 7)
            codes.append(bytes({ int(0x81 + linear / 12600), int(0x30 + linear / 1260 % 10),
                int(0x81 + linear / 10 % 126), int(0x30 + linear % 10) }));
    }
    const char *codec = encodingInfo(from).codec;
    qsizetype checked = 0, refused = 0;
    for (const QByteArray &code : std::as_const(codes)) {
        // A new decoder for each code, so no error carries over. Stateless makes it report an
        // incomplete code at once, not wait for more bytes.
        QStringDecoder icu(codec, QStringDecoder::Flag::Stateless);
        const QString text = icu.decode(code);
        // Control bytes are expected unchanged whatever ICU says, as some of its converters swap a
        // few of them.
        const bool control = code.size() == 1 && (uchar(code[0]) < 0x20 || code[0] == 0x7F);
        bool expectText = control || (!icu.hasError() && !text.isEmpty());
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // ICU reports no error for these, but the transcoder is to refuse them, so they
            // overrule its verdict.
            if (!control && (u == 0xFFFD || (u >= 0x80 && u <= 0x9F) || (u >= 0xE000 && u <= 0xF8FF) || u == 0x1A))
                expectText = false;
        }
        // Only bytes of one character by the encoding's structure (which the
        // tests above hold to), between bytes that cannot continue one.
        const auto *p = reinterpret_cast<const uchar *>(code.constData());
        // Codes skipped here are not counted in checked, so the totals at the end cover only what
        // was really compared.
        if (characterLength(encodingInfo(from).structure, p, code.size()) != code.size())
            continue;
        const QByteArray input = "\n" + code + "\n";
        // Fed in one piece: the splits are tried by the tests above, and repeating them for tens
        // of thousands of codes would be slow.
        const Result r = convert(from, QList<QByteArrayView> { input });
        const QByteArray at = code.toHex(' ');
        if (expectText) {
            QVERIFY2(r.ok, at.constData());
            QCOMPARE(r.out, "\n" + (control ? code : text.toUtf8()) + "\n");
        } else {
            QVERIFY2(!r.ok, at.constData());
            // The line break in front takes offset 0, so the code starts at 1. Without it an
            // offset left at 0 would look right.
            QCOMPARE(r.errorOffset, 1);
            ++refused;
        }
        ++checked;
    }
    // Guards against a run that compares next to nothing, or in which one of the two branches is
    // hardly reached. The limit of 100 is low enough for windows-1252, which has no more than 256
    // codes.
    QVERIFY(refused > 0 && checked - refused > 100);
#endif
}

// Needs no window system: the program runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TestTextTranscoder)
#include "tst_texttranscoder.moc"
