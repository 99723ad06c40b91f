/*
 * Exercises the detector of encoding and line breaks, chiefly by a table of byte strings. Each row
 * is written to a temporary file, read back through DetectTextProperties and compared on encoding,
 * break style and final break. Several rows are sized against TextDetectPrefixSize, so that a
 * character or a CRLF straddles the end of the prefix. The remaining tests cover paths that cannot
 * be read, the tooltip made from the properties, and the bytes of a line break in a given
 * encoding.
 */
#include "filelist/TextEncoding.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineBreakStyle)

namespace {

const QByteArray GbkChineseText("\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4");
const QByteArray GbkSecondLine("\xB5\xDA\xB6\xFE\xD0\xD0");

// start, then lines of the given break up to exactly at bytes, so that what
// is appended next begins right at the offset at.
QByteArray padTo(QByteArray body, qsizetype at, QByteArrayView lineBreak)
{
    // Whole lines go in only while they fit. With an 8-byte body, at = 35 and CRLF, two 12-byte
    // lines bring it to 32; a third would reach 44, so three 'x' fill the rest.
    while (body.size() + 10 + lineBreak.size() <= at)
        body.append("0123456789").append(lineBreak);
    // leftJustified does not shorten, so a body already longer than at would come back as it is
    // and the offset would be lost; the body passed in must fit.
    return body.leftJustified(at, 'x');
}

} // namespace

class TestTextEncoding : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void unreadable_isUnknownNotFatal();
    void toolTip_namesEverything();
    void encodedLineBreak_followsEncoding();
};

void TestTextEncoding::detect_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<LineBreakStyle>("lineBreaks");
    QTest::addColumn<bool>("endsWithBreak");

    using E = TextEncoding;
    using L = LineBreakStyle;
    // Offset of the first byte beyond the prefix: padding to cut - 1 leaves exactly one byte of
    // what follows inside it.
    const qsizetype cut = TextDetectPrefixSize;

    QTest::newRow("ascii, LF") << QByteArray("line one\nline two\n") << E::Ascii << L::Lf << true;
    QTest::newRow("empty") << QByteArray() << E::Ascii << L::None << false;
    QTest::newRow("utf8, CRLF, no final break")
            << u"第一行\r\n第二行"_s.toUtf8() << E::Utf8 << L::CrLf << false;
    QTest::newRow("utf8 with BOM") << QByteArray("\xEF\xBB\xBF" + u"中文\n"_s.toUtf8()) << E::Utf8Bom
                                   << L::Lf << true;
    // The explicit length keeps the zero bytes; without it QByteArray would end at the first NUL.
    QTest::newRow("utf16 LE with BOM") << QByteArray("\xFF\xFE\x2D\x4E\x87\x65\r\0\n\0", 10) << E::Utf16LE
                                       << L::CrLf << true;
    QTest::newRow("utf16 BE with BOM, no final break")
            << QByteArray("\xFE\xFF\x4E\x2D\0\n\0A", 8) << E::Utf16BE << L::Lf << false;
    QTest::newRow("gbk, CRLF") << QByteArray(GbkChineseText + "\r\n" + GbkSecondLine + "\r\n") << E::Gb18030
                               << L::CrLf << true;
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\r\n") << E::Ascii << L::Mixed << true;
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << E::Ascii << L::Cr << true;
    QTest::newRow("NUL bytes: binary") << QByteArray("PK\x03\x04\0\0abc", 9) << E::Unknown << L::None << false;
    // The literal is in two parts because "def" are hex digits and would be read as part of the
    // \x80 escape.
    QTest::newRow("neither utf8 nor gbk") << QByteArray("abc\x80" "def") << E::Unknown << L::None << false;
    // Begins with the same two bytes as the UTF-16 LE mark, so those alone must not settle the
    // encoding.
    QTest::newRow("UTF-32 LE BOM") << QByteArray("\xFF\xFE\0\0A\0\0\0", 8) << E::Unknown << L::None << false;
    // A character cut by the real end of a file is broken; cut by the prefix it is not.
    QTest::newRow("utf8 truncated at its end")
            << QByteArray(u"中文"_s.toUtf8() + "\xE4") << E::Unknown << L::None << false;
    // Two of the three bytes of 中 lie inside the prefix, the third outside. The final CRLF lies
    // beyond it too, so endsWithBreak has to come from the real end of the file.
    QTest::newRow("utf8 character cut by the prefix")
            << QByteArray(padTo(u"第一行\r\n"_s.toUtf8(), cut - 2, "\r\n") + u"中\r\n"_s.toUtf8()) << E::Utf8
            << L::CrLf << true;
    QTest::newRow("gbk character cut by the prefix")
            << QByteArray(padTo(GbkSecondLine + "\r\n", cut - 1, "\r\n") + GbkChineseText + "\r\nx") << E::Gb18030
            << L::CrLf << false;
    // The prefix ends in CR and the LF comes right after it; counting that CR as a break of its
    // own would turn CrLf into Mixed.
    QTest::newRow("CRLF cut by the prefix")
            << QByteArray(padTo(GbkSecondLine + "\r\n", cut - 1, "\r\n") + "\r\n" + GbkChineseText + "\r\n")
            << E::Gb18030 << L::CrLf << true;
    // Two bytes of mark plus four per line: the length stays even, which the odd-length row below
    // relies on.
    QByteArray wide("\xFF\xFE", 2);
    while (wide.size() <= cut)
        wide.append("a\0\n\0", 4);
    QTest::newRow("utf16 LE longer than the prefix") << wide << E::Utf16LE << L::Lf << true;
    // Its last two bytes read "\n\0" but are not a unit: they start at an odd offset.
    QTest::newRow("utf16 LE of odd length") << QByteArray(wide + QByteArray("x\n\0", 3)) << E::Utf16LE << L::Lf
                                            << false;
}

void TestTextEncoding::detect()
{
    QFETCH(QByteArray, content);
    QFETCH(TextEncoding, encoding);
    QFETCH(LineBreakStyle, lineBreaks);
    QFETCH(bool, endsWithBreak);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"输入.txt"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
    // QFile buffers what it writes, so the file must be closed before the detector opens it by
    // path.
    f.close();

    const TextProperties p = DetectTextProperties(path);
    // Holds for the Unknown rows as well: content that is not recognized is still readable, unlike
    // the paths in unreadable_isUnknownNotFatal.
    QVERIFY(p.readable);
    QCOMPARE(TextEncodingName(p.encoding), TextEncodingName(encoding));
    QCOMPARE(int(p.lineBreaks), int(lineBreaks));
    QCOMPARE(p.endsWithLineBreak, endsWithBreak);
}

void TestTextEncoding::unreadable_isUnknownNotFatal()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"folder.txt"_s));
    QStringList paths{dir.filePath(u"missing.txt"_s), dir.filePath(u"folder.txt"_s), QString()};
    // Opening a FIFO for reading would wait for a writer forever.
    const QString fifo = makeNamedPipe(dir.path(), u"fifo.txt"_s);
    QVERIFY(!fifo.isEmpty());
    paths.append(fifo);
    for (const QString &path : paths) {
        const TextProperties p = DetectTextProperties(path);
        QVERIFY2(!p.readable, qPrintable(path));
        QCOMPARE(p.encoding, TextEncoding::Unknown);
        QCOMPARE(TextPropertiesToolTip(p), u"无法读取此文件，编码未知"_s);
    }
}

void TestTextEncoding::toolTip_namesEverything()
{
    TextProperties p;
    p.readable = true;
    p.encoding = TextEncoding::Utf8Bom;
    p.lineBreaks = LineBreakStyle::CrLf;
    p.commonLineBreak = LineBreakStyle::CrLf;
    p.endsWithLineBreak = true;
    QCOMPARE(TextPropertiesToolTip(p), u"编码：UTF-8（带BOM）\n换行符：CRLF（Windows）\n结尾有换行"_s);

    // Two LF against one CRLF: the style is Mixed, and LF is named as the prevailing one.
    const QByteArray mixed = GbkChineseText + "\na\r\nb\n" + GbkSecondLine;
    p = DetectTextProperties(mixed, {}, mixed.size());
    QCOMPARE(TextPropertiesToolTip(p), u"编码：GB18030/GBK\n换行符：混合（以LF为主）\n结尾没有换行"_s);

    // These bytes contain a CRLF and an LF, yet the tooltip has no line on breaks when the
    // encoding is unknown.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0", 10);
    p = DetectTextProperties(png, {}, png.size());
    QCOMPARE(TextPropertiesToolTip(p), u"编码：无法识别（可能不是文本文件）"_s);
}

void TestTextEncoding::encodedLineBreak_followsEncoding()
{
    QCOMPARE(EncodedLineBreak(LineBreakStyle::CrLf, TextEncoding::Utf16LE), QByteArray("\r\0\n\0", 4));
    QCOMPARE(EncodedLineBreak(LineBreakStyle::Lf, TextEncoding::Utf16BE), QByteArray("\0\n", 2));
    QCOMPARE(EncodedLineBreak(LineBreakStyle::CrLf, TextEncoding::Gb18030), QByteArray("\r\n"));
    // Mixed names no single sequence of bytes, so the result is empty; a caller that needs a break
    // must pass a definite style.
    QVERIFY(EncodedLineBreak(LineBreakStyle::Mixed, TextEncoding::Utf8).isEmpty());
}

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
