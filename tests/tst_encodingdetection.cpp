/*
 * Checks detectTextProperties against files of known bytes, and encodedLineBreak against the exact
 * bytes of a break. detect_data builds rows of raw content with the expected encoding, break
 * style, final break and certainty; detect writes each row to a temporary file and compares the
 * answer field by field. Many rows get their bytes from encoded, which turns a failed encoding
 * into a marker text that detect looks for on Windows. Others use padTo to lay a character or a
 * CRLF across TextDetectPrefixSize, where a verdict drawn from the start of a file could go wrong.
 */
#include "EncodingDetection.h"

#include "SampleTexts.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineBreakStyle)

namespace {

QByteArray encoded(const char *codec, const QString &text)
{
    const QByteArray bytes = encodeText(codec, text);
    // No bytes for a non-empty text means the encoding failed; the marker keeps that from passing
    // for an empty file. An empty text stays empty.
    return bytes.isEmpty() && !text.isEmpty() ? QByteArray("<not encodable>") : bytes;
}

// Long enough for a sure verdict each.
QByteArray gbkChineseText()
{
    return encoded("GB18030", u"中文测试：这是第一行，用来检测编码。"_s);
}

QByteArray gbkSecondLine()
{
    return encoded("GB18030", u"第二行也是简体中文的句子。"_s);
}

// start, then lines of the given break up to exactly at bytes, so that what
// is appended next begins right at the offset at.
QByteArray padTo(QByteArray body, qsizetype at, QByteArrayView lineBreak)
{
    // Adds only whole lines that still fit, then fills the rest with x. With 11 bytes in body, at
    // = 30 and CRLF, one 12-byte line gives 23, a second would give 35, so seven x follow.
    // leftJustified does not shorten, so a body already longer than at would miss the offset.
    while (body.size() + 10 + lineBreak.size() <= at)
        body.append("0123456789").append(lineBreak);
    return body.leftJustified(at, 'x');
}

} // namespace

class TestEncodingDetection : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void unreadable_isUnknownNotFatal();
    void encodedLineBreak_followsEncoding();
};

void TestEncodingDetection::detect_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<LineBreakStyle>("lineBreaks");
    QTest::addColumn<bool>("endsWithBreak");
    QTest::addColumn<bool>("uncertain");

    using E = TextEncoding;
    using L = LineBreakStyle;
    const qsizetype cut = TextDetectPrefixSize;

    QTest::newRow("ascii, LF") << QByteArray("line one\nline two\n") << E::Ascii << L::Lf << true << false;
    QTest::newRow("empty") << QByteArray() << E::Ascii << L::None << false << false;
    QTest::newRow("utf8, CRLF, no final break")
            << u"第一行\r\n第二行"_s.toUtf8() << E::Utf8 << L::CrLf << false << false;
    QTest::newRow("utf8 with BOM") << QByteArray("\xEF\xBB\xBF" + u"中文\n"_s.toUtf8()) << E::Utf8Bom
                                   << L::Lf << true << false;
    // The length is given because the literal holds NULs, at which the constructor would otherwise
    // stop. The ten bytes are the mark, U+4E2D and U+6587 low byte first, then 0D 00 0A 00.
    QTest::newRow("utf16 LE with BOM") << QByteArray("\xFF\xFE\x2D\x4E\x87\x65\r\0\n\0", 10) << E::Utf16LEBom
                                       << L::CrLf << true << false;
    QTest::newRow("utf16 BE with BOM, no final break")
            << QByteArray("\xFE\xFF\x4E\x2D\0\n\0A", 8) << E::Utf16BEBom << L::Lf << false << false;
    QTest::newRow("gbk, CRLF") << QByteArray(gbkChineseText() + "\r\n" + gbkSecondLine() + "\r\n") << E::Gb18030
                               << L::CrLf << true << false;
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\r\n") << E::Ascii << L::Mixed << true << false;
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << E::Ascii << L::Cr << true << false;
    QTest::newRow("NUL bytes: binary") << QByteArray("PK\x03\x04\0\0abc", 9) << E::Unknown << L::None << false << false;
    // The literal is split because d, e and f are hex digits and would be read as part of \x80.
    QTest::newRow("one stray high byte: a guess") << QByteArray("abc\x80" "def") << E::Windows1252 << L::None
                                                  << false << true;
    // The first two bytes alone are the UTF-16 LE mark; only the two NULs after them make it the
    // UTF-32 one, so the longer mark has to win.
    QTest::newRow("UTF-32 LE BOM") << QByteArray("\xFF\xFE\0\0A\0\0\0", 8) << E::Unknown << L::None << false << false;
    // A character cut by the real end of a file is broken; cut by the prefix it is not.
    QTest::newRow("utf8 truncated at its end")
            << QByteArray(u"中文"_s.toUtf8() + "\xE4") << E::Unknown << L::None << false << false;
    // 中 takes three bytes in UTF-8: starting at cut - 2, two of them lie before the cut and one
    // after it.
    QTest::newRow("utf8 character cut by the prefix")
            << QByteArray(padTo(u"第一行\r\n"_s.toUtf8(), cut - 2, "\r\n") + u"中\r\n"_s.toUtf8()) << E::Utf8
            << L::CrLf << true << false;
    QTest::newRow("gbk character cut by the prefix")
            << QByteArray(padTo(gbkSecondLine() + "\r\n", cut - 1, "\r\n") + gbkChineseText() + "\r\nx") << E::Gb18030
            << L::CrLf << false << false;
    // CR is the last byte before the cut and LF the first after it. Taken apart they would count
    // as a lone CR, and the style would no longer be CrLf.
    QTest::newRow("CRLF cut by the prefix")
            << QByteArray(padTo(gbkSecondLine() + "\r\n", cut - 1, "\r\n") + "\r\n" + gbkChineseText() + "\r\n")
            << E::Gb18030 << L::CrLf << true << false;
    // The size runs 2, 6, 10 and so on, so it stays even and the text ends in a whole line feed
    // unit. The row of odd length below relies on this when it adds three bytes.
    QByteArray wide("\xFF\xFE", 2);
    while (wide.size() <= cut)
        wide.append("a\0\n\0", 4);
    QTest::newRow("utf16 LE longer than the prefix") << wide << E::Utf16LEBom << L::Lf << true << false;
    // Its last two bytes read "\n\0" but are not a unit: they start at an odd offset.
    QTest::newRow("utf16 LE of odd length") << QByteArray(wide + QByteArray("x\n\0", 3)) << E::Utf16LEBom << L::Lf
                                            << false << false;

    // Each language in its legacy encodings, one real-looking paragraph per
    // row; none of them may be taken for GBK as before.
    struct Language
    {
        const char *name;
        QStringList texts;
        QList<std::pair<const char *, E>> encodings;
    };
    const QList<Language> languages = {
        {"simplified Chinese", SampleTexts::simplifiedChinese(), {{"GB18030", E::Gb18030}}},
        {"traditional Chinese", SampleTexts::traditionalChinese(), {{"Big5", E::Big5}, {"GB18030", E::Gb18030}}},
        {"Japanese", SampleTexts::japanese(), {{"Shift_JIS", E::ShiftJis}, {"EUC-JP", E::EucJp}}},
        {"Korean", SampleTexts::korean(), {{"EUC-KR", E::EucKr}}},
        {"Western", SampleTexts::western(), {{"windows-1252", E::Windows1252}}},
    };
    for (const Language &language : languages) {
        for (const auto &[codec, encoding] : language.encodings) {
            for (int i = 0; i < language.texts.size(); ++i) {
                // Each text is joined to the next and the last to the first: with three texts the
                // pairs are 0-1, 1-2 and 2-0. Nothing is added after the second text, which is why
                // no final break is expected.
                const QString text = language.texts.at(i) + u"\r\n"_s + language.texts.at((i + 1) % language.texts.size());
                QTest::addRow("%s in %s, #%d", language.name, codec, i)
                        << encoded(codec, text) << encoding << L::CrLf << false << false;
            }
            // Longer than the prefix: the verdict from its start holds for the rest.
            const QString book = language.texts.join(u'\n').repeated(200) + u'\n';
            QTest::addRow("%s in %s, longer than the prefix", language.name, codec)
                    << encoded(codec, book) << encoding << L::Lf << true << false;
        }
    }
    // Code page 949's own syllables, which the detector takes for GBK or cannot place.
    const QList<SampleTexts::EncodedText> uhc = SampleTexts::koreanUhc();
    for (int i = 0; i < uhc.size(); ++i) {
        QTest::addRow("Korean beyond EUC-KR, #%d", i)
                << QByteArray(uhc.at(i).bytes + "\r\n" + uhc.at(i).bytes) << E::EucKr << L::CrLf << false << false;
    }
    QByteArray uhcBook;
    // Needs at least two entries in uhc, and stops at the first size above the cut.
    while (uhcBook.size() <= cut)
        uhcBook.append(uhc.at(0).bytes + '\n' + uhc.at(1).bytes + '\n');
    QTest::newRow("Korean beyond EUC-KR, longer than the prefix") << uhcBook << E::EucKr << L::Lf << true << false;
    // The same beside Hanja and symbols, a few hundred bytes.
    const QList<SampleTexts::EncodedText> mixedKorean = SampleTexts::koreanMixed();
    for (int i = 0; i < mixedKorean.size(); ++i) {
        QTest::addRow("Korean with Hanja and symbols, #%d", i)
                << QByteArray(mixedKorean.at(i).bytes + "\r\n" + mixedKorean.at((i + 1) % mixedKorean.size()).bytes)
                << E::EucKr << L::CrLf << false << false;
    }
    // Chinese spaced like Korean is still Chinese: the spaces alone prove nothing.
    QString spaced;
    for (const QString &text : SampleTexts::simplifiedChinese().mid(0, 2)) {
        // A text of odd length leaves a single character for the last step: abcde becomes "ab cd e
        // ".
        for (qsizetype i = 0; i < text.size(); i += 2)
            spaced += text.mid(i, 2) + u' ';
        spaced += u"\r\n"_s;
    }
    QTest::newRow("Chinese with a space every two characters") << encoded("GB18030", spaced) << E::Gb18030 << L::CrLf
                                                                << true << false;
    // The exact file that came out as "硂琌羉砰いゅ弧材彻": one short line.
    QTest::newRow("one line of Big5") << encoded("Big5", u"這是繁體中文小說，第一章。"_s) << E::Big5 << L::None
                                      << false << false;
    // Fewer bytes outside ASCII than detection needs: a guess, said to be one.
    QTest::newRow("nine GBK characters: a guess")
            << encoded("GB18030", u"根据国家统计局发布\n"_s) << E::Gb18030 << L::Lf << true << true;
    // Only ß, ä and the two ü lie outside ASCII, four bytes in Windows-1252, so no certainty is
    // expected.
    QTest::newRow("Latin line: a guess") << encoded("windows-1252", u"Die Straßenbahn fährt über die Brücke.\n"_s)
                                         << E::Windows1252 << L::Lf << true << true;
    // Verdicts are checked by decoding: bytes the detector's choice cannot
    // decode are not called text.
    QTest::newRow("Big5 with a byte no encoding here has")
            << QByteArray(encoded("Big5", SampleTexts::traditionalChinese().at(1)) + "\xFF") << E::Unknown << L::None
            << false << false;
    QTest::newRow("Windows-1252 with an undefined byte")
            << QByteArray(encoded("windows-1252", SampleTexts::western().at(0)) + "\x81") << E::Unknown << L::None
            << false << false;
    QTest::newRow("UTF-8 BOM, then bytes that are not UTF-8")
            << QByteArray("\xEF\xBB\xBF" + gbkChineseText()) << E::Unknown << L::None << false << false;
    // UTF-16 without a mark where the NUL bytes make it plain.
    const QString mixed = u"Chapter 1 第一章\r\nIt was late.\r\n"_s;
    // ASCII letters put their NUL at odd offsets in little-endian and at even ones in big-endian.
    // 一 is U+4E00 and puts its NUL on the opposite side, so the detector must bear a stray one.
    QTest::newRow("utf16 LE without BOM") << encoded("UTF-16LE", mixed) << E::Utf16LE << L::CrLf << true << false;
    QTest::newRow("utf16 BE without BOM") << encoded("UTF-16BE", mixed) << E::Utf16BE << L::CrLf << true << false;
    QTest::newRow("NULs on both sides: binary") << QByteArray("a\0\0b", 4) << E::Unknown << L::None << false
                                                << false;
    // All three NULs sit at odd offsets, as in UTF-16 LE, but the units would be U+0001 to U+0003,
    // controls that do not make text.
    QTest::newRow("NULs on one side, with controls: binary")
            << QByteArray("\x01\0\x02\0\x03\0", 6) << E::Unknown << L::None << false << false;
}

void TestEncodingDetection::detect()
{
    QFETCH(QByteArray, content);
    QFETCH(TextEncoding, encoding);
    QFETCH(LineBreakStyle, lineBreaks);
    QFETCH(bool, endsWithBreak);
    QFETCH(bool, uncertain);
#ifdef Q_OS_WIN
    // Without this the marker would be written out as the content, and the row would be judged on
    // it instead of on its text.
    if (content == "<not encodable>")
        QSKIP(NotEncodableHere);
#endif

    QTemporaryDir dir;
    const QString path = dir.filePath(u"输入.txt"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
    // Closing flushes the buffered bytes; detection gets only the path and must find them all in
    // the file.
    f.close();

    const TextProperties p = detectTextProperties(path);
    QVERIFY(p.readable);
    QVERIFY2(p.encoding == encoding, qPrintable(encodingName(p.encoding)));
    QCOMPARE(p.uncertain, uncertain);
    QCOMPARE(int(p.lineBreaks), int(lineBreaks));
    QCOMPARE(p.endsWithLineBreak, endsWithBreak);
}

void TestEncodingDetection::unreadable_isUnknownNotFatal()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"folder.txt"_s));
    // Four ways to be unreadable: no such file, a folder with a text file's name, an empty path
    // and, added below, a pipe.
    QStringList paths{dir.filePath(u"missing.txt"_s), dir.filePath(u"folder.txt"_s), QString()};
    // Opening a FIFO for reading would wait for a writer forever.
    const QString fifo = makeNamedPipe(dir.path(), u"fifo.txt"_s);
    QVERIFY(!fifo.isEmpty());
    paths.append(fifo);
    for (const QString &path : paths) {
        const TextProperties p = detectTextProperties(path);
        QVERIFY2(!p.readable, qPrintable(path));
        QCOMPARE(p.encoding, TextEncoding::Unknown);
    }
}

void TestEncodingDetection::encodedLineBreak_followsEncoding()
{
    // The break carries no byte-order mark even for an encoding that has one; a mark belongs only
    // at the start of a text.
    QCOMPARE(encodedLineBreak(LineBreakStyle::CrLf, TextEncoding::Utf16LEBom), QByteArray("\r\0\n\0", 4));
    QCOMPARE(encodedLineBreak(LineBreakStyle::Lf, TextEncoding::Utf16BE), QByteArray("\0\n", 2));
    QCOMPARE(encodedLineBreak(LineBreakStyle::CrLf, TextEncoding::Gb18030), QByteArray("\r\n"));
    // A mixed style names no single break, so there are no bytes to give.
    QVERIFY(encodedLineBreak(LineBreakStyle::Mixed, TextEncoding::Utf8).isEmpty());
}

QTEST_GUILESS_MAIN(TestEncodingDetection)
#include "tst_encodingdetection.moc"
