/*
 * Checks how file sizes are turned into text and what is found out about a file by opening it
 * once. FileFixture makes a file, folder or other object of a named kind, and the tests compare
 * readFileFacts() with detection by path, and the size text by path with the one a FileEntry
 * shows. A size of -1 stands for something that cannot be measured, and its text then tells the
 * reason.
 */
#include "FileEntry.h"
#include "FileFacts.h"
#include "FileFixtures.h"
#include "SizeFormat.h"
#include "TextEncoding.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The slot names formatByteCount and readFileFacts hide the free functions inside this class,
// which is why the tests call those with "::".
class TestFileFacts : public QObject
{
    Q_OBJECT

private slots:
    void formatByteCount_data();
    void formatByteCount();
    void readFileFacts_data();
    void readFileFacts();
    void fileSizeText_unmeasurableSaysWhy_data();
    void fileSizeText_unmeasurableSaysWhy();
};

// The locale decides separators and the decimal mark; the units and the rounding are the same in
// each row.
void TestFileFacts::formatByteCount_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    // Up to 1 MiB the size is in whole KB, halves rounded up: 1535 / 1024 is 1.499 and gives 1,
    // 1536 gives 2. A file that is not empty shows at least 1 KB. Above that come MB with two
    // decimals: 123456789 / 1048576 gives 117.74.
    const struct
    {
        const char *tag;
        qint64 bytes;
        const char16_t *text;
    } english[] = {
        { "0", 0, u"0 KB" },
        { "1", 1, u"1 KB" },
        { "1023", 1023, u"1 KB" },
        { "1024", 1024, u"1 KB" },
        { "1535", 1535, u"1 KB" },
        { "1536 half rounds up", 1536, u"2 KB" },
        { "1537", 1537, u"2 KB" },
        { "1 MiB - 1", 1048575, u"1,024 KB" },
        { "1 MiB exactly stays in KB", 1048576, u"1,024 KB" },
        { "1 MiB + 1", 1048577, u"1.00 MB" },
        { "1.5 MiB", 1572864, u"1.50 MB" },
        { "123456789", 123456789, u"117.74 MB" },
        { "2 GiB, no groups in MB", 2147483648LL, u"2048.00 MB" },
        { "5 GiB, beyond 32 bits", 5LL << 30, u"5120.00 MB" },
    };
    for (const auto &row : english)
        QTest::newRow(qPrintable(u"en_US "_s + QLatin1StringView(row.tag)))
            << u"en_US"_s << row.bytes << QString::fromUtf16(row.text);

    // KB are grouped by the locale, while MB are not, however many digits they have.
    QTest::newRow("de_DE groups with dot") << u"de_DE"_s << qint64(1048575) << u"1.024 KB"_s;
    QTest::newRow("de_DE decimal comma") << u"de_DE"_s << qint64(123456789) << u"117,74 MB"_s;
    QTest::newRow("de_DE no groups in MB") << u"de_DE"_s << qint64(2147483648LL) << u"2048,00 MB"_s;
    QTest::newRow("zh_CN") << u"zh_CN"_s << qint64(1048575) << u"1,024 KB"_s;
    QTest::newRow("C locale groups") << u"C"_s << qint64(1048575) << u"1,024 KB"_s;
    QTest::newRow("C locale decimals") << u"C"_s << qint64(1572864) << u"1.50 MB"_s;
}

void TestFileFacts::formatByteCount()
{
    QFETCH(QString, localeName);
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(::formatByteCount(bytes, QLocale(localeName)), expected);
}

void TestFileFacts::readFileFacts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty file") << u"empty"_s << qint64(0);
    QTest::newRow("small file") << u"small"_s << qint64(5);
    // Its length does not fit in 32 bits, so a size cut to that width would show here.
    QTest::newRow("sparse 5 GiB file, full 64-bit length") << u"sparse"_s << FileFixture::SparseSize;
    QTest::newRow("chinese name") << u"chinese"_s << qint64(6);
    QTest::newRow("GBK text past the detected prefix") << u"gbk"_s << FileFixture::GbkSize;
    QTest::newRow("missing") << u"missing"_s << qint64(-1);
    QTest::newRow("folder") << u"folder"_s << qint64(-1);
    QTest::newRow("device") << u"device"_s << qint64(-1);
    // Opening a FIFO for reading normally waits for a writer, so the reader has to recognise it
    // without getting stuck.
    QTest::newRow("fifo, no hang") << u"fifo"_s << qint64(-1);
    // Another program writing to a file (a log, a download) must not hide its size.
    QTest::newRow("held open for writing") << u"held"_s << qint64(7);
    QTest::newRow("path longer than 260 characters") << u"long"_s << qint64(4);
}

void TestFileFacts::readFileFacts()
{
    QFETCH(QString, kind);
    QFETCH(qint64, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after the folder, so it is destroyed before the folder is removed.
    FileFixture fixture;
    QVERIFY(fixture.make(dir.path(), kind));
    const QString &path = fixture.path;

    // Measured and detected from one open: the same as detecting by path.
    const FileFacts facts = ::readFileFacts(path);
    const TextProperties &text = facts.text;
    QCOMPARE(facts.size, expected);
    const TextProperties byPath = detectTextProperties(path);
    // Readable and measurable go together; an empty file has size 0 and is still readable.
    QCOMPARE(text.readable, expected >= 0);
    QCOMPARE(text.readable, byPath.readable);
    QCOMPARE(int(text.encoding), int(byPath.encoding));
    QCOMPARE(int(text.lineBreaks), int(byPath.lineBreaks));
    QCOMPARE(int(text.commonLineBreak), int(byPath.commonLineBreak));
    QCOMPARE(text.endsWithLineBreak, byPath.endsWithLineBreak);
    // Agreement of both ways would not notice a mistake they share, so this kind is also checked
    // against the fixed text.
    if (kind == u"gbk") {
        QCOMPARE(TextPropertiesToolTip(text), u"编码：GB18030/GBK\n换行符：CRLF（Windows）\n结尾有换行"_s);
    }
}

void TestFileFacts::fileSizeText_unmeasurableSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << u"missing"_s << unmeasurableSizeText();
    QTest::newRow("folder") << u"folder"_s << u"文件夹，不能合并"_s;
    QTest::newRow("device") << u"device"_s << u"设备，不能合并"_s;
    QTest::newRow("FIFO") << u"fifo"_s << u"管道，不能合并"_s;
    QTest::newRow("socket") << u"socket"_s << u"套接字，不能合并"_s;
    // GBK bytes reach Qt as U+FFFD; another file may bear that spelling.
    QTest::newRow("name not valid UTF-8") << u"garbled"_s << u"文件名乱码，不能合并"_s;
}

void TestFileFacts::fileSizeText_unmeasurableSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
#ifndef Q_OS_UNIX
    // Skipped before the fixture is asked to make something the system does not have.
    if (kind == u"fifo" || kind == u"socket" || kind == u"garbled")
        QSKIP("FIFOs and sockets in folders, and names in the locale's bytes, are POSIX things");
#endif
    QTemporaryDir dir;
    FileFixture fixture;
    QVERIFY(fixture.make(dir.path(), kind));
    const QString &path = fixture.path;
    QCOMPARE(fileSizeText(path), text);
    // As a row shows it, from the facts its reader finds.
    FileEntry entry = FileEntry::fromPath(path);
    // The second way to the same text: the entry gets it from its facts, without fileSizeText().
    entry.setFacts(::readFileFacts(path));
    QCOMPARE(entry.sizeText(), text);
    // The reason must not look like a size.
    QVERIFY(!text.contains(u"KB"_s));
}

QTEST_GUILESS_MAIN(TestFileFacts)
#include "tst_filefacts.moc"
