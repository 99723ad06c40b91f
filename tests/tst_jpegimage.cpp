#include "JpegImage.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TestJpegImage : public QObject
{
    Q_OBJECT

private slots:
    void decode_banner();
    void decode_damaged_data();
    void decode_damaged();

private:
    static QByteArray banner();
};

QByteArray TestJpegImage::banner()
{
    QFile f(QStringLiteral(TXTMERGE_SOURCE_DIR "/app/resources/banner.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestJpegImage::decode_banner()
{
    const QImage image = decodeJpeg(banner());
    QCOMPARE(image.size(), QSize(150, 70));
    // Not a blank or grey fill: the picture has real content.
    QVERIFY(image.pixel(75, 35) != image.pixel(2, 2) || image.pixel(20, 35) != image.pixel(130, 35));
}

void TestJpegImage::decode_damaged_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = banner();
    QVERIFY(good.size() > 1000);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a jpeg") << QByteArray("GIF89a this is no jpeg at all");
    QTest::newRow("header only") << good.left(200);
    QTest::newRow("truncated scan") << good.left(good.size() / 2);
    QByteArray badMarker = good;
    badMarker[2] = '\x00';
    QTest::newRow("broken marker") << badMarker;
    // The frame header claims 65,000 × 65,000 pixels: refused before anything is allocated for it.
    QByteArray huge = good;
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    QVERIFY(frame > 0);
    huge.replace(frame + 5, 4, QByteArray("\xFD\xE8\xFD\xE8", 4));
    QTest::newRow("huge dimensions") << huge;
}

void TestJpegImage::decode_damaged()
{
    QFETCH(QByteArray, data);
    // Must return, not end the process; and show nothing rather than a half picture.
    QVERIFY(decodeJpeg(data).isNull());
}

QTEST_GUILESS_MAIN(TestJpegImage)
#include "tst_jpegimage.moc"
