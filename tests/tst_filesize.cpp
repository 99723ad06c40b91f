#include "FileEntry.h"
#include "FileSize.h"
#include "PathRules.h"
#include "TestSupport.h"
#include "TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstring>

#ifdef Q_OS_UNIX
#  include <sys/socket.h>
#  include <sys/stat.h>
#  include <sys/un.h>
#  include <unistd.h>
#endif

using namespace Qt::StringLiterals;

class TestFileSize : public QObject
{
    Q_OBJECT

private slots:
    void formatByteCount_data();
    void formatByteCount();
    void queryFileSize_data();
    void queryFileSize();
    void formatFileSize_unmeasurableSaysWhy_data();
    void formatFileSize_unmeasurableSaysWhy();
    void fileNamePart_data();
    void fileNamePart();
    void droppedTextFiles_takesOnlyLocalTxt();
#ifdef Q_OS_WIN
    void droppedTextFiles_takesUncPaths();
#endif
};

void TestFileSize::formatByteCount_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    const struct { const char *tag; qint64 bytes; const char16_t *text; } english[] = {
        {"0", 0, u"0 KB"},
        {"1", 1, u"1 KB"},
        {"1023", 1023, u"1 KB"},
        {"1024", 1024, u"1 KB"},
        {"1535", 1535, u"1 KB"},
        {"1536 half rounds up", 1536, u"2 KB"},
        {"1537", 1537, u"2 KB"},
        {"1 MiB - 1", 1048575, u"1,024 KB"},
        {"1 MiB exactly stays in KB", 1048576, u"1,024 KB"},
        {"1 MiB + 1", 1048577, u"1.00 MB"},
        {"1.5 MiB", 1572864, u"1.50 MB"},
        {"123456789", 123456789, u"117.74 MB"},
        {"2 GiB, no groups in MB", 2147483648LL, u"2048.00 MB"},
        {"5 GiB, beyond 32 bits", 5LL << 30, u"5120.00 MB"},
    };
    for (const auto &row : english)
        QTest::newRow(qPrintable(u"en_US "_s + QLatin1StringView(row.tag))) << u"en_US"_s << row.bytes << QString::fromUtf16(row.text);

    QTest::newRow("de_DE groups with dot") << u"de_DE"_s << qint64(1048575) << u"1.024 KB"_s;
    QTest::newRow("de_DE decimal comma") << u"de_DE"_s << qint64(123456789) << u"117,74 MB"_s;
    QTest::newRow("de_DE no groups in MB") << u"de_DE"_s << qint64(2147483648LL) << u"2048,00 MB"_s;
    QTest::newRow("zh_CN") << u"zh_CN"_s << qint64(1048575) << u"1,024 KB"_s;
    QTest::newRow("C locale groups") << u"C"_s << qint64(1048575) << u"1,024 KB"_s;
    QTest::newRow("C locale decimals") << u"C"_s << qint64(1572864) << u"1.50 MB"_s;
}

void TestFileSize::formatByteCount()
{
    QFETCH(QString, localeName);
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(FormatByteCount(bytes, QLocale(localeName)), expected);
}

void TestFileSize::queryFileSize_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty file") << u"empty"_s << qint64(0);
    QTest::newRow("small file") << u"small"_s << qint64(5);
    QTest::newRow("sparse 5 GiB file, full 64-bit length") << u"sparse"_s << (qint64(5) << 30);
    QTest::newRow("chinese name") << u"chinese"_s << qint64(6);
    // 11 bytes a line: longer than what detection reads from the start.
    QTest::newRow("GBK text past the detected prefix") << u"gbk"_s << qint64(100000 * 11 + 3);
    QTest::newRow("missing") << u"missing"_s << qint64(-1);
    QTest::newRow("folder") << u"folder"_s << qint64(-1);
    QTest::newRow("device") << u"device"_s << qint64(-1);
    QTest::newRow("fifo, no hang") << u"fifo"_s << qint64(-1);
    // Another program writing to a file (a log, a download) must not hide its size.
    QTest::newRow("held open for writing") << u"held"_s << qint64(7);
    QTest::newRow("path longer than 260 characters") << u"long"_s << qint64(4);
}

void TestFileSize::queryFileSize()
{
    QFETCH(QString, kind);
    QFETCH(qint64, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(kind + u".txt"_s);
    QFile f(path);
    QFile holder(path);
    if (kind == u"empty") {
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == u"small") {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345");
    } else if (kind == u"sparse") {
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(expected));
    } else if (kind == u"chinese") {
        path = dir.filePath(u"第一章 文本.txt"_s);
        QFile cf(path);
        QVERIFY(cf.open(QIODevice::WriteOnly));
        cf.write("\xe4\xb8\xad\xe6\x96\x87");
    } else if (kind == u"gbk") {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xD6\xD0\xCE\xC4 line\r\n").repeated(100000) + "\xB5\xDA\n");
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(kind + u".txt"_s));
    } else if (kind == u"device") {
        path = deviceName();
    } else if (kind == u"fifo") {
        path = makeNamedPipe(dir.path(), kind + u".txt"_s);
        QVERIFY(!path.isEmpty());
    } else if (kind == u"held") {
        QVERIFY(holder.open(QIODevice::WriteOnly));
        QCOMPARE(holder.write("written"), 7);
        QVERIFY(holder.flush());
    } else if (kind == u"long") {
        QString folder = dir.path();
        while (folder.size() < 300)
            folder += u"/第一层文件夹的名字比较长一些"_s;
        QVERIFY(QDir().mkpath(folder));
        path = QDir::toNativeSeparators(folder + u"/长.txt"_s);
        QVERIFY(path.size() > 300);
        QFile lf(path);
        QVERIFY(lf.open(QIODevice::WriteOnly));
        QCOMPARE(lf.write("long"), 4);
    }
    f.close();
    QCOMPARE(QueryFileSize(path), expected);

    // Measured and detected from one open: the same as detecting by path.
    TextProperties text;
    text.readable = true;
    text.encoding = TextEncoding::Utf16BE;
    QCOMPARE(QueryFileSize(path, &text), expected);
    const TextProperties byPath = detectTextProperties(path);
    QCOMPARE(text.readable, expected >= 0);
    QCOMPARE(text.readable, byPath.readable);
    QCOMPARE(int(text.encoding), int(byPath.encoding));
    QCOMPARE(int(text.lineBreaks), int(byPath.lineBreaks));
    QCOMPARE(int(text.commonLineBreak), int(byPath.commonLineBreak));
    QCOMPARE(text.endsWithLineBreak, byPath.endsWithLineBreak);
    if (kind == u"gbk") {
        QCOMPARE(TextPropertiesToolTip(text), u"编码：GB18030/GBK\n换行符：CRLF（Windows）\n结尾有换行"_s);
    }
}

void TestFileSize::formatFileSize_unmeasurableSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << u"missing"_s << UnmeasurableSizeText();
    QTest::newRow("folder") << u"folder"_s << u"文件夹，不能合并"_s;
    QTest::newRow("device") << u"device"_s << u"设备，不能合并"_s;
    QTest::newRow("FIFO") << u"fifo"_s << u"管道，不能合并"_s;
    QTest::newRow("socket") << u"socket"_s << u"套接字，不能合并"_s;
    // GBK bytes reach Qt as U+FFFD; another file may bear that spelling.
    QTest::newRow("name not valid UTF-8") << u"garbled"_s << u"文件名乱码，不能合并"_s;
}

void TestFileSize::formatFileSize_unmeasurableSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
#ifndef Q_OS_UNIX
    if (kind == u"fifo" || kind == u"socket" || kind == u"garbled")
        QSKIP("FIFOs and sockets in folders, and names in the locale's bytes, are POSIX things");
#endif
    QTemporaryDir dir;
    QString path = dir.filePath(kind + u".txt"_s);
    int sock = -1;
    if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(kind + u".txt"_s));
    } else if (kind == u"device") {
        path = deviceName();
#ifdef Q_OS_UNIX
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"socket") {
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
#endif
    } else if (kind == u"garbled") {
        path = dir.filePath(QFile::decodeName("\xC2\xD2\xC2\xEB.txt"));
        QFile spelled(path);
        QVERIFY(spelled.open(QIODevice::WriteOnly)); // a readable file of that spelling
    }
    QCOMPARE(FormatFileSize(path), text);
    // As a row shows it, from the facts its reader finds.
    FileEntry entry = FileEntry::fromPath(path);
    entry.setFacts(readFileFacts(path));
    QCOMPARE(entry.sizeText(), text);
    QVERIFY(!text.contains(u"KB"_s));
#ifdef Q_OS_UNIX
    if (sock >= 0)
        ::close(sock);
#else
    Q_UNUSED(sock);
#endif
}

void TestFileSize::fileNamePart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("droppable");

    QTest::newRow("plain") << u"/home/u/a.txt"_s << u"a.txt"_s << u".txt"_s << true;
    QTest::newRow("upper case refused") << u"/home/u/b.TXT"_s << u"b.TXT"_s << u".TXT"_s << false;
    QTest::newRow("other extension") << u"/home/u/c.log"_s << u"c.log"_s << u".log"_s << false;
    QTest::newRow("last dot wins") << u"/home/u/notes.txt.bak"_s << u"notes.txt.bak"_s << u".bak"_s << false;
    QTest::newRow("no extension") << u"/home/u/readme"_s << u"readme"_s << QString() << false;
    QTest::newRow("dot in folder only") << u"/home/u.txt/readme"_s << u"readme"_s << QString() << false;
    QTest::newRow("no delimiter") << u"x.txt"_s << u"x.txt"_s << u".txt"_s << true;
    QTest::newRow("chinese names") << u"/文档/第2章.txt"_s << u"第2章.txt"_s << u".txt"_s << true;
#ifdef Q_OS_WIN
    QTest::newRow("backslash") << u"C:\\d\\a.txt"_s << u"a.txt"_s << u".txt"_s << true;
    QTest::newRow("drive only") << u"C:a.txt"_s << u"a.txt"_s << u".txt"_s << true;
    QTest::newRow("drive root") << u"D:\\第1章.txt"_s << u"第1章.txt"_s << u".txt"_s << true;
    QTest::newRow("slash") << u"C:/d/a.txt"_s << u"a.txt"_s << u".txt"_s << true;
    QTest::newRow("mixed delimiters") << u"C:\\d/e\\f.txt"_s << u"f.txt"_s << u".txt"_s << true;
    QTest::newRow("UNC path") << u"\\\\server\\share\\文档\\b.txt"_s << u"b.txt"_s << u".txt"_s << true;
    QTest::newRow("UNC share only") << u"\\\\server\\share.txt"_s << u"share.txt"_s << u".txt"_s << true;
    QTest::newRow("long path prefix") << u"\\\\?\\C:\\d\\c.txt"_s << u"c.txt"_s << u".txt"_s << true;
    QTest::newRow("dot in folder only") << u"C:\\d.txt\\readme"_s << u"readme"_s << QString() << false;
#else
    // Legal in file names here, so not delimiters.
    QTest::newRow("backslash is a name character") << u"/d/a\\b.txt"_s << u"a\\b.txt"_s << u".txt"_s << true;
    QTest::newRow("colon is a name character") << u"/d/c:x.txt"_s << u"c:x.txt"_s << u".txt"_s << true;
#endif
}

void TestFileSize::fileNamePart()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(bool, droppable);
    QCOMPARE(fileNamePart(path), name);
    QCOMPARE(fileExtension(path), extension);
    QCOMPARE(isDroppableTextFile(path), droppable);
}

// A drop's paths in drop order, as the window takes them.
static QStringList droppedTextFiles(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        const QString path = droppedTextFile(url);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void TestFileSize::droppedTextFiles_takesOnlyLocalTxt()
{
    const QString base = QDir::tempPath();
    const QList<QUrl> urls = {
        QUrl::fromLocalFile(base + u"/a.txt"_s),
        QUrl::fromLocalFile(base + u"/b.TXT"_s),
        QUrl::fromLocalFile(base + u"/c.log"_s),
        QUrl(u"https://example.com/remote.txt"_s),
        QUrl(u"file:///tmp/folder.txt/"_s),
        QUrl::fromLocalFile(base + u"/第3章.txt"_s),
    };
    const QStringList expected = {QDir::toNativeSeparators(base + u"/a.txt"_s),
                                  QDir::toNativeSeparators(u"/tmp/folder.txt"_s),
                                  QDir::toNativeSeparators(base + u"/第3章.txt"_s)};
    QCOMPARE(droppedTextFiles(urls), expected);
}

#ifdef Q_OS_WIN
// A file on a network share arrives as file://server/share/...: it is a local
// file to Windows, named by its UNC path.
void TestFileSize::droppedTextFiles_takesUncPaths()
{
    const QList<QUrl> urls = {QUrl(u"file://server/share/a.txt"_s), QUrl(u"file://server/share/b.log"_s),
                              QUrl(u"file:///C:/d/c.txt"_s)};
    QCOMPARE(droppedTextFiles(urls), (QStringList{u"\\\\server\\share\\a.txt"_s, u"C:\\d\\c.txt"_s}));
}
#endif

QTEST_GUILESS_MAIN(TestFileSize)
#include "tst_filesize.moc"
