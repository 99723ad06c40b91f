/*
 * Starts the main window again and again over settings in a temporary folder, and checks that menu
 * options, dialog folders and a book's author come back, and that unsound content gives the
 * defaults. init() points QSettings at a new folder before a window exists, and newWindow() stands
 * for a start of the program. Dialogs are driven by withModals(), whose timer hands them to
 * handlers while the call that opened them may still be waiting. Expected values are lists in the
 * order of Options and of choices(), so these orders have to stay in step.
 */
#include "AppSettings.h"
#include "BookInfoDialog.h"
#include "FileListModel.h"
#include "MainWindow.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Object names of the checkable actions. Defaults, the "set" column and checkedOptions() follow
// this order, so a new option has to be added at the same place in each.
const QStringList Options = { u"addLineBreaksAction"_s, u"insertHeadingsAction"_s, u"includeSubfoldersAction"_s };
const QList<bool> Defaults = { false, false, true };
// The output's encoding and line breaks, by their keys.
const QStringList DefaultChoices = { u"unchanged"_s, u"keep"_s, u"none"_s };

} // namespace

// The window keeps its options and the dialogs' folders between runs. Each
// test keeps its settings in a folder of its own, never the user's.
class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void options_restoredInTheNextWindow_data();
    void options_restoredInTheNextWindow();
    void dialogs_openWhereTheLastEnded_data();
    void dialogs_openWhereTheLastEnded();
    void unsoundSettings_fallBackToDefaults_data();
    void unsoundSettings_fallBackToDefaults();
    void outputChoices_fromKeptSettings_data();
    void outputChoices_fromKeptSettings();
    void bookAuthor_offeredForTheNextBook();
    void portableMarker_keepsThemBesideTheProgram();

private:
    // As the program starts: a window made anew, and Qt's own memory of the
    // last folder (which lasts as long as the process) on a folder of no dialog's.
    void newWindow();
    QList<bool> checkedOptions() const;
    // The keys of the chosen output encoding and line breaks.
    QStringList choices() const;
    // As a click on the item with that key in the menu does.
    void choose(const QString &menu, const QString &key);
    QString settingsFile() const;
    // Runs trigger; each modal widget it opens goes to the next handler.
    void withModals(const std::function<void()> &trigger, QList<std::function<void(QWidget *)>> handlers);
    // The folder the named dialog opens in, in the current window.
    QString dialogStart(const QString &dialog);

    // Holds the settings file for one test; it outlasts the windows made within that test, which
    // is how they pass their options on.
    std::unique_ptr<QTemporaryDir> m_settings;
    // Holds the text files, the books and the neutral folder 起点 where dialogs start when nothing
    // is kept.
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<MainWindow> m_window;
};

// Runs once for the whole class. Both values apply to the whole process and are what a QSettings
// made without arguments goes by.
void TestAppSettings::initTestCase()
{
    // As main() names the program; in a file format, so that Windows' registry stays untouched too.
    QCoreApplication::setOrganizationName(u"QoravinTest"_s);
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

void TestAppSettings::init()
{
    m_settings = std::make_unique<QTemporaryDir>();
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_settings->isValid() && m_files->isValid());
    // setPath() has no effect on QSettings objects that exist already, so it comes before the test
    // makes its first window.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
}

// The window goes first, while the folders it works with still exist.
void TestAppSettings::cleanup()
{
    m_window.reset();
    m_files.reset();
    m_settings.reset();
}

// Called in mid-test it acts as a restart: what the new window shows can only come from the kept
// settings, as the old window is gone.
void TestAppSettings::newWindow()
{
    // Destroyed before the new one is made, so that the two never exist at once and the new one
    // reads whatever the old one left.
    m_window.reset();
    const QString neutral = m_files->filePath(u"起点"_s);
    QVERIFY(QDir().mkpath(neutral));
    QFileDialog plain;
    plain.setFileMode(QFileDialog::Directory);
    plain.setDirectory(neutral);
    // Accepting a dialog makes Qt remember its folder for the next one. accept() is protected in
    // QFileDialog, so it is called by its name.
    withModals([&plain] { plain.exec(); }, {[](QWidget *w) { QMetaObject::invokeMethod(w, "accept"); }});
    // Checks the ground the dialog tests stand on: a dialog that is told nothing now opens in 起点.
    QCOMPARE(QFileDialog().directory().absolutePath(), QDir(neutral).absolutePath());
    m_window = std::make_unique<MainWindow>();
    m_window->show();
}

QList<bool> TestAppSettings::checkedOptions() const
{
    QList<bool> checked;
    for (const QString &name : Options)
        checked.append(m_window->findChild<QAction *>(name)->isChecked());
    return checked;
}

// Goes through the encoding, line break and Chinese conversion menus in that order. A menu with no
// checked item, or with two, changes the length of the list and so fails the comparison.
QStringList TestAppSettings::choices() const
{
    QStringList keys;
    for (const QString &menu : { u"outputEncodingMenu"_s, u"lineBreaksMenu"_s, u"chineseMenu"_s }) {
        for (QAction *choice : m_window->findChild<QMenu *>(menu)->actions()) {
            if (choice->isChecked())
                keys.append(choice->data().toString());
        }
    }
    return keys;
}

// A key that no item has triggers nothing; the tests compare choices() afterwards and notice.
void TestAppSettings::choose(const QString &menu, const QString &key)
{
    for (QAction *choice : m_window->findChild<QMenu *>(menu)->actions()) {
        if (choice->data().toString() == key)
            choice->trigger();
    }
}

// Follows the layout QSettings uses for INI files in user scope: the organization's folder, then
// the program's name with .ini. unsoundSettings_fallBackToDefaults() checks it against QSettings
// itself.
QString TestAppSettings::settingsFile() const
{
    return m_settings->filePath(
        QCoreApplication::organizationName() + u'/' + QCoreApplication::applicationName() + u".ini"_s);
}

// A modal dialog runs an event loop of its own inside trigger(), so code after the call could not
// reach it. The timer fires within that loop and passes the dialog to the next handler, one
// handler for each dialog, in order.
void TestAppSettings::withModals(const std::function<void()> &trigger, QList<std::function<void(QWidget *)>> handlers)
{
    QTimer poll;
    QStringList unexpected;
    connect(&poll, &QTimer::timeout, this, [&] {
        // File dialogs, messages and the book's dialog; a merge's progress may show too.
        QWidget *w = QApplication::activeModalWidget();
        // Other modal widgets, such as a merge's progress, are left alone; the next tick looks
        // again.
        if (!w || !w->isVisible()
            || !(qobject_cast<QFileDialog *>(w) || qobject_cast<QMessageBox *>(w) || qobject_cast<BookInfoDialog *>(w)))
            return;
        // A dialog nobody expected is closed, or trigger() might never return. Its title is kept
        // and fails the test at the end.
        if (handlers.isEmpty()) {
            unexpected.append(w->windowTitle());
            qobject_cast<QDialog *>(w)->reject();
            return;
        }
        // Taken out of the list before it runs, so a handler is used once, and an empty list means
        // that all dialogs have come.
        handlers.takeFirst()(w);
        if (QApplication::activeModalWidget() == w) // a handler that failed half-way
            qobject_cast<QDialog *>(w)->reject();
    });
    poll.start(20);
    trigger();
    // A merge's message comes after the click has returned.
    QTRY_VERIFY_WITH_TIMEOUT(handlers.isEmpty(), 20000);
    QCOMPARE(unexpected, QStringList());
}

// The dialog is looked at and cancelled, so the look itself adds no file and starts no merge. The
// result stays empty if another dialog opened than the one named.
QString TestAppSettings::dialogStart(const QString &dialog)
{
    QString start;
    const auto look = [&](QWidget *w) {
        // A failed comparison leaves only this handler, with the dialog still open; withModals()
        // then closes it.
        QCOMPARE(w->objectName(), dialog);
        start = static_cast<QFileDialog *>(w)->directory().absolutePath();
        qobject_cast<QDialog *>(w)->reject();
    };
    if (dialog == u"openDialog"_s) {
        withModals([this] { QTest::mouseClick(m_window->findChild<QPushButton *>(u"addButton"_s), Qt::LeftButton); },
            { look });
    } else if (dialog == u"folderDialog"_s) {
        withModals([this] { m_window->findChild<QAction *>(u"addFolderAction"_s)->trigger(); }, { look });
    } else {
        // The save dialog belongs to a merge, which needs something in the list. The two files
        // need not exist, as the dialog is cancelled before they are read.
        m_window->appendFiles({ m_files->filePath(u"a.txt"_s), m_files->filePath(u"b.txt"_s) });
        withModals([this] { QTest::mouseClick(m_window->findChild<QPushButton *>(u"mergeButton"_s), Qt::LeftButton); },
            { look });
    }
    return start;
}

void TestAppSettings::options_restoredInTheNextWindow_data()
{
    QTest::addColumn<QList<bool>>("set");
    QTest::addColumn<QStringList>("chosen");
    // Each option is the opposite of its default, and each menu stands on something other than its
    // first choice.
    QTest::newRow("all turned") << QList<bool> { true, true, false }
                                << QStringList { u"gb18030"_s, u"crlf"_s, u"to-traditional"_s };
    QTest::newRow("one option on") << QList<bool> { true, false, true } << DefaultChoices;
    QTest::newRow("subfolders off only") << QList<bool> { false, false, false } << DefaultChoices;
    QTest::newRow("UTF-8 with a mark and LF") << QList<bool> { false, false, true }
                                               << QStringList { u"utf-8-bom"_s, u"lf"_s, u"none"_s };
    QTest::newRow("Big5, breaks kept, Taiwan's words") << QList<bool> { false, true, true }
                                                    << QStringList { u"big5"_s, u"keep"_s, u"to-taiwan"_s };
}

void TestAppSettings::options_restoredInTheNextWindow()
{
    QFETCH(QList<bool>, set);
    QFETCH(QStringList, chosen);
    newWindow();
    QCOMPARE(checkedOptions(), Defaults);
    QCOMPARE(choices(), DefaultChoices);
    // trigger() toggles, so only options that differ from their default are clicked. For { true,
    // false, true } against { false, false, true } that is the first alone.
    for (qsizetype i = 0; i < Options.size(); ++i) {
        if (set.at(i) != Defaults.at(i))
            m_window->findChild<QAction *>(Options.at(i))->trigger(); // as a click in the menu does
    }
    // The encoding goes first, because choosing 不转换 resets the other two menus.
    choose(u"outputEncodingMenu"_s, chosen.at(0));
    choose(u"lineBreaksMenu"_s, chosen.at(1));
    choose(u"chineseMenu"_s, chosen.at(2));
    QCOMPARE(checkedOptions(), set);
    QCOMPARE(choices(), chosen);

    newWindow();
    QCOMPARE(checkedOptions(), set);
    QCOMPARE(choices(), chosen);
    // Set back: the next run is as the first was ("不转换" takes the line breaks back).
    for (qsizetype i = 0; i < Options.size(); ++i) {
        if (set.at(i) != Defaults.at(i))
            m_window->findChild<QAction *>(Options.at(i))->trigger();
    }
    // Only the encoding is set back by hand; line breaks and Chinese conversion have to follow by
    // themselves for the comparison with DefaultChoices to hold.
    choose(u"outputEncodingMenu"_s, DefaultChoices.at(0));
    newWindow();
    QCOMPARE(checkedOptions(), Defaults);
    QCOMPARE(choices(), DefaultChoices);
}

void TestAppSettings::dialogs_openWhereTheLastEnded_data()
{
    QTest::addColumn<QString>("dialog");
    // The values are the dialogs' object names, which dialogStart() and the handler below compare
    // with the dialog that really opened.
    QTest::newRow("open") << u"openDialog"_s;
    QTest::newRow("folder") << u"folderDialog"_s;
    QTest::newRow("save") << u"saveDialog"_s;
}

// Each dialog is used in three runs: with nothing kept, after being accepted in 书, and after 书 has
// been deleted.
void TestAppSettings::dialogs_openWhereTheLastEnded()
{
    QFETCH(QString, dialog);
    const QDir root(m_files->path());
    QVERIFY(root.mkpath(u"书/卷1"_s));
    for (const QString &name : { u"a.txt"_s, u"b.txt"_s, u"书/第1章.txt"_s, u"书/卷1/第2章.txt"_s })
        QVERIFY(writeFile(root.filePath(name), "x"));
    // The expected folder for all three dialogs. For the folder dialog it is the one around the
    // chosen 卷1, not 卷1 itself.
    const QString book = QDir(root.filePath(u"书"_s)).absolutePath();

    newWindow();
    const QString first = dialogStart(dialog);
    QCOMPARE(first, QDir(m_files->filePath(u"起点"_s)).absolutePath());

    // Accepted in 书: for a file there, for its folder 卷1, or to save there.
    const auto choose = [&](QWidget *w) {
        auto *dlg = static_cast<QFileDialog *>(w);
        QCOMPARE(dlg->objectName(), dialog);
        dlg->setDirectory(book);
        const QString name = dialog == u"openDialog"_s ? u"第1章.txt"_s
            : dialog == u"folderDialog"_s              ? u"卷1"_s
                                                       : u"全书.txt"_s;
        // Typing into the dialog's own name field and accepting stands in for picking the item
        // with the mouse.
        dlg->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(name);
        QMetaObject::invokeMethod(dlg, "accept");
    };
    if (dialog == u"openDialog"_s) {
        withModals([this] { QTest::mouseClick(m_window->findChild<QPushButton *>(u"addButton"_s), Qt::LeftButton); },
            { choose });
        QCOMPARE(m_window->fileList()->rowCount(), 1);
    } else if (dialog == u"folderDialog"_s) {
        withModals([this] { m_window->findChild<QAction *>(u"addFolderAction"_s)->trigger(); }, { choose });
        // The folder is read after the dialog has closed, so the rows can be counted only once
        // that has ended. 卷1 holds one file, hence one row.
        QTRY_VERIFY(!m_window->isAddingFolder());
        QCOMPARE(m_window->fileList()->rowCount(), 1);
    } else {
        m_window->appendFiles({ root.filePath(u"a.txt"_s), root.filePath(u"b.txt"_s) });
        // Two dialogs come up in turn: the save dialog, then the message about the merge's result,
        // which has to be accepted too.
        withModals([this] { QTest::mouseClick(m_window->findChild<QPushButton *>(u"mergeButton"_s), Qt::LeftButton); },
            { choose, [](QWidget *w) { qobject_cast<QMessageBox *>(w)->accept(); } });
        QTRY_VERIFY(QFile::exists(root.filePath(u"书/全书.txt"_s)));
    }

    newWindow();
    QCOMPARE(dialogStart(dialog), book);
    // Gone since: the dialog opens where it would if nothing were kept.
    QVERIFY(QDir(book).removeRecursively());
    newWindow();
    // newWindow() has put Qt's own memory back on 起点, so a folder that no longer exists has to
    // lead to the same place as on the first run.
    QCOMPARE(dialogStart(dialog), first);
}

void TestAppSettings::unsoundSettings_fallBackToDefaults_data()
{
    QTest::addColumn<QByteArray>("content"); // of the settings file; empty: none
    QTest::newRow("no settings file") << QByteArray();
    // The length is given because the content has NUL bytes; without it the array would end at the
    // first of them.
    QTest::newRow("not a settings file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xFF\xFE[[=", 22);
    // Near misses count as unsound too: 1 does not switch line breaks on, and an empty value for
    // the subfolders leaves them at their default, on, and not off.
    QTest::newRow("values of the wrong kind") << QByteArray(
        "[options]\nconvertToUtf8Action=maybe\naddLineBreaksAction=1\ninsertHeadingsAction=@Variant(\\0)\n"
        "includeSubfoldersAction=\noutputEncoding=utf-16\nlineBreaks=@Variant(\\0)\n"
        "[folders]\nopen=/no/such/folder\nfolder=42\nsave=\n");
}

void TestAppSettings::unsoundSettings_fallBackToDefaults()
{
    QFETCH(QByteArray, content);
    const QString file = settingsFile();
    // The row without content writes no file at all, as on a first run.
    if (!content.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(writeFile(file, content));
    }
    // Without this check a wrong path would go unnoticed: the window would find no settings and
    // show the same defaults.
    QCOMPARE(QSettings().fileName(), file);

    newWindow();
    QCOMPARE(checkedOptions(), Defaults);
    QCOMPARE(choices(), DefaultChoices);
    const QString start = QDir(m_files->filePath(u"起点"_s)).absolutePath();
    // All three are opened in one window, so this also shows that a cancelled dialog does not move
    // the start of the next.
    for (const QString &dialog : { u"openDialog"_s, u"folderDialog"_s, u"saveDialog"_s })
        QCOMPARE(dialogStart(dialog), start);
}

void TestAppSettings::outputChoices_fromKeptSettings_data()
{
    QTest::addColumn<QByteArray>("content"); // of the [options] group
    QTest::addColumn<QStringList>("chosen");
    QTest::newRow("an earlier version's 统一转换为UTF-8: UTF-8")
        << QByteArray("convertToUtf8Action=true\n") << QStringList { u"utf-8"_s, u"keep"_s, u"none"_s };
    QTest::newRow("an earlier version's option off: not converted")
        << QByteArray("convertToUtf8Action=false\n") << DefaultChoices;
    QTest::newRow("an encoding kept since: it wins")
        << QByteArray("convertToUtf8Action=true\noutputEncoding=big5\n") << QStringList { u"big5"_s, u"keep"_s, u"none"_s };
    // Line breaks can't be changed in a text that is passed through as it is. Here unchanged with
    // crlf becomes utf-8 with crlf: the line breaks are kept and the encoding gives way.
    QTest::newRow("line breaks without conversion, as a hand may write: UTF-8")
        << QByteArray("outputEncoding=unchanged\nlineBreaks=crlf\n") << QStringList { u"utf-8"_s, u"crlf"_s, u"none"_s };
    QTest::newRow("a Chinese conversion without conversion: UTF-8")
        << QByteArray("outputEncoding=unchanged\nchineseConversion=to-simplified\n")
        << QStringList { u"utf-8"_s, u"keep"_s, u"to-simplified"_s };
}

// The menu shows what the merge will do from the start, also after an update.
void TestAppSettings::outputChoices_fromKeptSettings()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, chosen);
    QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).absolutePath()));
    // The rows give only the lines of the group, so its header is put in front.
    QVERIFY(writeFile(settingsFile(), "[options]\n" + content));
    newWindow();
    QCOMPARE(choices(), chosen);
    // A second start has to show the same: taking over the old key must not lose the choice,
    // although that key is gone from the settings in the end.
    newWindow();
    QCOMPARE(choices(), chosen);
    QVERIFY(!QSettings().contains(u"options/convertToUtf8Action"_s));
}

// The author typed for one book is proposed for the next, in the next run too;
// cancelling the dialog keeps nothing.
void TestAppSettings::bookAuthor_offeredForTheNextBook()
{
    const QDir root(m_files->path());
    for (const QString &name : { u"a.txt"_s, u"b.txt"_s })
        QVERIFY(writeFile(root.filePath(name), "x"));
    // Each handler made by bookWith() puts the proposed author here, to be compared after the
    // merge has returned.
    QString offered;
    const auto saveBook = [&root](QWidget *w) {
        auto *dlg = static_cast<QFileDialog *>(w);
        dlg->setDirectory(root.path());
        // The ending .epub makes this merge a book, and so brings up the dialog that asks for the
        // author.
        dlg->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(u"全书.epub"_s);
        QMetaObject::invokeMethod(dlg, "accept");
    };
    const auto bookWith = [&offered](const QString &typed, bool accept) {
        // typed and accept are copied, since the handler runs after bookWith() has returned;
        // offered is a reference to the test's own variable.
        return [&offered, typed, accept](QWidget *w) {
            auto *author = w->findChild<QLineEdit *>(u"authorEdit"_s);
            offered = author->text();
            author->setText(typed);
            if (accept)
                static_cast<QDialog *>(w)->accept();
            else
                static_cast<QDialog *>(w)->reject();
        };
    };
    const auto merge = [this, &root](QList<std::function<void(QWidget *)>> handlers) {
        m_window->appendFiles({ root.filePath(u"a.txt"_s), root.filePath(u"b.txt"_s) });
        withModals([this] { QTest::mouseClick(m_window->findChild<QPushButton *>(u"mergeButton"_s), Qt::LeftButton); },
            handlers);
    };
    const auto ok = [](QWidget *w) { qobject_cast<QMessageBox *>(w)->accept(); };

    newWindow();
    merge({ saveBook, bookWith(u"南山"_s, true), ok });
    QCOMPARE(offered, QString());
    newWindow();
    // No handler for a message is given: cancelling the book's dialog ends the merge, and a
    // message that came up after all would be reported as unexpected.
    merge({ saveBook, bookWith(u"别人"_s, false) });
    QCOMPARE(offered, u"南山"_s);
    // The author is typed with spaces around it; the next window offers 北海 without them.
    merge({ saveBook, bookWith(u" 北海 "_s, true), ok });
    QCOMPARE(offered, u"南山"_s);
    newWindow();
    merge({ saveBook, bookWith(QString(), false) });
    // Read in a new window, so the name comes from the settings and not from the window's memory.
    QCOMPARE(offered, u"北海"_s);
}

// The portable zip's program: with portable.ini beside it the options go into
// that file, come back from it, and nothing is written where the installed
// program keeps them (on Windows the registry).
void TestAppSettings::portableMarker_keepsThemBesideTheProgram()
{
    // A name with a space and Chinese characters, so that the path of the marker is tried with
    // both.
    const QString program = m_files->filePath(u"绿色版 程序"_s);
    QVERIFY(QDir().mkpath(program));
    QVERIFY(!AppSettings::keepBesideProgram(program)); // no marker yet
    const QString marker = QDir(program).filePath(AppSettings::PortableMarker);
    // An empty file is enough: its presence decides, and the options are written into it later.
    QVERIFY(writeFile(marker, QByteArray()));
#ifdef Q_OS_WIN
    QSettings::setDefaultFormat(QSettings::NativeFormat); // where the installed program keeps them
    QSettings registry;
    // Emptied first, so that keys found at the end can only come from this test.
    registry.clear();
#endif
    // Set up before the switch to the program's folder, so it runs even when a check fails and
    // leaves early. The default format is shared by the process, and later tests rely on INI
    // files.
    const auto restore = qScopeGuard([] {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        AppSettings::keepBesideProgram(QString());
    });
    QVERIFY(AppSettings::keepBesideProgram(program));

    newWindow();
    m_window->findChild<QAction *>(u"addLineBreaksAction"_s)->trigger();
    // Read from the marker file directly, which proves where the option went; the new window below
    // proves that it comes back.
    QCOMPARE(QSettings(marker, QSettings::IniFormat).value(u"options/addLineBreaksAction"_s), QVariant(true));
    newWindow();
    QCOMPARE(checkedOptions(), (QList<bool>{true, false, true}));
    QVERIFY(!QFile::exists(settingsFile()));
#ifdef Q_OS_WIN
    // Brings this object up to date with what has been stored since it was made, before its keys
    // are looked at.
    registry.sync();
    QCOMPARE(registry.allKeys(), QStringList());
#endif
}

QTEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
