// What a merge that does not end on its own leaves behind: the program killed
// in the middle, and a merge ended at each call of its output's in turn. The
// target is always the old file or the whole new one, and what a killed merge
// leaves beside it is gone after the next merge into that folder, while the
// temporary file of a merge still running there stays.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The kinds of the output's calls, as the helper numbers them (FileIo::OutputCall).
enum CallKind { Create, Write, SyncRange, SyncData, Rename, SyncFolder };

QString helper()
{
    return QCoreApplication::applicationDirPath() + u"/interruptedmerge"_s;
}

QString program()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" TXTMERGE_PROGRAM_FROM_TESTS);
}

// The temporary files in dir, hidden as they are.
QStringList temporaryFiles(const QString &dir)
{
    return QDir(dir).entryList({u".*.合并中-*"_s}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Chinese text, more than one piece of a converting read.
QByteArray chapterText(int lines)
{
    return u"第一章 风雨归途，他走过了千山万水，终于回到了故乡。\n"_s.toUtf8().repeated(lines);
}

bool endedByKill(const QProcess &process)
{
    // TerminateProcess as the helper calls it, or QProcess::kill() on Windows,
    // still reads as an exit with a code there.
    return process.exitStatus() == QProcess::CrashExit || process.exitCode() == 137;
}

} // namespace

class TestInterruptedMerge : public QObject
{
    Q_OBJECT

private slots:
    void killedProgram_oldOutputKept_nextMergeRemovesWhatItLeft();
    void endedAtEachCall_targetOldOrWholeNew();
};

void TestInterruptedMerge::killedProgram_oldOutputKept_nextMergeRemovesWhatItLeft()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"全本.txt"_s);
    const QByteArray old = "the old output, which must survive\n";
    QVERIFY(writeFile(out, old));
    // Long enough to convert that it is still running when looked at.
    QVERIFY(writeFile(dir.filePath(u"big.txt"_s), chapterText(200000)));
    QVERIFY(writeFile(dir.filePath(u"a.txt"_s), "a\n"));
    QVERIFY(writeFile(dir.filePath(u"b.txt"_s), "b\n"));

    // A merge into the same folder that is running all along.
    QProcess running;
    running.start(helper(), {u"hold"_s, dir.filePath(u"其他.txt"_s), dir.filePath(u"a.txt"_s)});
    QVERIFY2(running.waitForReadyRead(30000), running.readAllStandardError().constData());
    const QByteArray holding = running.readLine().trimmed();
    QVERIFY2(holding.startsWith("holding "), holding.constData());
    const QString held = QFileInfo(QString::fromUtf8(holding.mid(8))).fileName();
    const QByteArray heldBytes = readFile(dir.filePath(held));
    QCOMPARE(temporaryFiles(dir.path()), QStringList {held});

    QProcess killed;
    killed.start(program(), {u"--merge"_s, u"--to-traditional"_s, u"-o"_s, out, dir.filePath(u"big.txt"_s)});
    QVERIFY2(killed.waitForStarted(), qPrintable(killed.errorString()));
    QVERIFY2(QTest::qWaitFor(
                 [&] { return temporaryFiles(dir.path()).size() > 1 || killed.state() != QProcess::Running; }, 60000),
             "the merge neither began nor ended");
    QVERIFY2(killed.state() == QProcess::Running, "the merge ended before it could be killed");
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QVERIFY(endedByKill(killed));
    QCOMPARE(readFile(out), old);
    QCOMPARE(temporaryFiles(dir.path()).size(), 2);

    QProcess next;
    next.start(program(), {u"--merge"_s, u"-o"_s, out, dir.filePath(u"a.txt"_s), dir.filePath(u"b.txt"_s)});
    QVERIFY(next.waitForFinished(60000));
    QVERIFY2(next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0,
             next.readAllStandardError().constData());
    QCOMPARE(readFile(out), QByteArray("a\nb\n"));
    QCOMPARE(temporaryFiles(dir.path()), QStringList {held});
    QCOMPARE(readFile(dir.filePath(held)), heldBytes);

    // The running merge was not disturbed: it finishes as if alone.
    running.closeWriteChannel();
    QVERIFY(running.waitForFinished(60000));
    QCOMPARE(running.exitCode(), 0);
    QCOMPARE(readFile(dir.filePath(u"其他.txt"_s)), QByteArray("a\n"));
    QCOMPARE(temporaryFiles(dir.path()), QStringList());
}

void TestInterruptedMerge::endedAtEachCall_targetOldOrWholeNew()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(u"第1章.txt"_s);
    const QString out = dir.filePath(u"全本.txt"_s);
    const QByteArray old = "the old output\n";
    QVERIFY(writeFile(input, chapterText(130000)));

    // Once to the end, beside it: the calls a whole merge makes, and its result.
    QVERIFY(QDir(dir.path()).mkdir(u"whole"_s));
    QProcess whole;
    whole.start(helper(), {u"count"_s, dir.filePath(u"whole/全本.txt"_s), input});
    QVERIFY(whole.waitForFinished(60000));
    QVERIFY2(whole.exitCode() == 0, whole.readAllStandardError().constData());
    QList<int> kinds;
    for (const QByteArray &line : whole.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            kinds.append(line.trimmed().toInt());
    }
    const QByteArray converted = readFile(dir.filePath(u"whole/全本.txt"_s));
    QVERIFY(converted.size() > 0 && converted != chapterText(130000));
    QVERIFY(kinds.count(Write) > 4);
    const qsizetype rename = kinds.indexOf(Rename);
    QVERIFY(rename > 0);

    // Before each call in turn (so right after the one before), as far as the
    // first writes, then everything from the last write on, and after the end.
    QList<int> stops;
    int writes = 0;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (kinds.at(i) != Write || ++writes <= 4 || i + 1 == kinds.size() || kinds.at(i + 1) != Write)
            stops.append(int(i + 1));
    }
    stops.append(int(kinds.size() + 1));
    for (const int stop : std::as_const(stops)) {
        QVERIFY(writeFile(out, old));
        QProcess ended;
        ended.start(helper(), {u"stop"_s, QString::number(stop), out, input});
        QVERIFY(ended.waitForFinished(60000));
        QVERIFY2(endedByKill(ended), qPrintable(u"not ended at call %1"_s.arg(stop)));
        // Killed before the rename: the old file; after it: the whole new one.
        const QByteArray expected = stop <= rename + 1 ? old : converted;
        QVERIFY2(readFile(out) == expected, qPrintable(u"ended before call %1 of %2"_s.arg(stop).arg(kinds.size())));
        // Its temporary file, if it had one and still had to rename it; what
        // the one before left is gone with this merge's start.
        QCOMPARE(temporaryFiles(dir.path()).size(), stop > 1 && stop <= rename + 1 ? 1 : 0);
    }
}

QTEST_GUILESS_MAIN(TestInterruptedMerge)
#include "tst_interruptedmerge.moc"
