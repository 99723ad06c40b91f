// The footer links go through Qt's desktop services to the desktop's URL
// opener, xdg-open. The offscreen platform has no desktop services, so this
// suite runs on a virtual X display, with a recording stand-in for xdg-open
// first on PATH: the real path from the click to the opener is exercised.

#include "BuildSettings.h"
#include "FileListModel.h"
#include "MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

class TestFooterLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void labels_showSettingsWithHandCursor();
    void clicks_handUrlsToOpener_data();
    void clicks_handUrlsToOpener();
    void failingOpener_leavesWindowAsItWas_data();
    void failingOpener_leavesWindowAsItWas();

private:
    void writeOpener(int exitCode);
    QStringList opened() const;
    void click(const QString &name);

    QTemporaryDir m_bin;
    QString m_log;
    MainWindow *m_window = nullptr;
};

void TestFooterLinks::initTestCase()
{
#ifdef Q_OS_WIN
    QSKIP("links go to the shell (ShellExecute); under Wine that hands them to the host's browser, "
          "out of this suite's reach");
#endif
    QVERIFY(m_bin.isValid());
    m_log = m_bin.filePath(u"opened.log"_s);
    // Only the stand-in can be found, so no real browser ever opens. Qt looks
    // the opener up once and keeps its path: the stand-in stays in place.
    qputenv("PATH", QFile::encodeName(m_bin.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    qunsetenv("SNAP"); // would route the request through a desktop portal instead
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_bin.path()));
}

void TestFooterLinks::init()
{
    writeOpener(0);
    QFile::remove(m_log);
    m_window = new MainWindow;
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestFooterLinks::cleanup()
{
    delete m_window;
}

// Records each argument it is given on a line of its own, then exits as told.
void TestFooterLinks::writeOpener(int exitCode)
{
    QFile script(m_bin.filePath(u"xdg-open"_s));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + QFile::encodeName(m_log)
                 + "'\nexit " + QByteArray::number(exitCode) + "\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QStringList TestFooterLinks::opened() const
{
    QFile f(m_log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// "homePageLink" clicks with the mouse; "homePageLink+Return" focuses it and presses the key.
void TestFooterLinks::click(const QString &name)
{
    const QStringList parts = name.split(u'+');
    auto *widget = m_window->findChild<QWidget *>(parts.first());
    QVERIFY(widget);
    if (parts.size() == 1) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        return;
    }
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
    QTest::keyClick(widget, parts.at(1) == u"Space" ? Qt::Key_Space : Qt::Key_Return);
}

void TestFooterLinks::labels_showSettingsWithHandCursor()
{
    auto *home = m_window->findChild<QLabel *>(u"homePageLink"_s);
    auto *qq = m_window->findChild<QLabel *>(u"chatLink"_s);
    QCOMPARE(home->text(), BuildSettings::HomePageAddress.toString());
    QVERIFY(home->text().startsWith(u"http"_s));
    QVERIFY(!home->text().endsWith(u'/'));
    QCOMPARE(qq->text(), BuildSettings::ContactNumber.toString());
    for (const QString &name : {u"homePageLink"_s, u"chatLink"_s, u"homePageIcon"_s, u"chatIcon"_s})
        QCOMPARE(m_window->findChild<QWidget *>(name)->cursor().shape(), Qt::PointingHandCursor);
}

void TestFooterLinks::clicks_handUrlsToOpener_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("expected");

    const QString home = BuildSettings::HomePageAddress + u'/';
    const QString chat = u"http://"_s + BuildSettings::ChatHost + u"/msgrd?v=3&uin="_s + BuildSettings::ContactNumber
        + u"&site=qq&menu=yes"_s;
    QTest::newRow("home page") << QStringList{u"homePageLink"_s} << QStringList{home};
    QTest::newRow("home page twice") << QStringList{u"homePageLink"_s, u"homePageLink"_s} << QStringList{home, home};
    QTest::newRow("chat") << QStringList{u"chatLink"_s} << QStringList{chat};
    // One launch per row: detached openers may record in either order.
    QTest::newRow("home page by Enter") << QStringList{u"homePageLink+Return"_s} << QStringList{home};
    QTest::newRow("chat by Space") << QStringList{u"chatLink+Space"_s} << QStringList{chat};
    // The icons open nothing; the link after them shows the opener still works.
    QTest::newRow("icons") << QStringList{u"chatIcon"_s, u"homePageIcon"_s, u"homePageLink"_s} << QStringList{home};
}

void TestFooterLinks::clicks_handUrlsToOpener()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, expected);
    for (const QString &name : clicks)
        click(name);
    QTRY_COMPARE(opened().size(), expected.size());
    // The opener runs detached: give a stray launch time to add its line.
    QTest::qWait(300);
    QCOMPARE(opened(), expected);
}

void TestFooterLinks::failingOpener_leavesWindowAsItWas_data()
{
    QTest::addColumn<bool>("openerExists");
    QTest::newRow("opener exits with 1") << true;
    QTest::newRow("opener missing") << false;
}

void TestFooterLinks::failingOpener_leavesWindowAsItWas()
{
    QFETCH(bool, openerExists);
    if (openerExists)
        writeOpener(1);
    else
        QVERIFY(QFile::remove(m_bin.filePath(u"xdg-open"_s)));

    m_window->fileList()->appendEntries({{u"a.txt"_s, u"/d/a.txt"_s, 1024}});
    auto *list = m_window->findChild<QTreeView *>(u"fileListView"_s);
    list->setCurrentIndex(list->model()->index(0, 0));
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QTest::mouseMove(m_window->findChild<QWidget *>(u"homePageLink"_s));
    const QImage before = m_window->grab().toImage();

    if (!openerExists) {
        // Qt's own note on stderr is all; it proves the desktop really failed.
        const QRegularExpression failed(u"Launch failed|Unable to detect a web browser"_s);
        QTest::ignoreMessage(QtWarningMsg, failed);
        QTest::ignoreMessage(QtWarningMsg, failed);
    }
    click(u"homePageLink"_s);
    click(u"chatLink"_s);
    if (openerExists)
        QTRY_COMPARE(opened().size(), 2);

    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(w == m_window || !w->isVisible(), qPrintable(w->objectName()));
    QVERIFY(list->hasFocus());
    QCOMPARE(m_window->fileList()->locations(), QStringList{u"/d/a.txt"_s});
    QCOMPARE(m_window->grab().toImage(), before);
}

QTEST_MAIN(TestFooterLinks)
#include "tst_footerlinks.moc"
