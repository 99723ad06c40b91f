/*
 * Checks how FileIo opens, measures and reads input files, which paths it refuses and what the
 * error then says, and how an output file replaces its target. An OutputFile goes through resolve,
 * create, write, finishSync and commit in that order, and the tests look at the folder between
 * these steps. Each test that touches files works in a temporary folder of its own, so rows do not
 * affect one another. Rows and checks that depend on the system are chosen at compile time.
 */
#include "FileFixtures.h"
#include "FileIo.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#ifdef Q_OS_UNIX
#  include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using FileIo::FileKind;

// Lets QVariant hold a FileKind, which is how table columns reach QFETCH. The macro belongs at
// global scope, ahead of the first use.
Q_DECLARE_METATYPE(FileIo::FileKind)

class TestFileProbe : public QObject
{
    Q_OBJECT

private slots:
    void openForReading_data();
    void openForReading();
    void readAt_readsWhereAsked();
    void missingRoot_endsAtOnceAndIsNamed_data();
    void missingRoot_endsAtOnceAndIsNamed();
    void readOnlyOutput_refusedBeforeWriting();
    void heldByAnotherProgram_saysInUse_data();
    void heldByAnotherProgram_saysInUse();
    void staleTemporaryFile_removedOnlyWhenOurs_data();
    void staleTemporaryFile_removedOnlyWhenOurs();
    void temporaryFileOfRunningMerge_kept();
};

namespace {

// The name of the one hidden temporary file in dir, if there is exactly one.
QString onlyTemporaryFile(const QString &dir)
{
    // The names start with a dot, so without QDir::Hidden they would not be listed on Unix. Two
    // matches give an empty string just as none does, so callers cannot tell these apart.
    const QStringList found = QDir(dir).entryList({u"*.合并中-*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    return found.size() == 1 ? found.first() : QString();
}

} // namespace

void TestFileProbe::openForReading_data()
{
    QTest::addColumn<QString>("kind");
    // The file's size in bytes; -1 means that open must fail.
    QTest::addColumn<qint64>("expected");
    // What the error names where the file is no plain one; Regular: none.
    QTest::addColumn<FileKind>("refusedKind");

    QTest::newRow("empty file") << u"empty"_s << qint64(0) << FileKind::Regular;
    QTest::newRow("small file") << u"small"_s << qint64(5) << FileKind::Regular;
    // Cut to 32 bits, a length of 5 GiB would come out as 1 GiB.
    QTest::newRow("sparse 5 GiB file, full 64-bit length")
        << u"sparse"_s << FileFixture::SparseSize << FileKind::Regular;
    QTest::newRow("chinese name") << u"chinese"_s << qint64(6) << FileKind::Regular;
    QTest::newRow("GBK text past the detected prefix") << u"gbk"_s << FileFixture::GbkSize << FileKind::Regular;
    QTest::newRow("missing") << u"missing"_s << qint64(-1) << FileKind::Regular;
    QTest::newRow("folder") << u"folder"_s << qint64(-1) << FileKind::Folder;
    QTest::newRow("device") << u"device"_s << qint64(-1) << FileKind::Device;
    // A plain blocking open of a fifo waits until some program opens it for writing; here none
    // does, so the open must return by itself.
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
    // Declared after dir and so destroyed before it: whatever the fixture still holds is dealt
    // with before the folder is removed.
    FileFixture fixture;
    QVERIFY(fixture.make(dir.path(), kind));

    FileIo::InputFile file;
    FileIo::FileError error;
    const bool opened = file.open(fixture.path, &error);
    // An empty file has the expected size 0 and still counts as opened; only -1 stands for a
    // refusal.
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
    // kindOf gets an error object of its own, so nothing left over from open can make these checks
    // pass.
    const FileKind seen = FileIo::kindOf(fixture.path, &size, &examined);
    QCOMPARE(examined.kind, refusedKind);
    QCOMPARE(examined.unusableName, error.unusableName);
    // A missing file and an unusable name both return Missing, while the kind in the error stays
    // Regular. For the others the returned kind and the one in the error agree.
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
    // Offsets count from the start of the file. This read ends exactly at the last of the ten
    // bytes, and the next one goes back to 2, so an earlier read must not shift a later one.
    QCOMPARE(file.readAt(6, data, 4), qint64(4));
    QCOMPARE(QByteArray(data, 4), QByteArray("6789"));
    QCOMPARE(file.readAt(2, data, 3), qint64(3));
    QCOMPARE(QByteArray(data, 3), QByteArray("234"));
    // Offset 10 is the file's size: reading there gives 0 bytes, not an error.
    QCOMPARE(file.readAt(10, data, 4), qint64(0));
}

// Every walk up a path ends, whatever its root; a drive or a share that is not
// there is named as such, for an input and for an output alike.
void TestFileProbe::missingRoot_endsAtOnceAndIsNamed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root"); // the missing root the error names; empty: none
#ifdef Q_OS_WIN
    // The rows append to q directly, so it has to be a letter and a colon without a backslash, as
    // in "Q:".
    const QString q = missingDrive();
    QVERIFY(!q.isEmpty());
    const QString share = u"\\\\txtmerge-nosuchhost\\share"_s;
    QTest::newRow("drive") << q + u"\\out.txt"_s << q;
    QTest::newRow("drive, forward slashes, folders") << q + u"/a/b/out.txt"_s << q;
    // Without a separator after the colon, Windows takes the path from the current folder of that
    // drive.
    QTest::newRow("drive-relative") << q + u"out.txt"_s << q;
    QTest::newRow("lower-case letter") << q.toLower() + u"out.txt"_s << q;
    QTest::newRow("long-path form") << u"\\\\?\\"_s + q + u"\\a\\out.txt"_s << q;
    QTest::newRow("device form") << u"\\\\.\\"_s + q + u"\\out.txt"_s << q;
    QTest::newRow("network share") << share + u"\\a\\out.txt"_s << share;
    // The long-path form spells a share with UNC in place of the two leading backslashes; the
    // error must name it in the usual form, \\txtmerge-nosuchhost\share.
    QTest::newRow("network share, long-path form") << u"\\\\?\\UNC\\txtmerge-nosuchhost\\share\\out.txt"_s << share;
    // No drive or share to name: the path's own error.
    QTest::newRow("device namespace") << u"\\\\.\\txtmerge-nosuchdevice\\out.txt"_s << QString();
    QTest::newRow("volume name") << u"\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\out.txt"_s << QString();
    QTest::newRow("existing drive, missing folders") << u"missing/a/b/out.txt"_s << QString();
#endif
}

// Sends the same path through kindOf, InputFile and OutputFile, each with a fresh error, and
// expects the same root from all three.
void TestFileProbe::missingRoot_endsAtOnceAndIsNamed()
{
#ifndef Q_OS_WIN
    QSKIP("drives and network shares are Windows'");
#else
    QFETCH(QString, path);
    QFETCH(QString, root);
    QTemporaryDir dir;
    // Only a relative row gets here, having neither a leading backslash nor a colon in second
    // place; it is put under the temporary folder, whose drive exists.
    if (!path.startsWith(u'\\') && path.at(1) != u':')
        path = dir.filePath(path);

    qint64 size = -1;
    FileIo::FileError examined;
    QCOMPARE(FileIo::kindOf(path, &size, &examined), FileKind::Missing);
    QCOMPARE(examined.missingRoot, root);

    FileIo::InputFile in;
    FileIo::FileError opened;
    QVERIFY(!in.open(path, &opened));
    QCOMPARE(opened.missingRoot, root);

    FileIo::OutputFile out;
    FileIo::FileError written;
    // Either step may be the one that fails, and create is not called after a failed resolve, so
    // written holds the error of the step that failed.
    QVERIFY(!(out.resolve(path, &written) && out.create(&written)));
    QCOMPARE(written.missingRoot, root);
    if (!root.isEmpty()) {
        QCOMPARE(written.errnoCode(), ENOENT);
        QCOMPARE(written.operation, FileIo::FileError::Operation::Resolve); // before any file is made
    }
#endif
}

// A file its owner marked read-only is not replaced; it stays as it was.
void TestFileProbe::readOnlyOutput_refusedBeforeWriting()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"只读.txt"_s);
    QVERIFY(writeFile(path, "kept"));
    QVERIFY(setReadOnly(path, true));
    // A failed QVERIFY or QCOMPARE returns from the function at once. The guard makes the file
    // writable again on every way out, and before dir, declared earlier, removes the folder.
    const auto writable = qScopeGuard([path] { setReadOnly(path, false); });

    FileIo::OutputFile out;
    FileIo::FileError error;
    QVERIFY(!out.resolve(path, &error));
    QVERIFY(error.readOnly);
    QCOMPARE(error.path, path);
    QCOMPARE(error.operation, FileIo::FileError::Operation::Resolve);
    // The refusal must not have cleared the mark on its way.
    QVERIFY(isReadOnly(path));

    // Writable again, it is replaced as any other.
    QVERIFY(setReadOnly(path, false));
    FileIo::OutputFile again;
    QVERIFY(again.resolve(path, &error));
}

void TestFileProbe::heldByAnotherProgram_saysInUse_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("asOutput");
    QTest::newRow("input shared with no one") << u"share-none"_s << false;
    // A lock on the bytes may let the open succeed and show only when reading, unlike a file
    // shared with no one.
    QTest::newRow("input locked") << u"lock"_s << false;
    QTest::newRow("output shared with no one") << u"share-none"_s << true;
    QTest::newRow("output kept from deletion") << u"no-delete"_s << true;
}

// Another program holds the file: the error says it is in use (EBUSY), not
// that access is denied.
void TestFileProbe::heldByAnotherProgram_saysInUse()
{
#ifndef Q_OS_WIN
    QSKIP("POSIX has no mandatory file locks or sharing modes");
#else
    QFETCH(QString, mode);
    QFETCH(bool, asOutput);
    if (mode == u"lock" && runningUnderWine())
        QSKIP(
            "Wine keeps byte-range locks from other programs' reads only where they lock too (Windows: a read fails)");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"用.txt"_s);
    QVERIFY(writeFile(path, QByteArray(5000, 'x')));
    // Declared after dir, so the holder is destroyed before the folder is removed.
    const FileHolder holder(mode, path);
    QVERIFY(holder.isHolding());

    FileIo::FileError error;
    if (asOutput) {
        FileIo::OutputFile out;
        QVERIFY(!out.resolve(path, &error));
    } else {
        FileIo::InputFile in;
        char data[100];
        // Passes if the open fails or, where it succeeds, if the first read does; both put their
        // reason into the same error.
        QVERIFY(!in.open(path, &error) || in.read(data, sizeof data, &error) < 0);
    }
    QCOMPARE(error.errnoCode(), EBUSY);
    QCOMPARE(error.path, path);
#endif
}

// Only a name of the full form is removed: a dot, the target's name, which may be cut down to
// nothing, then ".合并中-" and six lower-case letters or digits. Each row marked false breaks one
// part of that, or has the right name on something other than a plain file of this user.
void TestFileProbe::staleTemporaryFile_removedOnlyWhenOurs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");

    QTest::newRow("ours, this target's") << u".out.txt.合并中-k3x9qa"_s << u"file"_s << true;
    QTest::newRow("ours, another target's") << u".第1章.txt.合并中-0abc12"_s << u"file"_s << true;
    QTest::newRow("ours, its target's name cut short") << u"..合并中-k3x9qa"_s << u"file"_s << true;
    QTest::newRow("capital letters") << u".out.txt.合并中-K3X9QA"_s << u"file"_s << false;
    QTest::newRow("five letters") << u".out.txt.合并中-k3x9q"_s << u"file"_s << false;
    QTest::newRow("seven letters") << u".out.txt.合并中-k3x9qab"_s << u"file"_s << false;
    QTest::newRow("not hidden") << u"out.txt.合并中-k3x9qa"_s << u"file"_s << false;
    QTest::newRow("another word") << u".out.txt.合并-k3x9qa"_s << u"file"_s << false;
    QTest::newRow("only letters, as no other name fits") << u".k3x9qa"_s << u"file"_s << false;
    QTest::newRow("a folder") << u".out.txt.合并中-k3x9qa"_s << u"folder"_s << false;
#ifdef Q_OS_UNIX
    QTest::newRow("a link") << u".out.txt.合并中-k3x9qa"_s << u"link"_s << false;
    // Giving a file to another user takes root's rights, so the row exists only when the test runs
    // as root.
    if (::geteuid() == 0)
        QTest::newRow("another user's") << u".out.txt.合并中-k3x9qa"_s << u"stranger"_s << false;
#endif
}

void TestFileProbe::staleTemporaryFile_removedOnlyWhenOurs()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString left = dir.filePath(name);
    // A neighbour that must survive in all rows; in the link row it is also what the link points
    // to.
    QVERIFY(writeFile(dir.filePath(u"other.txt"_s), "other"));
    if (kind == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(name));
    else if (kind == u"link")
        QVERIFY(QFile::link(dir.filePath(u"other.txt"_s), left));
    else
        QVERIFY(writeFile(left, "left by a killed merge"));
#ifdef Q_OS_UNIX
    if (kind == u"stranger")
        QVERIFY(::chown(QFile::encodeName(left).constData(), 12345, 12345) == 0);
#endif

    FileIo::OutputFile out;
    FileIo::FileError error;
    QVERIFY(out.resolve(dir.filePath(u"out.txt"_s), &error));
    // The leftover is judged after create and before anything is written, so the cleanup has to be
    // done by then.
    QVERIFY(out.create(&error));
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // asked about as well.
    QCOMPARE(QFileInfo::exists(left) || QFileInfo(left).isSymLink(), !removed);
    QCOMPARE(readFile(dir.filePath(u"other.txt"_s)), QByteArray("other"));
    // The merge must also finish normally with a lookalike left beside it.
    QVERIFY(out.write("new", 3, &error));
    QVERIFY(out.finishSync(&error));
    QVERIFY(out.commit(&error));
    QCOMPARE(readFile(dir.filePath(u"out.txt"_s)), QByteArray("new"));
}

// Two outputs are open in one folder. The temporary file of the first has a name of the kind that
// is cleaned up, yet creating the second must leave it alone while the first is unfinished.
void TestFileProbe::temporaryFileOfRunningMerge_kept()
{
    QTemporaryDir dir;
    FileIo::FileError error;
    FileIo::OutputFile running;
    QVERIFY(running.resolve(dir.filePath(u"first.txt"_s), &error));
    QVERIFY(running.create(&error));
    QVERIFY(running.write("first", 5, &error));
    // Taken while running is the only output, since the helper gives a name only when there is
    // exactly one.
    const QString held = onlyTemporaryFile(dir.path());
    QVERIFY(!held.isEmpty());

    {
        // The block ends the life of next before the folder is looked at again.
        FileIo::OutputFile next;
        QVERIFY(next.resolve(dir.filePath(u"second.txt"_s), &error));
        QVERIFY(next.create(&error));
        QVERIFY(QFileInfo::exists(dir.filePath(held)));
        QVERIFY(next.finishSync(&error));
        QVERIFY(next.commit(&error));
    }
    // Had next left a temporary file behind, there would be two and the helper would return an
    // empty string; so this checks both that the first is kept and that the second is gone.
    QCOMPARE(onlyTemporaryFile(dir.path()), held);
    QVERIFY(running.finishSync(&error));
    QVERIFY(running.commit(&error));
    QCOMPARE(readFile(dir.filePath(u"first.txt"_s)), QByteArray("first"));
    // After the last commit no temporary file remains.
    QCOMPARE(onlyTemporaryFile(dir.path()), QString());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFileProbe)
#include "tst_fileprobe.moc"
