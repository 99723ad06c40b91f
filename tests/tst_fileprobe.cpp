#include "FileFixtures.h"
#include "FileIo.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;
using FileIo::FileKind;

Q_DECLARE_METATYPE(FileIo::FileKind)

class TestFileProbe : public QObject
{
    Q_OBJECT

private slots:
    void openForReading_data();
    void openForReading();
    void readAt_readsWhereAsked();
};

void TestFileProbe::openForReading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("expected");
    // What the error names where the file is no plain one; Regular: none.
    QTest::addColumn<FileKind>("refusedKind");

    QTest::newRow("empty file") << u"empty"_s << qint64(0) << FileKind::Regular;
    QTest::newRow("small file") << u"small"_s << qint64(5) << FileKind::Regular;
    QTest::newRow("sparse 5 GiB file, full 64-bit length")
        << u"sparse"_s << FileFixture::SparseSize << FileKind::Regular;
    QTest::newRow("chinese name") << u"chinese"_s << qint64(6) << FileKind::Regular;
    QTest::newRow("GBK text past the detected prefix") << u"gbk"_s << FileFixture::GbkSize << FileKind::Regular;
    QTest::newRow("missing") << u"missing"_s << qint64(-1) << FileKind::Regular;
    QTest::newRow("folder") << u"folder"_s << qint64(-1) << FileKind::Folder;
    QTest::newRow("device") << u"device"_s << qint64(-1) << FileKind::Device;
    QTest::newRow("fifo, no hang") << u"fifo"_s << qint64(-1) << FileKind::Fifo;
    // Another program writing to a file (a log, a download) must not hide its size.
    QTest::newRow("held open for writing") << u"held"_s << qint64(7) << FileKind::Regular;
    QTest::newRow("path longer than 260 characters") << u"long"_s << qint64(4) << FileKind::Regular;
#ifdef Q_OS_UNIX
    // Cannot be opened at all: the error still says what it is.
    QTest::newRow("socket") << u"socket"_s << qint64(-1) << FileKind::Socket;
    QTest::newRow("name not valid UTF-8") << u"garbled"_s << qint64(-1) << FileKind::Regular;
#endif
}

void TestFileProbe::openForReading()
{
    QFETCH(QString, kind);
    QFETCH(qint64, expected);
    QFETCH(FileKind, refusedKind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileFixture fixture;
    QVERIFY(fixture.make(dir.path(), kind));

    FileIo::InputFile file;
    FileIo::FileError error;
    const bool opened = file.open(fixture.path, &error);
    QCOMPARE(opened, expected >= 0);
    if (opened) {
        QCOMPARE(file.size(), expected);
        return;
    }
    QCOMPARE(error.kind, refusedKind);
    QCOMPARE(error.unusableName, kind == u"garbled");
    QCOMPARE(error.path, fixture.path);
    if (kind == u"missing") {
        QCOMPARE(error.errnoCode(), ENOENT);
        QCOMPARE(error.operation, FileIo::FileError::Operation::Open);
        QVERIFY(!error.systemText.isEmpty());
    }

#ifdef Q_OS_UNIX
    // Looking without opening tells the same; the device's special name on
    // Windows is known only to an open.
    qint64 size = -1;
    FileIo::FileError examined;
    const FileKind seen = FileIo::kindOf(fixture.path, &size, &examined);
    QCOMPARE(examined.kind, refusedKind);
    QCOMPARE(examined.unusableName, error.unusableName);
    QCOMPARE(seen, kind == u"missing" || kind == u"garbled" ? FileKind::Missing : refusedKind);
#endif
}

// The facts reader looks at a file's start and end through one open.
void TestFileProbe::readAt_readsWhereAsked()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"digits.txt"_s);
    QVERIFY(writeFile(path, "0123456789"));
    FileIo::InputFile file;
    FileIo::FileError error;
    QVERIFY(file.open(path, &error));
    char data[4] = {};
    QCOMPARE(file.readAt(6, data, 4), qint64(4));
    QCOMPARE(QByteArray(data, 4), QByteArray("6789"));
    QCOMPARE(file.readAt(2, data, 3), qint64(3));
    QCOMPARE(QByteArray(data, 3), QByteArray("234"));
    QCOMPARE(file.readAt(10, data, 4), qint64(0));
}

QTEST_GUILESS_MAIN(TestFileProbe)
#include "tst_fileprobe.moc"
