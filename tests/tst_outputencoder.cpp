/*
 * Runs one table of texts through OutputEncoder several times, cutting the UTF-8 input at a
 * different piece size in each round. A round builds a fresh encoder, calls startInput(), feeds
 * the pieces into one output buffer and, if none was refused, calls finishInput(). Rows with
 * expected bytes must convert to exactly those; rows with an empty result must be refused with the
 * named character and line.
 */
#include "OutputEncoder.h"

#include "TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(OutputEncoding)
Q_DECLARE_METATYPE(OutputLineBreaks)

// The last stage of a converted merge on its own: the merge hands it pieces
// as they are read, so every cut, even inside a character or a CRLF, must give
// the same bytes, and a refusal the same character and line.
class TestOutputEncoder : public QObject
{
    Q_OBJECT

private slots:
    void piecesOfAnySize_sameResult_data();
    void piecesOfAnySize_sameResult();
};

void TestOutputEncoder::piecesOfAnySize_sameResult_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OutputEncoding>("encoding");
    QTest::addColumn<OutputLineBreaks>("lineBreaks");
    QTest::addColumn<QByteArray>("expected"); // empty: refused
    // Compared just for refused rows; the others carry 0 in both columns as filler.
    QTest::addColumn<uint>("character");
    QTest::addColumn<qint64>("line");

    using E = OutputEncoding;
    using L = OutputLineBreaks;
    const QString breaks = u"a\rb\nc\r\nd\r\r\n\n\re\r"_s;
    QTest::newRow("UTF-8, CRLF from every kind")
        << breaks << E::Utf8 << L::CrLf << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n\r\n\r\ne\r\n") << 0u << qint64(0);
    QTest::newRow("UTF-8, LF from every kind")
        << breaks << E::Utf8 << L::Lf << QByteArray("a\nb\nc\nd\n\n\n\ne\n") << 0u << qint64(0);
    QTest::newRow("UTF-8 with a mark, kept: as it is")
        << u"中\r\n𠮷\r"_s << E::Utf8Bom << L::Keep << u"中\r\n𠮷\r"_s.toUtf8() << 0u << qint64(0);
    QTest::newRow("GB18030, LF") << u"第一\r\n二\r"_s << E::Gb18030 << L::Lf
                                 << QByteArray("\xB5\xDA\xD2\xBB\n\xB6\xFE\n") << 0u << qint64(0);
    QTest::newRow("Big5, CRLF") << u"中文\n繁體"_s << E::Big5 << L::CrLf
                                << QByteArray("\xA4\xA4\xA4\xE5\r\n" + encodeText("Big5", u"繁體"_s)) << 0u
                                << qint64(0);
    QTest::newRow("Big5 refuses, lines kept")
        << u"中\r文\r\n\n𠮷"_s << E::Big5 << L::Keep << QByteArray() << 0x20BB7u << qint64(4);
    QTest::newRow("Big5 refuses, lines made LF")
        << u"a\n\rb\r\nか"_s << E::Big5 << L::Lf << QByteArray() << 0x304Bu << qint64(4);
}

void TestOutputEncoder::piecesOfAnySize_sameResult()
{
    QFETCH(QString, text);
    QFETCH(OutputEncoding, encoding);
    QFETCH(OutputLineBreaks, lineBreaks);
    QFETCH(QByteArray, expected);
    QFETCH(uint, character);
    QFETCH(qint64, line);
    const QByteArray utf8 = text.toUtf8();
    // A Chinese character here takes three or four bytes, so sizes 1 and 2 cut inside characters,
    // and size 1 also parts CR from LF. The last size feeds the text whole.
    for (const qsizetype size : { qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), utf8.size() }) {
        OutputEncoder encoder(encoding, lineBreaks);
        QVERIFY(encoder.isValid());
        encoder.startInput();
        QByteArray out;
        bool ok = true;
        // A refusal ends the feeding, so the encoder is asked about the first one. The last piece
        // is shortened because sliced() must stay inside the text.
        for (qsizetype at = 0; ok && at < utf8.size(); at += size)
            ok = encoder.feed(QByteArrayView(utf8).sliced(at, std::min(size, utf8.size() - at)), out);
        ok = ok && encoder.finishInput(out);
        const QByteArray piece = "pieces of " + QByteArray::number(size);
        QVERIFY2(ok == !expected.isEmpty(), piece.constData());
        if (ok) {
            QVERIFY2(out == expected, piece.constData());
            // The test looks at the source text: a final break may change its kind but is still a
            // break in the output.
            QCOMPARE(encoder.endsWithLineBreak(), text.endsWith(u'\r') || text.endsWith(u'\n'));
        } else {
            QVERIFY2(encoder.unencodable() == character, piece.constData());
            QVERIFY2(encoder.unencodableLine() == line, piece.constData());
        }
    }
}

QTEST_GUILESS_MAIN(TestOutputEncoder)
#include "tst_outputencoder.moc"
