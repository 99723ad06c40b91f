#include "merge/TextTranscoder.h"
#include "tests/TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineBreakStyle)

namespace {

struct Result
{
    bool ok = false;
    QByteArray out;
    qint64 errorOffset = -1;
    QString errorString;
    LineBreakStyle lineBreaks = LineBreakStyle::None;
    bool endsWithBreak = false;
};

// Converts input fed in the pieces that split() cuts it into.
Result convert(TextEncoding from, const QList<QByteArrayView> &pieces)
{
    Result r;
    TextTranscoder t(from);
    r.ok = true;
    for (const QByteArrayView piece : pieces) {
        if (!t.feed(piece, r.out)) {
            r.ok = false;
            break;
        }
    }
    if (r.ok)
        r.ok = t.finish(r.out);
    r.errorOffset = t.errorOffset();
    r.errorString = t.errorString();
    r.lineBreaks = t.lineBreaks().style();
    r.endsWithBreak = t.lineBreaks().endsWithLineBreak();
    return r;
}

// The input whole, cut in two at every point, and one byte at a time: a
// character or a byte-order mark split between chunks must come out the same.
QList<QList<QByteArrayView>> everySplit(QByteArrayView input)
{
    QList<QList<QByteArrayView>> ways{{input}};
    for (qsizetype i = 0; i <= input.size(); ++i)
        ways.append({input.first(i), input.sliced(i)});
    QList<QByteArrayView> bytes;
    for (qsizetype i = 0; i < input.size(); ++i)
        bytes.append(input.sliced(i, 1));
    ways.append(bytes);
    return ways;
}

const QByteArray Utf8Bom("\xEF\xBB\xBF");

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
};

void TestTextTranscoder::initTestCase()
{
#ifndef Q_OS_WIN
    // Debian's Qt has GB18030 through ICU; without it half of this suite means nothing.
    QVERIFY(TextTranscoder::canConvert(TextEncoding::Gb18030));
#endif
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
    QTest::newRow("ascii prefix, utf8 later") << E::Ascii << u"ab 中文\n"_s.toUtf8() << u"ab 中文\n"_s << L::Lf << true;
    QTest::newRow("utf8") << E::Utf8 << u"中文𠀀\r\n"_s.toUtf8() << u"中文𠀀\r\n"_s << L::CrLf << true;
    QTest::newRow("utf8 BOM dropped, inner one kept")
            << E::Utf8Bom << QByteArray(Utf8Bom + u"中\n"_s.toUtf8() + Utf8Bom + "a") << QString(u"中\n\uFEFFa"_s)
            << L::Lf << false;
    QTest::newRow("utf8 BOM missing, shorter than one") << E::Utf8Bom << QByteArray("ab") << u"ab"_s << L::None
                                                        << false;
    QTest::newRow("utf16 LE") << E::Utf16LE << QByteArray("\xFF\xFE\x2D\x4E\x40\xD8\x00\xDC\r\0\n\0", 12)
                              << u"中𠀀\r\n"_s << L::CrLf << true;
    QTest::newRow("utf16 BE") << E::Utf16BE << QByteArray("\xFE\xFF\x4E\x2D\0\r\0a\xD8\x40\xDC\x00", 12)
                              << u"中\ra𠀀"_s << L::Cr << false;
    // 中文 in two-byte codes, 𠀀 in a four-byte one, then a CRLF.
    QTest::newRow("gb18030") << E::Gb18030 << QByteArray("\xD6\xD0\xCE\xC4\x95\x32\x82\x36\r\n")
                             << u"中文𠀀\r\n"_s << L::CrLf << true;
    QTest::newRow("gbk, LF and CRLF") << E::Gb18030 << QByteArray("a\n\xB5\xDA\r\n") << u"a\n第\r\n"_s
                                      << L::Mixed << true;
}

void TestTextTranscoder::convert_anySplit_sameBytes()
{
    QFETCH(TextEncoding, from);
    QFETCH(QByteArray, input);
    if (!TextTranscoder::canConvert(from))
        QSKIP(NoGb18030Converter);
    QFETCH(QString, expected);
    QFETCH(LineBreakStyle, lineBreaks);
    QFETCH(bool, endsWithBreak);

    for (const QList<QByteArrayView> &pieces : everySplit(input)) {
        const Result r = convert(from, pieces);
        const QByteArray context = "pieces: " + QByteArray::number(pieces.size()) + ", first: "
                + QByteArray::number(pieces.first().size());
        QVERIFY2(r.ok, qPrintable(r.errorString + u' ' + QString::fromLatin1(context)));
        QVERIFY2(r.out == expected.toUtf8(), context.constData());
        QCOMPARE(int(r.lineBreaks), int(lineBreaks));
        QCOMPARE(r.endsWithBreak, endsWithBreak);
    }
}

void TestTextTranscoder::invalid_stopsAtOffset_data()
{
    QTest::addColumn<TextEncoding>("from");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<qint64>("offset");

    using E = TextEncoding;
    QTest::newRow("utf8 stray byte") << E::Utf8 << QByteArray("ab\xFF" "cd") << qint64(2);
    QTest::newRow("utf8 overlong") << E::Utf8 << QByteArray("a\xC0\xAF") << qint64(1);
    QTest::newRow("utf8 encoded surrogate") << E::Utf8 << QByteArray("\xED\xA0\x80") << qint64(0);
    QTest::newRow("utf8 cut at the end") << E::Utf8 << QByteArray("a\xE4\xB8") << qint64(1);
    QTest::newRow("utf8 BOM counts in the offset") << E::Utf8Bom << QByteArray(Utf8Bom + "a\xFF") << qint64(4);
    QTest::newRow("ascii prefix, gbk later") << E::Ascii << QByteArray("abc\xD6\xD0") << qint64(3);
    QTest::newRow("gbk bad second byte") << E::Gb18030 << QByteArray("\xD6\xD0\x81\x20") << qint64(2);
    QTest::newRow("gbk 0x80") << E::Gb18030 << QByteArray("a\x80") << qint64(1);
    QTest::newRow("gbk cut at the end") << E::Gb18030 << QByteArray("\xD6\xD0\xCE") << qint64(2);
    QTest::newRow("gb18030 unassigned four-byte code") << E::Gb18030 << QByteArray("a\xFE\x39\xFE\x39") << qint64(1);
    QTest::newRow("gbk read as utf8") << E::Utf8 << QByteArray("ab\xD6\xD0") << qint64(2);
    QTest::newRow("utf16 low surrogates only") << E::Utf16LE << QByteArray("\xFF\xFE\x41\0\0\xDC\0\xDC", 8)
                                               << qint64(4);
    QTest::newRow("utf16 high surrogate, no low") << E::Utf16LE << QByteArray("\xFF\xFE\0\xD8\x41\0", 6) << qint64(2);
    QTest::newRow("utf16 high surrogate at the end") << E::Utf16BE << QByteArray("\xFE\xFF\0A\xD8\0", 6)
                                                     << qint64(4);
    QTest::newRow("utf16 odd length") << E::Utf16LE << QByteArray("\xFF\xFE\x41\0\x42", 5) << qint64(4);
}

void TestTextTranscoder::invalid_stopsAtOffset()
{
    QFETCH(TextEncoding, from);
    QFETCH(QByteArray, input);
    if (!TextTranscoder::canConvert(from))
        QSKIP(NoGb18030Converter);
    QFETCH(qint64, offset);

    for (const QList<QByteArrayView> &pieces : everySplit(input)) {
        const Result r = convert(from, pieces);
        QVERIFY(!r.ok);
        QCOMPARE(r.errorOffset, offset);
        // The message tells where, counting from one as people do.
        QVERIFY2(r.errorString.contains(QString::number(offset + 1)), qPrintable(r.errorString));
        QVERIFY(!r.out.contains("\xEF\xBF\xBD"));
    }
}

void TestTextTranscoder::unknownEncoding_refused()
{
    TextTranscoder t(TextEncoding::Unknown);
    QVERIFY(t.hasError());
    QVERIFY(!t.errorString().isEmpty());
    QByteArray out;
    QVERIFY(!t.feed("abc", out));
    QVERIFY(!t.finish(out));
    QVERIFY(out.isEmpty());
}

QTEST_GUILESS_MAIN(TestTextTranscoder)
#include "tst_texttranscoder.moc"
