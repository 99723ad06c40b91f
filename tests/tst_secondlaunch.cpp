#include "FileListModel.h"
#include "Handover.h"
#include "HandoverFixture.h"
#include "MainWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>

using namespace Qt::StringLiterals;

// The program started while its window is open, as 发送到 and "Open with"
// start it. The window is this test's own, served as main() serves it; the
// later launches are the real program, started from a folder of files.
class TestSecondLaunch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void filesGoToTheOpenWindow_data();
    void filesGoToTheOpenWindow();
    void folder_givesItsTextFiles();
    void noFiles_bringsTheWindowForward();
    void mergeWithAWindowOpen_mergesItself();
    void firstLaunch_becomesTheWindow();

private:
    void start(QProcess &process, const QStringList &arguments) const;
    // Runs the program to its end, this window serving meanwhile; false when
    // it did not end normally in time (a launch that did not hand over opens
    // a window and does not end).
    bool run(QProcess &process, const QStringList &arguments) const;
    QString path(const QString &name) const { return QDir::toNativeSeparators(m_files->filePath(name)); }
    QUndoStack *undoStack() const { return m_window->findChild<QUndoStack *>(); }
    // Another window of this process takes the focus, as the file manager's would.
    bool focusElsewhere();

    HandoverFixture m_fixture;
    QString m_endpoint;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<HandoverServer> m_server;
    std::unique_ptr<QWidget> m_elsewhere;
};

void TestSecondLaunch::initTestCase()
{
    QVERIFY(m_fixture.isValid());
}

void TestSecondLaunch::init()
{
    m_endpoint = m_fixture.newSession();
    QVERIFY(!m_endpoint.isEmpty());
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    QVERIFY(QDir(m_files->path()).mkdir(u"书 库"_s));
    for (const QString &name : { u"第1章 风雨.txt"_s, u"第 2 章.txt"_s, u"书 库/附录.txt"_s, u"已有.txt"_s })
        QVERIFY(writeFile(m_files->filePath(name), name.toUtf8()));

    m_window = std::make_unique<MainWindow>();
    m_server = std::make_unique<HandoverServer>();
    QCOMPARE(m_server->listen(m_endpoint), HandoverServer::Listen::Listening);
    connect(m_server.get(), &HandoverServer::filesReceived, m_window.get(), &MainWindow::appendFromLaunch);
    m_window->appendFiles({ m_files->filePath(u"已有.txt"_s) });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestSecondLaunch::cleanup()
{
    m_elsewhere.reset();
    m_server.reset();
    m_window.reset();
    m_files.reset();
}

void TestSecondLaunch::start(QProcess &process, const QStringList &arguments) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
    env.remove(u"QT_QPA_PLATFORM"_s); // the program links the Windows platform only
#endif
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_files->path());
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/" TXTMERGE_PROGRAM_FROM_TESTS), arguments);
}

bool TestSecondLaunch::run(QProcess &process, const QStringList &arguments) const
{
    QSignalSpy finished(&process, &QProcess::finished);
    start(process, arguments);
    return finished.wait(60000) && process.exitStatus() == QProcess::NormalExit;
}

bool TestSecondLaunch::focusElsewhere()
{
    m_elsewhere = std::make_unique<QWidget>();
    m_elsewhere->show();
    m_elsewhere->activateWindow();
    return QTest::qWaitForWindowActive(m_elsewhere.get()) && !m_window->isActiveWindow();
}

void TestSecondLaunch::filesGoToTheOpenWindow_data()
{
    // Arguments as given in the folder of files ("<>" stands for its path), and
    // the files the list gains, in that folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("Chinese names with spaces, relative and absolute")
        << QStringList { u"第1章 风雨.txt"_s, u"<>/书 库/附录.txt"_s, u"书 库/../第 2 章.txt"_s }
        << QStringList { u"第1章 风雨.txt"_s, u"书 库/附录.txt"_s, u"第 2 章.txt"_s };
    QTest::newRow("one file, as 打开方式 starts each")
        << QStringList { u"第 2 章.txt"_s } << QStringList { u"第 2 章.txt"_s };
}

// The launch ends at once with status 0; the window gains its files in its
// order, as one step, and comes to the front.
void TestSecondLaunch::filesGoToTheOpenWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, added);
    arguments.replaceInStrings(u"<>"_s, m_files->path());
    for (QString &name : added)
        name = path(name);
    QVERIFY(focusElsewhere());
    const QStringList before = m_window->fileList()->locations();
    const int steps = undoStack()->count();

    QProcess launch;
    QVERIFY2(run(launch, arguments), "the launch did not end");
    QCOMPARE(launch.exitCode(), 0);
    QCOMPARE(m_window->fileList()->locations(), before + added);
    QCOMPARE(undoStack()->count(), steps + 1);
    QTRY_VERIFY(m_window->isActiveWindow());
    undoStack()->undo();
    QCOMPARE(m_window->fileList()->locations(), before);
    undoStack()->redo();
    QCOMPARE(m_window->fileList()->locations(), before + added);
}

// 发送到 on a folder and a file: the folder's ".txt" files join the open
// window's list where the folder stood, as "添加文件夹…" would add them.
void TestSecondLaunch::folder_givesItsTextFiles()
{
    const QStringList before = m_window->fileList()->locations();
    const int steps = undoStack()->count();
    QProcess launch;
    QVERIFY2(run(launch, { u"书 库"_s, u"第1章 风雨.txt"_s }), "the launch did not end");
    QCOMPARE(launch.exitCode(), 0);
    QTRY_VERIFY(!m_window->isAddingFolder());
    const QStringList added = { path(u"书 库/附录.txt"_s), path(u"第1章 风雨.txt"_s) };
    QCOMPARE(m_window->fileList()->locations(), before + added);
    QCOMPARE(undoStack()->count(), steps + 1);
}

// Started again without files (the menu entry, a second click): the open
// window comes to the front, unchanged, and no second one opens.
void TestSecondLaunch::noFiles_bringsTheWindowForward()
{
    m_window->showMinimized();
    QTRY_VERIFY(m_window->isMinimized());
    QVERIFY(focusElsewhere());
    const QStringList before = m_window->fileList()->locations();
    const int steps = undoStack()->count();

    QProcess launch;
    QVERIFY2(run(launch, {}), "the launch did not end");
    QCOMPARE(launch.exitCode(), 0);
    QTRY_VERIFY(m_window->isActiveWindow());
    QVERIFY(!m_window->isMinimized());
    QCOMPARE(m_window->fileList()->locations(), before);
    QCOMPARE(undoStack()->count(), steps);
}

// A merge on the command line is no launch of the window: it merges itself.
void TestSecondLaunch::mergeWithAWindowOpen_mergesItself()
{
    QSignalSpy received(m_server.get(), &HandoverServer::filesReceived);
    const QStringList before = m_window->fileList()->locations();

    QProcess merge;
    QVERIFY2(run(merge, { u"--merge"_s, u"-o"_s, u"全书.txt"_s, u"第1章 风雨.txt"_s, u"第 2 章.txt"_s }),
        "the launch did not end");
    QCOMPARE(merge.exitCode(), 0);
    QCOMPARE(readFile(m_files->filePath(u"全书.txt"_s)), QByteArray("第1章 风雨.txt第 2 章.txt"));
    QCOMPARE(received.size(), 0);
    QCOMPARE(m_window->fileList()->locations(), before);
}

// With no window open the program opens one, as before, and serves the
// launches after it: the second of two real launches ends at once.
void TestSecondLaunch::firstLaunch_becomesTheWindow()
{
    m_server.reset(); // no window in this session yet
    QProcess first;
    start(first, { u"第1章 风雨.txt"_s });
    QVERIFY(first.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(Handover::handOver(m_endpoint, {}) == Handover::Result::Delivered, 60000);

    QProcess second;
    QVERIFY2(run(second, { u"第 2 章.txt"_s }), "the launch did not end");
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    QVERIFY(first.waitForFinished(30000));
}

QTEST_MAIN(TestSecondLaunch)
#include "tst_secondlaunch.moc"
