/*
 * Drives a real main window with clicks, keys, drops and menu picks, then checks the list, the
 * dialogs, the undo steps and the bytes of the merged files. Every test gets a fresh window and a
 * temporary folder from init(), and queues handlers for the dialogs it expects before the action
 * that opens them. A timer hands each modal dialog to the first queued handler, from inside the
 * dialog's own event loop. What was shown gathers in m_messages, m_unexpected and m_findings,
 * which the test compares once the action is over. Tests of refused or cancelled merges also
 * compare the folder's listing and the old output's bytes before and after.
 */
#include "AddQueue.h"
#include "AppFonts.h"
#include "BookInfoDialog.h"
#include "CheckDialog.h"
#include "CheckWithProgress.h"
#include "EpubFixtures.h"
#include "FileFacts.h"
#include "FileIo.h"
#include "FileListModel.h"
#include "FileListTexts.h"
#include "FileListView.h"
#include "LegacyEncoder.h"
#include "ListActions.h"
#include "MainWindow.h"
#include "MergeWithProgress.h"
#include "PreviewDialog.h"
#include "SizeFormat.h"
#include "TestSupport.h"
#include "TextTranscoder.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUndoStack>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// A slow disk, where the tests want one: the merge waits at the gate (at most
// ten seconds) before each kernel copy or each piece of the flush.
std::atomic<bool> s_gateOpen {true};

// Called on the merging side through the file hooks, so it sleeps instead of running an event
// loop. It gives up after 1000 rounds of 10 ms even if the gate is still closed, so a test that
// fails before opening it cannot block the run for good.
void waitAtGate()
{
    // The flag is read afresh in every round, and it is atomic because the test's thread opens the
    // gate while another thread waits here.
    for (int i = 0; i < 1000 && !s_gateOpen; ++i)
        QThread::msleep(10);
}

#ifdef Q_OS_LINUX
// Stands in for the kernel copy call while a test wants it slow. Both file positions advance as
// the real call leaves them, since no offsets are passed. A positive count is reported as Copied,
// 0 as AtEnd and a negative result as Unavailable; in the last two cases *copied is 0.
FileIo::KernelCopy gatedCopy(int in, int out, qint64 maxSize, qint64 *copied)
{
    // The wait comes before the copy, so no byte of this piece has been written while the gate is
    // closed.
    waitAtGate();
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(maxSize), 0);
    *copied = n > 0 ? n : 0;
    return n > 0 ? FileIo::KernelCopy::Copied : n == 0 ? FileIo::KernelCopy::AtEnd : FileIo::KernelCopy::Unavailable;
}
#endif

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and again
// for each row of a "_data" slot. The members therefore hold the state of one test row. A failed
// QVERIFY or QCOMPARE returns only from the function or lambda it stands in, so helpers that check
// something leave their caller running.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void window_fixedAndPlaced();
    void layout_data();
    void layout();
    void texts_largestSizeThatFits_data();
    void texts_largestSizeThatFits();
    void fitTextToWidth_largestSizeThatFits_data();
    void fitTextToWidth_largestSizeThatFits();
    void texts_fitTheirWidgets();
    void fonts_oneChineseFaceForEveryText();
    void hiddenLabels_stayHidden();
    void focusOrder();
    void list_columnsAndSettings();
    void pictures_shown_data();
    void pictures_shown();
    void addDialog_appendsChosenFilesInOrder();
    void addDialog_cancelAddsNothing();
    void drop_appendsOnlyTxt();
    void appendFiles_likeDialogPaths();
    void merge_tooFewEntries_warns_data();
    void merge_tooFewEntries_warns();
    void merge_writesListOrderAndReportsSuccess();
    void merge_whileFactsPending_isByteExact();
    void merge_whileAdding_takesEveryFile();
    void merge_cancelledSaveDialog_doesNothing();
    void saveDialog_filterDecidesTheSuffix_data();
    void saveDialog_filterDecidesTheSuffix();
    void merge_book_asksForItsFactsFirst_data();
    void merge_book_asksForItsFactsFirst();
    void merge_bookDialogEscaped_writesNothing();
    void merge_badBook_warnsAndKeepsOutput_data();
    void merge_badBook_warnsAndKeepsOutput();
    void merge_failure_warnsAndKeepsExistingOutput();
    void merge_refusedOutput_warnsAtOnce_data();
    void merge_refusedOutput_warnsAtOnce();
    void merge_long_showsProgressAndCancelKeepsOutput_data();
    void merge_long_showsProgressAndCancelKeepsOutput();
    void mergeOptions_offAtStart_reachTheMerge_data();
    void mergeOptions_offAtStart_reachTheMerge();
    void mergeConvert_fails_warnsAndKeepsOutput_data();
    void mergeConvert_fails_warnsAndKeepsOutput();
    void outputChoices_stayConsistent();
    void addFolder_appendsTextFilesAsOneStep_data();
    void addFolder_appendsTextFilesAsOneStep();
    void saveDialog_proposesTheFolderName();
    void launchArguments_foldersGiveTheirTextFiles_data();
    void launchArguments_foldersGiveTheirTextFiles();
    void launchesWhileAFolderIsRead_keepTheirOrder();
    void encodingMenu_choiceShownAndMerged();
    void check_cleanBook_savesAtOnce();
    void check_findings_askBeforeMerging_data();
    void check_findings_askBeforeMerging();
    void check_copies_removedAsOneStep();
    void check_onDemand_data();
    void check_onDemand();
    void preview_showsTheStart_data();
    void preview_showsTheStart();
    void preview_slowFile_leavesTheWindowFree();

private:
    // Finds a descendant of the window by its object name and its type. The result is null when
    // either does not match, so a widget renamed in the window shows up here first. The name is
    // read as Latin-1, which suits the ASCII object names used here.
    template <typename T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    // With "/" as QTemporaryDir names them; the list shows Windows paths with "\\".
    QStringList locations() const
    {
        // Takes the paths from the list model in row order, duplicates included, so one comparison
        // checks which files are listed, how often and in what order.
        QStringList paths = m_window->fileList()->locations();
        for (QString &path : paths)
            path = QDir::fromNativeSeparators(path);
        return paths;
    }

    // Modal dialogs run their own event loops: a poll hands each one, in
    // turn, to the next expected handler. A dialog nobody expected is closed
    // and noted, so that a fault shows as a failure, not as a hang.
    template <typename T, typename F>
    void onModal(F handler)
    {
        // The handler is stored with the meta-object of the dialog class it wants. The static_cast
        // holds because pollModals() runs the handler only after testing that the dialog inherits
        // that class. Handlers run later, so whatever they capture by reference must live until
        // the action that opens the dialog is over.
        m_modals.append({&T::staticMetaObject, [handler](QWidget *w) { handler(static_cast<T *>(w)); }});
    }
    // Slot of m_modalPoll. Since a modal dialog runs an event loop, the timer keeps firing while
    // the code that opened the dialog is still waiting for it.
    void pollModals();
    // book: the dialog's EPUB filter is picked first, as a user would.
    void saveAs(const QString &typedName, bool book = false);
    // Chapters in 雨夜归人/ under the test folder, with a cover beside them
    // (a small picture, unless given).
    void listBookChapters(const QByteArray &cover = {});
    void pickInMenu(QAction *action);
    void clickOk(QMessageBox *box);
    void pressMerge();
    // designSize is in pixels, not points; callers convert their design font through QFontInfo
    // first.
    void verifyLargestSizeThatFits(const QLabel &label, int designSize);
    QList<int> selectedRows() const;
    // Merges into typedName in the test folder and expects the success message.
    void mergeSucceeds(const QString &typedName);

    // One expected dialog. The handlers form a queue in m_modals, so a test must add them in the
    // order in which the dialogs will appear.
    struct ModalHandler
    {
        // Compared by inheritance, so a handler for QDialog also takes a message box or any other
        // dialog class derived from it.
        const QMetaObject *type;
        std::function<void(QWidget *)> run;
    };
    // What a message box showed, copied while it was open, because the box may be gone by the time
    // the test compares it.
    struct Message
    {
        QString title, text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        // True if no override cursor was set while the box was up: the wait cursor of a merge has
        // to be gone before the user is asked to click.
        bool cursorRestored;
    };

    MainWindow *m_window = nullptr;
    QTemporaryDir *m_dir = nullptr;
    // Runs from the end of init() to the start of cleanup(), so dialogs are handled during the
    // test body only.
    QTimer m_modalPoll;
    // A test that needs to know that all its dialogs really appeared checks that this queue is
    // empty at the end.
    QList<ModalHandler> m_modals;
    QList<Message> m_messages;
    // Texts of message boxes and titles of other dialogs that no handler was waiting for. Most
    // merge tests compare it with an empty list, which turns a surprise dialog into a readable
    // failure.
    QStringList m_unexpected;
    QStringList m_findings; // of checks no test expected, merged anyway
};

void TestMainWindow::initTestCase()
{
    // The fonts as main() sets them up, before any window.
    installFontFallbacks();
}

// Builds the whole fixture anew, so options, undo steps and list rows of one test row cannot reach
// the next. The notes are cleared before the timer starts, which keeps the dialogs of an earlier
// test out of this one.
void TestMainWindow::init()
{
    m_dir = new QTemporaryDir;
    m_window = new MainWindow;
    m_window->show();
    // Focus, visibility and geometry are checked by many tests, and they are settled only once the
    // window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_modals.clear();
    m_messages.clear();
    m_unexpected.clear();
    m_findings.clear();
    // init() runs before each test on the same timer and the same object. Without the unique
    // connection every further test would add one more call of pollModals() per tick, and two
    // handlers could be spent in one tick.
    connect(&m_modalPoll, &QTimer::timeout, this, &TestMainWindow::pollModals, Qt::UniqueConnection);
    m_modalPoll.start(20);
}

// The timer stops first, so no poll looks at dialogs while the window is being destroyed. The
// window goes before the folder because it may still have files in it to read; deleting the
// QTemporaryDir then removes the folder and its contents.
void TestMainWindow::cleanup()
{
    m_modalPoll.stop();
    delete m_window;
    delete m_dir;
}

// Looks at the topmost modal widget at each tick. If it fits the first queued handler, that
// handler gets it; otherwise message boxes, save, folder and book dialogs are noted and rejected,
// and a findings dialog is answered with "merge anyway". Other modal widgets, such as a progress
// dialog, are left alone and looked at again on the next tick.
void TestMainWindow::pollModals()
{
    QWidget *w = QApplication::activeModalWidget();
    // A dialog can already be the active modal widget before it is shown. Clicks and keys need it
    // on the screen, so it is left for a later tick.
    if (!w || !w->isVisible())
        return;
    if (!m_modals.isEmpty() && w->metaObject()->inherits(m_modals.first().type)) {
        // Taken out of the queue before it runs, so each handler serves one dialog, even if it
        // fails a check.
        const ModalHandler handler = m_modals.takeFirst();
        handler.run(w);
        // A failed check inside a handler returns from that handler alone and leaves the dialog
        // open. Rejecting it here ends its event loop, so that the test gets control back and can
        // report the failure.
        if (QApplication::activeModalWidget() == w) // the handler failed half-way
            qobject_cast<QDialog *>(w)->reject();
        return;
    }
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
        m_unexpected.append(box->text());
        box->reject();
    } else if (qobject_cast<CheckDialog *>(w)) {
        // Findings about a book that a test of something else merges anyway.
        auto *findings = w->findChild<QListWidget *>(u"findingList"_s);
        // The findings are kept apart from m_unexpected: the file names of many tests may well
        // give some, and those tests are not about them. A test that wants a clean check compares
        // m_findings itself.
        for (int i = 0; i < findings->count(); ++i)
            m_findings.append(findings->item(i)->text());
        w->findChild<QPushButton *>(u"mergeAnywayButton"_s)->click();
    } else if ((qobject_cast<QFileDialog *>(w) && w->objectName() != u"openDialog"_s)
               || qobject_cast<BookInfoDialog *>(w)) {
        m_unexpected.append(w->windowTitle());
        qobject_cast<QDialog *>(w)->reject();
    }
}

namespace {

// Picks a filter as the user does, with the keyboard on its list.
void pickFilter(QFileDialog *dlg, bool book)
{
    // A key press makes the combo box emit its activated signals, as a user's choice does; setting
    // the index from code would not, and the dialog would not react to the new filter. Up and Down
    // suffice because there are two filters: text at index 0, book at index 1.
    auto *types = dlg->findChild<QComboBox *>(u"fileTypeCombo"_s);
    QVERIFY(types);
    QTest::keyClick(types, book ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(types->currentIndex(), book ? 1 : 0);
}

} // namespace

// Expects the save dialog next, checks its settings and saves under typedName.
void TestMainWindow::saveAs(const QString &typedName, bool book)
{
    // This only queues the handler and returns; the dialog appears later, during pressMerge(). The
    // lambda therefore copies its arguments. If one of the checks in it fails, pollModals()
    // rejects the dialog and nothing is saved.
    onModal<QFileDialog>([this, typedName, book](QFileDialog *dlg) {
        QCOMPARE(dlg->objectName(), u"saveDialog"_s);
        QCOMPARE(dlg->windowTitle(), u"文件合并另存为"_s);
        QCOMPARE(dlg->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dlg->nameFilters(), (QStringList{u"文本文档(*.txt)"_s, u"EPUB 电子书(*.epub)"_s}));
        QCOMPARE(dlg->selectedNameFilter(), u"文本文档(*.txt)"_s);
        QCOMPARE(dlg->defaultSuffix(), u"txt"_s);
        // Without this option the dialog would ask its own question about an existing file, and
        // that box would take the place of the next one the test expects.
        QVERIFY(dlg->testOption(QFileDialog::DontConfirmOverwrite));
        // A typed relative name is resolved against this folder, so the output lands in the folder
        // that cleanup() removes. A full path typed by a test still wins over it.
        dlg->setDirectory(m_dir->path());
        // The filter comes before the name, because changing it rewrites a known suffix in the
        // name field. With "全书.txt" typed first, the book filter would turn it into "全书.epub";
        // typed afterwards it stays a text file's name.
        if (book)
            pickFilter(dlg, true);
        dlg->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(typedName);
        // QFileDialog::accept() is protected, so it is called by name through the meta-object
        // system, where it is reachable as a slot.
        QMetaObject::invokeMethod(dlg, "accept");
    });
}

// Presses 开始合并 and waits until the check, the merge and the message after it are over.
void TestMainWindow::pressMerge()
{
    // The work goes on after the click, held by child objects of the window. It counts as over
    // when neither the check's nor the merge's object exists any more; a finished object must thus
    // be deleted, not just hidden. Dialog handlers have to be queued before this call, since the
    // dialogs open within it.
    QTest::mouseClick(child<QPushButton>("mergeButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<CheckWithProgress *>() && !m_window->findChild<MergeWithProgress *>(),
                             20000);
}

// The one message it expects is compared by count, so it suits one merge per test, with no message
// box before it. A failed check here returns to the caller, which is why callers test
// currentTestFailed() before they go on to read the output.
void TestMainWindow::mergeSucceeds(const QString &typedName)
{
    saveAs(typedName);
    onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    pressMerge();
    QCOMPARE(m_unexpected, QStringList());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, u"恭喜，文件合并成功！"_s);
}

// Expects a message box next: notes what it shows and presses its OK button.
void TestMainWindow::clickOk(QMessageBox *box)
{
    // Noted before the click, because the click closes the box. The cursor must also be looked at
    // while the box is still open, or the check would say nothing about what the user saw.
    m_messages.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                       QApplication::overrideCursor() == nullptr});
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
}

void TestMainWindow::window_fixedAndPlaced()
{
    QCOMPARE(m_window->windowTitle(), u"QoravinTxt合并器"_s);
    QCOMPARE(m_window->size(), QSize(600, 397));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QCOMPARE(m_window->pos(), QPoint(380, 197));
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!m_window->windowIcon().isNull());
    // The design face, or where it is missing, the faces standing in for it, in order.
    const QStringList standIns = QFont::substitutes(u"MS Sans Serif"_s);
    // installFontFallbacks() may have registered substitutes for the design face. If there are
    // none, the window must ask for the design face itself; if there are some, it must name all of
    // them in the same order.
    QCOMPARE(m_window->font().families(), standIns.isEmpty() ? QStringList{u"MS Sans Serif"_s} : standIns);
}

// One row per visible widget. Each rectangle is relative to the named parent, not to the window:
// the banner at x 430 with a width of 150 ends at 580, inside the 598 pixels of its header panel.
// An empty text means that the text is not compared.
void TestMainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    const QString window = u"MainWindow"_s;
    QTest::newRow("chatIcon") << u"chatIcon"_s << window << QRect(26, 355, 32, 32) << QString();
    QTest::newRow("homePageIcon") << u"homePageIcon"_s << window << QRect(154, 356, 32, 32) << QString();
    QTest::newRow("bodyPanel") << u"bodyPanel"_s << window << QRect(0, 0, 600, 348) << QString();
    QTest::newRow("headerPanel") << u"headerPanel"_s << u"bodyPanel"_s << QRect(1, 1, 598, 73) << QString();
    QTest::newRow("bannerLabel") << u"bannerLabel"_s << u"headerPanel"_s << QRect(430, 1, 150, 70) << QString();
    QTest::newRow("welcomeLabel") << u"welcomeLabel"_s << u"headerPanel"_s << QRect(28, 17, 406, 41) << u"欢迎使用QoravinTXT合并器"_s;
    QTest::newRow("addButton") << u"addButton"_s << u"bodyPanel"_s << QRect(496, 100, 75, 25) << u"添加文件"_s;
    QTest::newRow("removeButton") << u"removeButton"_s << u"bodyPanel"_s << QRect(496, 138, 75, 25) << u"删除文件"_s;
    QTest::newRow("clearButton") << u"clearButton"_s << u"bodyPanel"_s << QRect(496, 172, 75, 25) << u"清空"_s;
    QTest::newRow("upButton") << u"upButton"_s << u"bodyPanel"_s << QRect(496, 206, 75, 25) << u"上移"_s;
    QTest::newRow("downButton") << u"downButton"_s << u"bodyPanel"_s << QRect(496, 242, 75, 25) << u"下移"_s;
    QTest::newRow("mergeButton") << u"mergeButton"_s << u"bodyPanel"_s << QRect(496, 276, 75, 25) << u"开始合并"_s;
    QTest::newRow("fileListView") << u"fileListView"_s << u"bodyPanel"_s << QRect(28, 100, 453, 201) << QString();
    QTest::newRow("chatLink") << u"chatLink"_s << window << QRect(60, 371, 58, 17) << QString();
    QTest::newRow("homePageLink") << u"homePageLink"_s << window << QRect(190, 370, 131, 20) << QString();
    QTest::newRow("recommendLabel") << u"recommendLabel"_s << window << QRect(352, 372, 232, 17) << u"如果感觉好用，请推荐给您身边的朋友们！"_s;
}

void TestMainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto *widget = m_window->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The parent is checked along with the geometry, since the same rectangle under another parent
    // would be another place in the window.
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
    if (!text.isEmpty()) {
        // A row with a text names either a button or a label, so whatever is not a button is read
        // as a label.
        if (auto *button = qobject_cast<QPushButton *>(widget))
            QCOMPARE(button->text(), text);
        else
            QCOMPARE(qobject_cast<QLabel *>(widget)->text(), text);
    }
}

// Sizes are in points, as the design gives them. The test turns them into pixels for the screen at
// hand; at 96 dots per inch, 28 points are 28 × 96 / 72, about 37 pixels.
void TestMainWindow::texts_largestSizeThatFits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("designPointSize");
    QTest::newRow("welcomeLabel") << u"welcomeLabel"_s << 28;
    QTest::newRow("homePageLink") << u"homePageLink"_s << 10;
    QTest::newRow("chatLink") << u"chatLink"_s << 8;
}

// Whatever face stands in for the design one: the text is not cut, and is
// drawn as large as the label allows, up to its design size.
void TestMainWindow::texts_largestSizeThatFits()
{
    QFETCH(QString, name);
    QFETCH(int, designPointSize);
    auto *label = m_window->findChild<QLabel *>(name);
    QVERIFY(label);
    QVERIFY(!label->text().isEmpty());
    // Starts from the label's current font and puts only the design size back, so that family and
    // weight stay those really used for drawing.
    QFont design = label->font();
    design.setPointSize(designPointSize);
    // Without a measurable font every width would be meaningless, so the test is skipped and
    // neither passes nor fails.
    if (QFontInfo(label->font()).pixelSize() <= 0)
        QSKIP("This platform plugin has no fonts to measure with (offscreen on Windows)");
    verifyLargestSizeThatFits(*label, QFontInfo(design).pixelSize());
}

// The label's text is not wider than the label (unless at 8 px), and one pixel
// larger would be, unless it is at its design size already.
void TestMainWindow::verifyLargestSizeThatFits(const QLabel &label, int designSize)
{
    // Measures the label's text with its own font at another pixel size, leaving the label itself
    // untouched.
    const auto advanceAt = [&](int pixelSize) {
        QFont font = label.font();
        font.setPixelSize(pixelSize);
        return QFontMetrics(font).horizontalAdvance(label.text());
    };
    const int size = QFontInfo(label.font()).pixelSize();
    const int width = label.width();
    QVERIFY2(size <= designSize, qPrintable(u"%1 px, design %2 px"_s.arg(size).arg(designSize)));
    QVERIFY2(advanceAt(size) <= width || size == 8, qPrintable(u"%1 px is too wide for %2"_s.arg(size).arg(width)));
    // With a design size of 37, a label 406 pixels wide and a font of 30 pixels, the text must be
    // at most 406 wide at 30 and wider than 406 at 31. At the design size itself there is no
    // larger size to try.
    if (size < designSize)
        QVERIFY2(advanceAt(size + 1) > width, qPrintable(u"%1 px would fit %2 too"_s.arg(size + 1).arg(width)));
}

// The widths are given relative to the text's own width, because that differs with the fonts of
// each platform. For a text 400 pixels wide at the design size, the rows give widths of 480, 400,
// 399, 360, 200 and 20. The value -1.0 is a marker for "one pixel less", not a factor.
void TestMainWindow::fitTextToWidth_largestSizeThatFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("widthAtDesign"); // the label's width over the text's at its design size
    const QString welcome = u"欢迎使用QoravinTXT合并器"_s;
    const QString latin = u"http://example.com"_s;
    for (const auto &[text, bold] : {std::pair{welcome, true}, std::pair{latin, false}}) {
        const char *name = bold ? "welcome" : "latin";
        QTest::addRow("%s, wide enough", name) << text << bold << 1.2;
        QTest::addRow("%s, just wide enough", name) << text << bold << 1.0;
        QTest::addRow("%s, a pixel short", name) << text << bold << -1.0;
        // addRow() formats like printf, so the percent sign has to be doubled to appear once in
        // the row's name.
        QTest::addRow("%s, 90 %%", name) << text << bold << 0.9;
        QTest::addRow("%s, half", name) << text << bold << 0.5;
        QTest::addRow("%s, far too narrow", name) << text << bold << 0.05;
    }
}

// Whatever the width: the largest size up to the design one at which the text
// fits, the design font left as it is where it fits, and never below 8 px.
void TestMainWindow::fitTextToWidth_largestSizeThatFits()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(double, widthAtDesign);
    // A label of its own, made a child of the window for its surroundings. Being on the stack, it
    // is destroyed at the end of the test and takes itself off the window's list of children
    // before cleanup() deletes the window.
    QLabel label(text, m_window);
    QFont design = m_window->font();
    design.setPointSize(28);
    design.setBold(bold);
    label.setFont(design);
    const int designSize = QFontInfo(design).pixelSize();
    if (designSize <= 0)
        QSKIP("This platform plugin has no fonts to measure with (offscreen on Windows)");
    const auto advanceAt = [&](int pixelSize) {
        QFont font = design;
        font.setPixelSize(pixelSize);
        return QFontMetrics(font).horizontalAdvance(text);
    };
    const int designAdvance = advanceAt(designSize);
    // Any negative factor means one pixel too narrow: the smallest shortage that must make the
    // text shrink.
    const int width = widthAtDesign < 0 ? designAdvance - 1 : int(designAdvance * widthAtDesign);
    label.resize(width, 60);

    fitTextToWidth(&label);
    // When the text fits, the whole font must be equal to the design font, including its size in
    // points. Comparing pixel sizes alone would miss a font that had been set again in pixels.
    if (width >= designAdvance) {
        QCOMPARE(label.font(), design);
        return;
    }
    const int size = QFontInfo(label.font()).pixelSize();
    QVERIFY2(size < designSize, qPrintable(u"%1 px"_s.arg(size)));
    verifyLargestSizeThatFits(label, designSize);
}

// Every text of the window is whole with this platform's fonts at this
// screen's scale: no wider than the room its label or button gives it, and
// no taller. At 150 % a font is drawn at 1.5 times its size in pixels, and
// hinting there can make it measure wider than at 100 %.
void TestMainWindow::texts_fitTheirWidgets()
{
    // Where the run asks for a scaled screen, it must have one: else it would
    // check the 100 % layout again.
    if (const QString ratio = qEnvironmentVariable("TXTMERGE_DEVICE_PIXEL_RATIO"); !ratio.isEmpty())
        QCOMPARE(m_window->devicePixelRatio(), ratio.toDouble());
    if (QFontInfo(m_window->font()).pixelSize() <= 0)
        QSKIP("This platform plugin has no fonts to measure with (offscreen on Windows)");
    int checked = 0;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        QString text;
        QRect room;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
            // A label's margin is kept free on all four sides, so with a margin of 2 the text has
            // 4 pixels less in each direction than the contents rectangle.
            room = label->contentsRect().marginsRemoved(QMargins(1, 1, 1, 1) * label->margin());
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            // The style is asked for the inside of the button, because frame and padding differ
            // from style to style. The option has to carry the button's state and text for the
            // answer to fit this button.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            text = option.text;
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        }
        // Widgets that are neither label nor button have left the text empty and drop out here, as
        // do labels with pictures only and the hidden ones.
        if (text.isEmpty() || !widget->isVisible())
            continue;
        const QFontMetrics metrics(widget->font());
        const int width = metrics.horizontalAdvance(text);
        // The height is that of the drawn glyphs, not of a full text line. A label somewhat lower
        // than the font's line height still passes if nothing of the text itself is cut.
        const int height = metrics.tightBoundingRect(text).height();
        QVERIFY2(width <= room.width() && height <= room.height(),
            qPrintable(u"%1 \"%2\": %3x%4 px in %5x%6"_s.arg(widget->objectName(), text)
                           .arg(width)
                           .arg(height)
                           .arg(room.width())
                           .arg(room.height())));
        ++checked;
    }
    QVERIFY2(checked >= 10, "the six buttons and four texts"); // a text not found is not checked
}

// Where the design face is missing and Noto Sans CJK SC stands in, every text of
// the window comes from its regular face; bold is drawn from it, still bold.
void TestMainWindow::fonts_oneChineseFaceForEveryText()
{
    if (QFontDatabase::hasFamily(u"MS Sans Serif"_s) || !QFontDatabase::hasFamily(u"Noto Sans CJK SC"_s))
        QSKIP("Only where Noto Sans CJK SC stands in for the design face");
    QHeaderView *header = child<QTreeView>("fileListView")->header();
    QFont headerMeasure = header->font(); // Qt sizes header sections in bold
    headerMeasure.setBold(true);
    // The names serve as failure messages. Window, labels, button and header are all tried because
    // each may carry a font set in a different way, and one of them could fall back to another
    // face.
    const QList<std::pair<const char *, QFont>> fonts = {
        {"window", m_window->font()},
        {"welcomeLabel", child<QLabel>("welcomeLabel")->font()},
        {"homePageLink", child<QLabel>("homePageLink")->font()},
        {"addButton", child<QPushButton>("addButton")->font()},
        {"header, as measured", headerMeasure},
    };
    for (const auto &[name, font] : fonts) {
        const QFontInfo info(font);
        QVERIFY2(info.family() == u"Noto Sans CJK SC"_s, name);
        QVERIFY2(info.styleName() == u"Regular"_s, qPrintable(u"%1: %2"_s.arg(QLatin1StringView(name), info.styleName())));
    }
    // The style name alone cannot tell whether the title still looks bold, since the face is the
    // regular one; the resolved weight has to be asked for separately. The button is the
    // counter-check that boldness has not spread to ordinary text.
    QVERIFY(QFontInfo(child<QLabel>("welcomeLabel")->font()).bold());
    QVERIFY(!QFontInfo(child<QPushButton>("addButton")->font()).bold());
}

void TestMainWindow::hiddenLabels_stayHidden()
{
    for (const char *name : {"adLabel1", "adLabel2", "adLabel3", "adLabel4", "adLabel"}) {
        auto *label = child<QLabel>(name);
        QVERIFY2(label, name);
        QCOMPARE(label->parentWidget()->objectName(), u"bodyPanel"_s);
        QCOMPARE(label->y(), 325);
        // isHidden() is true for a widget hidden by itself. It would stay false for one that is
        // invisible merely because its parent is not shown, so this proves that the labels
        // themselves are switched off.
        QVERIFY(label->isHidden());
    }
}

void TestMainWindow::focusOrder()
{
    // The buttons bottom to top, then the list, then the two footer links.
    const QStringList expected = {u"mergeButton"_s, u"downButton"_s, u"upButton"_s, u"clearButton"_s, u"removeButton"_s,
                                  u"addButton"_s, u"fileListView"_s, u"chatLink"_s, u"homePageLink"_s, u"mergeButton"_s};
    // The first control of the order has the focus when the window opens.
    QWidget *start = child<QWidget>("mergeButton");
    // Keyboard focus belongs to the active window, and a window started by a test runner is not
    // sure to become active by itself.
    QApplication::setActiveWindow(m_window);
    QTRY_COMPARE(QApplication::focusWidget(), start);
    QTRY_COMPARE(QApplication::focusWidget(), start);
    QStringList seen = {start->objectName()};
    // The ten names need nine Tab presses, because the first is already noted. Each press goes to
    // the widget that has the focus at that moment, so one control that swallows Tab would show as
    // a repeated name.
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(seen, expected);
}

// The view's settings are checked on an empty list first; a single file is then added to see what
// a row shows.
void TestMainWindow::list_columnsAndSettings()
{
    auto *list = child<QTreeView>("fileListView");
    QCOMPARE(list->model(), m_window->fileList());
    QCOMPARE(list->model()->rowCount(), 0);
    QHeaderView *header = list->header();
    QCOMPARE(header->count(), 3);
    QCOMPARE(header->sectionSize(0), 200);
    QCOMPARE(header->sectionSize(1), 75);
    // The three columns add up to 200 + 75 + 600 = 875 pixels, against a view 453 pixels wide, so
    // the scroll bar below must have a range.
    QCOMPARE(header->sectionSize(2), 600);
    QVERIFY(!header->sectionsClickable());
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(list->editTriggers() & QAbstractItemView::EditKeyPressed);
    QVERIFY(!list->rootIsDecorated());
    // Wider than the list, so it scrolls sideways.
    QVERIFY(list->horizontalScrollBar()->maximum() > 0);
    const QPalette pal = list->palette();
    // With equal colours the chosen row looks the same after a click on one of the buttons has
    // taken the focus from the list.
    QCOMPARE(pal.color(QPalette::Inactive, QPalette::Highlight), pal.color(QPalette::Active, QPalette::Highlight));

    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "abc"));
    m_window->appendDroppedUrls({QUrl::fromLocalFile(m_dir->filePath(u"a.txt"_s))});
    // The icon has to be there as soon as the row is. The tooltip depends on the file's contents,
    // which are read in the background, so that check waits.
    const QVariant icon = list->model()->index(0, 0).data(Qt::DecorationRole);
    QVERIFY(!qvariant_cast<QIcon>(icon).isNull());
    // The tooltip tells the file's text encoding and line breaks, once they are read.
    QTRY_COMPARE(list->model()->index(0, 2).data(Qt::ToolTipRole).toString(), u"编码：ASCII\n换行符：无\n结尾没有换行"_s);
}

// An empty name stands for the window's icon, which is no child widget and is checked in another
// way.
void TestMainWindow::pictures_shown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("window icon") << QString() << QSize(48, 48);
    QTest::newRow("chatIcon") << u"chatIcon"_s << QSize(32, 32);
    QTest::newRow("homePageIcon") << u"homePageIcon"_s << QSize(32, 32);
    QTest::newRow("bannerLabel") << u"bannerLabel"_s << QSize(150, 70);
}

void TestMainWindow::pictures_shown()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    if (name.isEmpty()) {
        // The icon must offer exactly this one size; a second size or a missing picture would both
        // change the list.
        QCOMPARE(m_window->windowIcon().availableSizes(), QList<QSize>{size});
        return;
    }
    auto *label = m_window->findChild<QLabel *>(name);
    QVERIFY(label);
    // The picture's own size is compared, which a missing or unreadable resource would leave at
    // zero.
    QCOMPARE(label->pixmap().size(), size);
}

// b.txt is added twice, once by the drop and once by the dialog, which shows that a file already
// listed is added again and not skipped. The four rows are the dropped file and then the three
// chosen ones.
void TestMainWindow::addDialog_appendsChosenFilesInOrder()
{
    QVERIFY(writeFile(m_dir->filePath(u"b.txt"_s), "bb"));
    QVERIFY(writeFile(m_dir->filePath(u"a.TXT"_s), QByteArray(2048, 'a')));
    QVERIFY(writeFile(m_dir->filePath(u"第1章.txt"_s), ""));
    QVERIFY(writeFile(m_dir->filePath(u"c.log"_s), "no"));
    m_window->appendDroppedUrls({QUrl::fromLocalFile(m_dir->filePath(u"b.txt"_s))});

    QStringList chosen;
    // The click on the button does not return until the dialog is closed, so the dialog's part
    // must be scheduled before it. The timer fires in the dialog's event loop. pollModals() leaves
    // a dialog named openDialog alone, so the two do not compete for it.
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->nameFilters(), QStringList{u"文本文档(*.txt)"_s});
        QCOMPARE(dlg->defaultSuffix(), u"txt"_s);
        QCOMPARE(dlg->fileMode(), QFileDialog::ExistingFiles);
        QVERIFY(!dlg->windowTitle().isEmpty());
        dlg->setDirectory(m_dir->path());
        // The filter lists upper-case names too, and hides other extensions.
        auto *view = dlg->findChild<QListView *>(u"listView"_s);
        QVERIFY(view);
        // The folder holds four files. c.log is filtered out, and a.TXT is kept although the
        // filter is written in lower case.
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
        // Several names in quotation marks, separated by spaces, are how Qt's file dialog takes
        // more than one file from its name field.
        dlg->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(uR"("第1章.txt" "a.TXT" "b.txt")"_s);
        // Read in the same call as the acceptance: the dialog may re-sort its
        // view (and so the order of the chosen files) whenever events run.
        chosen = dlg->selectedFiles();
        QMetaObject::invokeMethod(dlg, "accept");
    });
    QTest::mouseClick(child<QPushButton>("addButton"), Qt::LeftButton);

    // Appended after the dropped file, in the order the dialog lists them.
    QStringList sorted = chosen;
    // The dialog's order is not fixed, so the set of files is compared sorted, and the list is
    // then compared with the order the dialog really reported.
    sorted.sort();
    QCOMPARE(sorted, (QStringList{m_dir->filePath(u"a.TXT"_s), m_dir->filePath(u"b.txt"_s),
                                  m_dir->filePath(u"第1章.txt"_s)}));
    QCOMPARE(locations(), QStringList{m_dir->filePath(u"b.txt"_s)} + chosen);
    FileListModel *model = m_window->fileList();
    const int chapter = int(locations().indexOf(m_dir->filePath(u"第1章.txt"_s)));
    QCOMPARE(model->entry(chapter).name, u"第1章.txt"_s);
    // Sizes are read in the background, so the size texts are compared only when no row is waiting
    // for its facts. The 2048 bytes show as 2 KB and the empty file as 0 KB.
    QTRY_COMPARE(model->pendingFacts(), 0);
    QCOMPARE(model->entry(chapter).sizeText(), u"0 KB"_s);
    QCOMPARE(model->entry(int(locations().indexOf(m_dir->filePath(u"a.TXT"_s)))).sizeText(), u"2 KB"_s);
}

void TestMainWindow::addDialog_cancelAddsNothing()
{
    // Scheduled before the click for the same reason as in the test of the accepted dialog: the
    // click waits for the dialog to close.
    QTimer::singleShot(0, this, [] {
        if (QWidget *dlg = QApplication::activeModalWidget())
            qobject_cast<QDialog *>(dlg)->reject();
    });
    QTest::mouseClick(child<QPushButton>("addButton"), Qt::LeftButton);
    QCOMPARE(m_window->fileList()->rowCount(), 0);
}

// Every name is a near miss of ".txt" in its own way: other case, other suffix, a suffix after it,
// no suffix, a folder, and a web address. The names that end exactly in ".txt" and are local get a
// row, even if a folder bears the name; "b.TXT" does not.
void TestMainWindow::drop_appendsOnlyTxt()
{
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "a"));
    QVERIFY(writeFile(m_dir->filePath(u"b.TXT"_s), "b"));
    QVERIFY(writeFile(m_dir->filePath(u"c.log"_s), "c"));
    QVERIFY(writeFile(m_dir->filePath(u"notes.txt.bak"_s), "n"));
    QVERIFY(writeFile(m_dir->filePath(u"readme"_s), "r"));
    QVERIFY(QDir(m_dir->path()).mkdir(u"x.txt"_s));
    QStringList names = {u"a.txt"_s, u"b.TXT"_s, u"c.log"_s, u"notes.txt.bak"_s, u"readme"_s, u"x.txt"_s};
    QList<QUrl> urls;
    for (const QString &n : names)
        urls.append(QUrl::fromLocalFile(m_dir->filePath(n)));
    urls.append(QUrl(u"https://example.com/web.txt"_s));

    // Through the real drop path of the window.
    QMimeData mime;
    mime.setUrls(urls);
    // The list's geometry is relative to its panel. That panel starts at the window's top left
    // corner, so the point is valid in the window's coordinates too.
    const QPoint at = child<QWidget>("fileListView")->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window, &enter);
    // A real drag delivers the drop only after the enter event was accepted. Events sent by hand
    // would arrive either way, so the acceptance needs its own check.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window, &drop);

    QCOMPARE(locations(), (QStringList{m_dir->filePath(u"a.txt"_s), m_dir->filePath(u"x.txt"_s)}));
    QTRY_COMPARE(m_window->fileList()->pendingFacts(), 0);
    // The folder is told apart only when its facts are read: it has its row at once, and the size
    // column then says that it cannot be merged.
    QCOMPARE(m_window->fileList()->entry(1).sizeText(), u"文件夹，不能合并"_s); // a folder named x.txt

    // A drop with nothing to add leaves no step to undo.
    auto *history = m_window->findChild<QUndoStack *>();
    QVERIFY(history);
    // Two rows came from the one drop, yet there is a single undo step.
    QCOMPARE(history->count(), 1);
    QMimeData others;
    others.setUrls({QUrl::fromLocalFile(m_dir->filePath(u"c.log"_s))});
    m_window->appendDroppedUrls(others.urls());
    QCOMPARE(history->count(), 1);
    QCOMPARE(m_window->fileList()->rowCount(), 2);
}

void TestMainWindow::appendFiles_likeDialogPaths()
{
    // Start-up arguments: no extension test, relative paths made absolute,
    // a missing file gets a row that says it cannot be read.
    QVERIFY(writeFile(m_dir->filePath(u"notes.md"_s), "m"));
    // The current folder gives the relative names their meaning. It is changed back right after
    // the call, so the names must have been made absolute by then, and the test folder is no
    // longer in use when cleanup() removes it; Windows would refuse to delete a current folder.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_window->appendFiles({u"notes.md"_s, u"missing.txt"_s});
    QDir::setCurrent(QDir::tempPath());
    QCOMPARE(locations(), (QStringList{m_dir->filePath(u"notes.md"_s), m_dir->filePath(u"missing.txt"_s)}));
    QTRY_COMPARE(m_window->fileList()->pendingFacts(), 0);
    QCOMPARE(m_window->fileList()->entry(1).sizeText(), FileListTexts::unmeasurableSizeText());
}

void TestMainWindow::merge_tooFewEntries_warns_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("text");
    QTest::newRow("no entry") << 0 << u"没有需要合并的文件，请先选择！"_s;
    QTest::newRow("one entry") << 1 << u"需要合并的文件数量应大于1，请继续选择文件！"_s;
}

void TestMainWindow::merge_tooFewEntries_warns()
{
    QFETCH(int, entries);
    QFETCH(QString, text);
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "a"));
    // One entry goes straight into the model; for no entry the list stays as init() left it. The
    // file is written in both cases and simply not listed in the first.
    if (entries == 1)
        m_window->fileList()->appendPaths({m_dir->filePath(u"a.txt"_s)});

    // The focus starts on the list, so finding it on the add button at the end shows that the
    // warning moved it there, where the user can go on.
    child<QWidget>("fileListView")->setFocus();
    onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    pressMerge();

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].title, u"提示"_s);
    QCOMPARE(m_messages[0].text, text);
    QCOMPARE(m_messages[0].icon, QMessageBox::Warning);
    QCOMPARE(m_messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(m_unexpected, QStringList()); // and no save dialog
    QCOMPARE(m_window->focusWidget(), child<QWidget>("addButton"));
}

void TestMainWindow::merge_writesListOrderAndReportsSuccess()
{
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "1"));
    QVERIFY(writeFile(m_dir->filePath(u"b.txt"_s), "2\r\n"));
    QVERIFY(writeFile(m_dir->filePath(u"c.txt"_s), "\xEF\xBB\xBF" "3"));
    QVERIFY(writeFile(m_dir->filePath(u"merged.txt"_s), "an older file, replaced without a question"));
    FileListModel *model = m_window->fileList();
    model->appendPaths({m_dir->filePath(u"a.txt"_s), m_dir->filePath(u"b.txt"_s), m_dir->filePath(u"c.txt"_s)});
    // Row 2 is moved to before row 1, which turns a, b, c into a, c, b. The output then proves
    // that the list's present order counts, not the order of adding or of the names.
    QVERIFY(model->moveRows(QModelIndex(), 2, 1, QModelIndex(), 1)); // a, c, b

    saveAs(u"merged"_s); // the default suffix makes it merged.txt
    onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    pressMerge();

    QCOMPARE(m_unexpected, QStringList());
    QVERIFY(m_modals.isEmpty());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].title, u"提示"_s);
    QCOMPARE(m_messages[0].text, u"恭喜，文件合并成功！"_s);
    QCOMPARE(m_messages[0].icon, QMessageBox::Information);
    QCOMPARE(m_messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(m_messages[0].cursorRestored);
    QFile out(m_dir->filePath(u"merged.txt"_s));
    QVERIFY(out.open(QIODevice::ReadOnly));
    // The files are joined as they are: "1", then c with its byte order mark and "3", then "2"
    // with its line break. The literal is split after \xBF because a hexadecimal escape would
    // otherwise take the digits behind it as its own.
    QCOMPARE(out.readAll(), QByteArray("1\xEF\xBB\xBF" "32\r\n"));
    // Three sources and the output make four; a temporary file left behind would make five.
    QCOMPARE(listing(m_dir->path()).size(), 4);
}

// The merge reads the files itself; the list's facts need not be known yet.
void TestMainWindow::merge_whileFactsPending_isByteExact()
{
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "first\n"));
    // The length is given because the bytes contain a zero, at which a plain C string would end:
    // two bytes for a character, CR, LF, the zero and an "x" make 6.
    QVERIFY(writeFile(m_dir->filePath(u"b.txt"_s), QByteArray("\xD6\xD0\r\n\0x", 6)));
    QVERIFY(writeFile(m_dir->filePath(u"c.txt"_s), ""));
    // Shared with the reader thread, which outlives this function (the window goes in cleanup()).
    const auto inFirstRead = std::make_shared<QSemaphore>();
    const auto carryOn = std::make_shared<QSemaphore>();
    FileListModel *model = m_window->fileList();
    model->setFactsReadFunction([inFirstRead, carryOn](const QString &path) {
        inFirstRead->release();
        carryOn->acquire();
        return readFileFacts(path);
    });
    // However the test ends, the reader must not stay blocked: the window waits for it.
    const auto unblock = qScopeGuard([carryOn] { carryOn->release(4); });
    m_window->appendFiles({m_dir->filePath(u"a.txt"_s), m_dir->filePath(u"b.txt"_s), m_dir->filePath(u"c.txt"_s),
                           m_dir->filePath(u"a.txt"_s)});
    // Proves that the reader thread is really stuck inside a read. Without it the merge might be
    // tested before any reading had begun.
    QVERIFY(inFirstRead->tryAcquire(1, 5000));
    QCOMPARE(model->pendingFacts(), 4);

    mergeSucceeds(u"merged"_s);
    if (QTest::currentTestFailed())
        return;
    // The bytes add up to 6 + 6 + 0 + 6 = 18: a, b, the empty c, and a once more. A file listed
    // twice is merged twice, and neither the zero byte nor the bytes that are no UTF-8 are
    // touched.
    QCOMPARE(readFile(m_dir->filePath(u"merged.txt"_s)), QByteArray("first\n\xD6\xD0\r\n\0xfirst\n", 18));
    // Still four after the merge, so it neither waited for the facts nor let them through.
    QCOMPARE(model->pendingFacts(), 4);
    carryOn->release(4);
    QTRY_COMPARE(model->pendingFacts(), 0);
    QCOMPARE(model->entry(1).size, 6);
}

// Merging while a long add is still going in merges every file added.
void TestMainWindow::merge_whileAdding_takesEveryFile()
{
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "a"));
    QVERIFY(writeFile(m_dir->filePath(u"b.txt"_s), "bc"));
    auto *actions = m_window->findChild<ListActions *>();
    QVERIFY(actions);
    // Three full slices and one path more, so the add takes four turns and its last slice is not a
    // full one.
    constexpr int count = 3 * AddQueue::SliceSize + 1;
    // Slower than a turn's budget: one slice a turn.
    actions->appendPaths(count, [this](qsizetype i) -> QString {
        if (i % AddQueue::SliceSize == 0)
            QTest::qSleep(12);
        return m_dir->filePath(i % 3 == 1 ? u"b.txt"_s : u"a.txt"_s);
    });
    QVERIFY(actions->isAdding());
    // The first slice is in the list when the call returns; the rest is still to come when the
    // merge button is pressed.
    QCOMPARE(m_window->fileList()->rowCount(), AddQueue::SliceSize);

    mergeSucceeds(u"merged"_s);
    if (QTest::currentTestFailed())
        return;
    QByteArray expected;
    // Follows the same rule as the path function, so the output starts "a", "bc", "a", "a", "bc".
    // A missing or swapped slice would show in the bytes as well as in the row count.
    for (int i = 0; i < count; ++i)
        expected += i % 3 == 1 ? "bc" : "a";
    QCOMPARE(readFile(m_dir->filePath(u"merged.txt"_s)), expected);
    QCOMPARE(m_window->fileList()->rowCount(), count);
    QVERIFY(!actions->isAdding());
}

// An empty queue at the end shows that the save dialog did appear and was cancelled. Without that
// check the test would also pass if the button did nothing at all.
void TestMainWindow::merge_cancelledSaveDialog_doesNothing()
{
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "a"));
    QVERIFY(writeFile(m_dir->filePath(u"b.txt"_s), "b"));
    m_window->fileList()->appendPaths({m_dir->filePath(u"a.txt"_s), m_dir->filePath(u"b.txt"_s)});
    const QStringList before = listing(m_dir->path());

    onModal<QFileDialog>([](QFileDialog *dlg) { dlg->reject(); });
    pressMerge();

    QVERIFY(m_modals.isEmpty());
    QCOMPARE(m_unexpected, QStringList());
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(listing(m_dir->path()), before);
    QVERIFY(!QApplication::overrideCursor());
}

// picks is played back in order: true chooses the book's filter, false the text's. In the third
// row the name has no suffix to exchange, so the field keeps "全书" and only the dialog's default
// suffix changes.
void TestMainWindow::saveDialog_filterDecidesTheSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<bool>>("picks"); // true: the book's filter
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("a text's name becomes a book's") << u"全书.txt"_s << QList<bool>{true} << u"全书.epub"_s << u"epub"_s;
    QTest::newRow("and back") << u"全书.txt"_s << QList<bool>{true, false} << u"全书.txt"_s << u"txt"_s;
    QTest::newRow("a name without suffix gets the book's") << u"全书"_s << QList<bool>{true} << u"全书"_s << u"epub"_s;
}

// The proposed name follows the filter; a name typed without a suffix gets the filter's.
void TestMainWindow::saveDialog_filterDecidesTheSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QList<bool>, picks);
    QFETCH(QString, shown);
    QFETCH(QString, suffix);
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "a"));
    QVERIFY(writeFile(m_dir->filePath(u"b.txt"_s), "b"));
    m_window->fileList()->appendPaths({m_dir->filePath(u"a.txt"_s), m_dir->filePath(u"b.txt"_s)});
    const QStringList before = listing(m_dir->path());
    // Capturing by reference is possible because pressMerge() waits for the dialog, and all these
    // variables live until after it. The name is typed before the filters are picked, the other
    // way round than in saveAs(), since the change of the name is what is tested.
    onModal<QFileDialog>([&](QFileDialog *dlg) {
        dlg->setDirectory(m_dir->path());
        auto *name = dlg->findChild<QLineEdit *>(u"fileNameEdit"_s);
        name->setText(typed);
        for (const bool book : picks)
            pickFilter(dlg, book);
        QCOMPARE(name->text(), shown);
        QCOMPARE(dlg->defaultSuffix(), suffix);
        dlg->reject();
    });
    pressMerge();
    QVERIFY(m_modals.isEmpty());
    QCOMPARE(m_unexpected, QStringList());
    QCOMPARE(listing(m_dir->path()), before);
}

// The chapters hold one byte each, "1" and "2", so that a merged text is easy to compare. The
// folder's name is what the book dialog later proposes as the title, and cover.png beside the
// chapters is what it proposes as the cover.
void TestMainWindow::listBookChapters(const QByteArray &cover)
{
    const QDir book(m_dir->filePath(u"雨夜归人"_s));
    QVERIFY(book.mkpath(u"."_s));
    QVERIFY(writeFile(book.filePath(u"第1章.txt"_s), "1"));
    QVERIFY(writeFile(book.filePath(u"第2章.txt"_s), "2"));
    if (cover.isEmpty()) {
        // A genuine PNG, written by Qt in the folder. Given bytes are written as they are instead,
        // which lets a test put something unusable there under the same name.
        QImage picture(30, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(book.filePath(u"cover.png"_s)));
    } else {
        QVERIFY(writeFile(book.filePath(u"cover.png"_s), cover));
    }
    m_window->fileList()->appendPaths({book.filePath(u"第1章.txt"_s), book.filePath(u"第2章.txt"_s)});
}

// The name that is written decides between book and text. A typed suffix is kept as typed, even
// ".EPUB"; "雨夜.上" has a dot but no suffix the program knows, so ".epub" is added to the whole
// name; a typed ".txt" wins over the book's filter.
void TestMainWindow::merge_book_asksForItsFactsFirst_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("bookFilter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("book");
    QTest::newRow("typed .epub") << u"全书.epub"_s << false << u"全书.epub"_s << true;
    QTest::newRow("typed .EPUB") << u"全书.EPUB"_s << false << u"全书.EPUB"_s << true;
    QTest::newRow("the book's filter, no suffix") << u"全书"_s << true << u"全书.epub"_s << true;
    QTest::newRow("the book's filter, another suffix") << u"雨夜.上"_s << true << u"雨夜.上.epub"_s << true;
    QTest::newRow("the book's filter, typed .txt: a text") << u"全书.txt"_s << true << u"全书.txt"_s << false;
}

// A book asks for its title, author and cover, prefilled from the chapters'
// folder; a text asks nothing.
void TestMainWindow::merge_book_asksForItsFactsFirst()
{
    QFETCH(QString, typed);
    QFETCH(bool, bookFilter);
    QFETCH(QString, written);
    QFETCH(bool, book);
    listBookChapters();
    // Renamed in the list: a book's chapter is titled as the list shows it.
    FileListModel *list = m_window->fileList();
    // Only the name shown in the list changes; the file on disk is still 第2章.txt. The book's table
    // of contents below must therefore say "第二章 风雨".
    QVERIFY(list->setData(list->index(1, FileListModel::NameColumn), u"第二章 风雨.txt"_s));
    saveAs(typed, bookFilter);
    QString proposed;
    // The handler is queued only for a book. If a text brought up the dialog all the same,
    // pollModals() would note its title in m_unexpected and the test would fail.
    if (book) {
        onModal<BookInfoDialog>([&proposed](BookInfoDialog *dlg) {
            auto *author = dlg->findChild<QLineEdit *>(u"authorEdit"_s);
            // Title, author and cover are joined with "|" into one string, so a single comparison
            // covers all three. The expected value has an empty place between the bars: no author
            // is proposed.
            proposed = dlg->findChild<QLineEdit *>(u"titleEdit"_s)->text() + u'|' + author->text() + u'|'
                + QDir::fromNativeSeparators(dlg->findChild<QLineEdit *>(u"coverEdit"_s)->text());
            author->setText(u"江南"_s);
            QTest::mouseClick(dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
    }
    onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    pressMerge();

    QCOMPARE(m_unexpected, QStringList());
    QVERIFY(m_modals.isEmpty());
    // For a text the string was never filled, so it must still equal an empty one.
    QCOMPARE(proposed, book ? u"雨夜归人||"_s + m_dir->filePath(u"雨夜归人/cover.png"_s) : QString());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, u"恭喜，文件合并成功！"_s);
    QVERIFY2(QFileInfo(m_dir->filePath(written)).isFile(), qPrintable(listing(m_dir->path()).join(u'\n')));
    const QByteArray bytes = readFile(m_dir->filePath(written));
    if (!book) {
        QCOMPARE(bytes, QByteArray("12"));
        return;
    }
    // The book the dialog described: its title, the author typed, the cover, a chapter per file.
    const BookFiles files = readBook(bytes);
    QVERIFY(files.ok);
    const QString opf = QString::fromUtf8(files.files.value(u"OEBPS/content.opf"_s));
    QVERIFY2(opf.contains(u"<dc:title>雨夜归人</dc:title>"_s) && opf.contains(u"江南</dc:creator>"_s), qPrintable(opf));
    QVERIFY(files.names.contains(u"OEBPS/images/cover.png"_s));
    // One entry per chapter in list order, each as title and target file. The titles come without
    // ".txt".
    QCOMPARE(navOutline(files.files.value(u"OEBPS/nav.xhtml"_s)),
             u"第1章>text/c0001.xhtml;第二章 风雨>text/c0002.xhtml"_s);
}

void TestMainWindow::merge_bookDialogEscaped_writesNothing()
{
    listBookChapters();
    QVERIFY(writeFile(m_dir->filePath(u"全书.epub"_s), "kept as it was"));
    const QStringList before = listing(m_dir->path());
    saveAs(u"全书.epub"_s);
    // Escape is sent as a key, not as a call of reject(), so the dialog's own handling of the key
    // is part of the test.
    onModal<BookInfoDialog>([](BookInfoDialog *dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
    pressMerge();

    QVERIFY(m_modals.isEmpty());
    QCOMPARE(m_unexpected, QStringList());
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(m_dir->filePath(u"全书.epub"_s)), QByteArray("kept as it was"));
    QVERIFY(!QApplication::overrideCursor());
}

// An empty cover means the small valid picture, and an empty title means the one the dialog
// proposes, so each row spoils one thing only. The message parts are looked for one by one, since
// the rest of the message is not at issue.
void TestMainWindow::merge_badBook_warnsAndKeepsOutput_data()
{
    QTest::addColumn<QByteArray>("cover"); // the folder's cover.png
    QTest::addColumn<QString>("title");    // typed in the dialog; empty: as proposed
    QTest::addColumn<QStringList>("messageParts");
    // One pixel over the limit of 4096 in width, and only 2 pixels high to keep it small. It is
    // encoded into memory because listBookChapters() takes the cover as bytes.
    QImage wide(4097, 2, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QByteArray widePng;
    QBuffer buffer(&widePng);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && wide.save(&buffer, "PNG"));
    QTest::newRow("a cover that is no picture")
        << QByteArray("not a picture") << QString()
        << QStringList{u"不能用作封面的图片"_s, QDir::toNativeSeparators(u"雨夜归人/cover.png"_s),
                       u"封面不是JPEG、PNG或GIF图片"_s};
    QTest::newRow("a cover too wide") << widePng << QString()
                                      << QStringList{u"封面图片太大（4097×2像素），宽和高都不能超过4096像素"_s};
    // The character U+0001 is not allowed in XML 1.0, not even in escaped form, so a title with it
    // cannot be put into the book's metadata.
    QTest::newRow("a title XML cannot hold") << QByteArray() << u"雨夜\x01归人"_s
                                             << QStringList{u"书名中有电子书不能容纳的字符（U+0001"_s};
}

// What the book cannot be made of is said before anything is written.
void TestMainWindow::merge_badBook_warnsAndKeepsOutput()
{
    QFETCH(QByteArray, cover);
    QFETCH(QString, title);
    QFETCH(QStringList, messageParts);
    listBookChapters(cover);
    QVERIFY(writeFile(m_dir->filePath(u"全书.epub"_s), "kept as it was"));
    const QStringList before = listing(m_dir->path());
    saveAs(u"全书.epub"_s);
    onModal<BookInfoDialog>([title](BookInfoDialog *dlg) {
        if (!title.isEmpty())
            dlg->findChild<QLineEdit *>(u"titleEdit"_s)->setText(title);
        // The dialog itself lets the entries through; the refusal is expected afterwards, as a
        // message box with the merge's warning.
        dlg->accept();
    });
    onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    pressMerge();

    QCOMPARE(m_unexpected, QStringList());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].icon, QMessageBox::Warning);
    for (const QString &part : messageParts)
        QVERIFY2(m_messages[0].text.contains(part), qPrintable(m_messages[0].text));
    // The same listing as before means that neither a new output nor a half-written temporary file
    // is in the folder.
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(m_dir->filePath(u"全书.epub"_s)), QByteArray("kept as it was"));
}

void TestMainWindow::merge_failure_warnsAndKeepsExistingOutput()
{
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "a"));
    QVERIFY(writeFile(m_dir->filePath(u"b.txt"_s), "b"));
    QVERIFY(writeFile(m_dir->filePath(u"out.txt"_s), "kept as it was"));
    const QString gone = m_dir->filePath(u"b.txt"_s);
    m_window->fileList()->appendPaths({m_dir->filePath(u"a.txt"_s), gone});
    // The row stays in the list although its file is gone, so the merge is the first to run into
    // it. a.txt before it is readable, which makes this a failure after the work could have begun.
    QVERIFY(QFile::remove(gone)); // deleted after it was listed
    const QStringList before = listing(m_dir->path());

    saveAs(u"out.txt"_s);
    onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    pressMerge();

    QCOMPARE(m_unexpected, QStringList());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].title, u"提示"_s);
    QCOMPARE(m_messages[0].icon, QMessageBox::Warning);
    QCOMPARE(m_messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(m_messages[0].cursorRestored);
    const QString text = m_messages[0].text;
    // The message must say what failed, for which file and why. The path is compared in the
    // platform's own notation, as it is shown to the user.
    QVERIFY2(text.contains(u"无法读取文件"_s) && text.contains(QDir::toNativeSeparators(gone))
                 && text.contains(u"找不到该文件或其所在的文件夹"_s),
             qPrintable(text));
    QCOMPARE(listing(m_dir->path()), before);
    QFile out(m_dir->filePath(u"out.txt"_s));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray("kept as it was"));
}

// The read-only row runs everywhere; the drive rows exist on Windows alone. There the name is
// tried with and without a backslash after the drive, since "X:out.txt" is a valid Windows
// spelling as well, and both must give the same reason.
void TestMainWindow::merge_refusedOutput_warnsAtOnce_data()
{
    QTest::addColumn<QString>("typed"); // in the save dialog
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << u"readonly.txt"_s << u"目标文件是只读的"_s;
#ifdef Q_OS_WIN
    const QString q = missingDrive();
    QTest::newRow("missing drive") << q + u"\\out.txt"_s << u"找不到驱动器 %1"_s.arg(q);
    QTest::newRow("missing drive, no backslash") << q + u"out.txt"_s << u"找不到驱动器 %1"_s.arg(q);
#endif
}

// The save dialog takes names the merge must refuse; the warning says why,
// and nothing is written.
void TestMainWindow::merge_refusedOutput_warnsAtOnce()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "a"));
    QVERIFY(writeFile(m_dir->filePath(u"b.txt"_s), "b"));
    const QString readOnly = m_dir->filePath(u"readonly.txt"_s);
    QVERIFY(writeFile(readOnly, "kept as it was"));
    QVERIFY(setReadOnly(readOnly, true));
    // The write permission is given back however the test ends, because a read-only file can keep
    // the temporary folder from being removed on Windows.
    const auto writable = qScopeGuard([readOnly] { setReadOnly(readOnly, false); });
    m_window->fileList()->appendPaths({m_dir->filePath(u"a.txt"_s), m_dir->filePath(u"b.txt"_s)});
    const QStringList before = listing(m_dir->path());

    saveAs(typed);
    onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    pressMerge();

    QCOMPARE(m_unexpected, QStringList());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].icon, QMessageBox::Warning);
    const QString text = m_messages[0].text;
    QVERIFY2(text.contains(u"无法写入文件"_s) && text.contains(u"原因："_s + reason), qPrintable(text));
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(readOnly), QByteArray("kept as it was"));
    // The flag has to be still set: a refusal that had first made the file writable would pass all
    // the checks above.
    QVERIFY(isReadOnly(readOnly));
}

void TestMainWindow::merge_long_showsProgressAndCancelKeepsOutput_data()
{
    // True stops the merge in its last phase, the flush to disk; false stops it while a file is
    // copied. The expected label tells which phase the dialog was showing.
    QTest::addColumn<bool>("whileFlushing");
    QTest::addColumn<QString>("label");
    QTest::newRow("while copying") << false << u"正在合并文件，请稍候……"_s;
    QTest::newRow("while writing to the disk") << true << u"正在写入磁盘…"_s;
}

void TestMainWindow::merge_long_showsProgressAndCancelKeepsOutput()
{
    QFETCH(bool, whileFlushing);
    QFETCH(QString, label);
    // Large enough for the kernel's copy, which the gate holds up.
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), QByteArray(3 << 20, 'a')));
    QVERIFY(writeFile(m_dir->filePath(u"b.txt"_s), "b"));
    QVERIFY(writeFile(m_dir->filePath(u"out.txt"_s), "kept as it was"));
    m_window->fileList()->appendPaths({m_dir->filePath(u"a.txt"_s), m_dir->filePath(u"b.txt"_s)});
    const QStringList before = listing(m_dir->path());

    FileIo::TestHooks hooks;
#ifdef Q_OS_LINUX
    if (!whileFlushing && !FileIo::kernelCopyPossible(0))
        QSKIP("the gate holds up the kernel's copy between files, which this build's file calls do not use");
    // One hook per row, so the merge runs freely up to the phase under test and stops there.
    if (whileFlushing)
        hooks.beforeSync = &waitAtGate;
    else
        hooks.copy = &gatedCopy;
#else
    if (!whileFlushing)
        QSKIP("the gate holds up the kernel's copy between files (copy_file_range), which only Linux has");
    hooks.beforeSync = &waitAtGate;
#endif
    // Closed before the hooks are set and long before the merge starts, so the first gated call is
    // sure to wait.
    s_gateOpen = false;
    FileIo::setTestHooks(hooks);
    // The gate and the hooks are global, so they must be reset on every way out, a failed check
    // included. Otherwise the merging side would go on waiting, and the merges of later tests
    // would be slowed down too.
    const auto openGate = qScopeGuard([] {
        s_gateOpen = true;
        FileIo::setTestHooks({});
    });

    QElapsedTimer clock;
    // Stays -1 if the progress dialog never comes, which the check of the time below then reports.
    qint64 shownAfter = -1;
    QString shownLabel;
    saveAs(u"out.txt"_s);
    onModal<QProgressDialog>([&](QProgressDialog *progress) {
        shownAfter = clock.elapsed();
        shownLabel = progress->labelText();
        QCOMPARE(progress->windowModality(), Qt::ApplicationModal);
        auto *cancel = progress->findChild<QPushButton *>();
        QVERIFY(cancel);
        // Cancel is clicked while the merge is still held up, and the gate opens afterwards. The
        // other way round the merge could finish before the click and there would be nothing left
        // to cancel.
        QTest::mouseClick(cancel, Qt::LeftButton);
        s_gateOpen = true;
    });
    clock.start();
    pressMerge();

    QVERIFY(m_modals.isEmpty());
    // The dialog is to appear only after about a second, so that a short merge does not flash it.
    // The limit of 900 ms leaves some room for coarse timers; there is no upper limit, since a
    // busy machine may be late.
    QVERIFY2(shownAfter >= 900, qPrintable(QString::number(shownAfter)));
    QCOMPARE(shownLabel, label);
    QCOMPARE(m_unexpected, QStringList());
    QVERIFY(m_messages.isEmpty()); // no success after a cancel, whenever it came
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(m_dir->filePath(u"out.txt"_s)), QByteArray("kept as it was"));
    QVERIFY(!QApplication::overrideCursor());
}

namespace {

// Enough Chinese for detection to be sure of GBK.
const QString GbkChapterText = u"第一章 风雨夜归人\r\n那天晚上雨下得很大，街上几乎没有行人。"_s;

// The text has a CRLF inside but no line break at its end. The tests of the merge options rely on
// both: the first as something to convert, the second as a place where a break can be added.
QByteArray gbkChapter()
{
    return encodeText("GB18030", GbkChapterText);
}

} // namespace

// Opens the list's context menu from the keyboard and clicks the entry, in
// the submenu that holds it if it is not in the menu itself.
void TestMainWindow::pickInMenu(QAction *action)
{
    // Callers pass the result of findChild() straight in, so an action that is not found ends up
    // here as null.
    QVERIFY(action);
    auto *list = child<FileListView>("fileListView");
    list->setFocus();
    // A request from the keyboard needs no position, so the menu opens for the list's current
    // state and not for a row under some point.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(list, &request);
    QMenu *menu = list->contextMenu();
    QTRY_VERIFY(menu->isVisible());
    QMenu *holder = menu;
    for (QAction *entry : menu->actions()) {
        // Submenus are searched one level deep. If one holds the action, a click on its entry
        // opens it, and the final click goes there; otherwise the action has to be in the menu
        // itself, which the check after the loop makes sure of.
        if (entry->menu() && entry->menu()->actions().contains(action)) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            holder = entry->menu();
            QTRY_VERIFY(holder->isVisible());
        }
    }
    QVERIFY(holder->actions().contains(action));
    QTest::mouseClick(holder, Qt::LeftButton, {}, holder->actionGeometry(action).center());
    // The menu is a popup that takes mouse input while it is open. Waiting for it to close keeps
    // the next click of the test from landing in it.
    QTRY_VERIFY(!menu->isVisible());
}

void TestMainWindow::mergeOptions_offAtStart_reachTheMerge_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QByteArray>("expected");

    // GBK text, then UTF-8 with a BOM ending in LF, then ASCII.
    const QByteArray gbk = gbkChapter();
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray utf8 = u"第二章\n"_s.toUtf8();
    QTest::newRow("neither: the plain bytes") << QStringList() << QByteArray(gbk + bom + utf8 + "end");
    // Converting drops the second file's byte order mark, since in the middle of a text it would
    // be a stray character.
    QTest::newRow("convert") << QStringList{u"utf8EncodingAction"_s}
                             << QByteArray(GbkChapterText.toUtf8() + utf8 + "end");
    // A break is added only where the file before lacks one: after the first file, not after the
    // second, which ends in LF, and not at the very end.
    QTest::newRow("line breaks") << QStringList{u"addLineBreaksAction"_s}
                                 << QByteArray(gbk + "\r\n" + bom + utf8 + "end");
    QTest::newRow("both") << QStringList{u"utf8EncodingAction"_s, u"addLineBreaksAction"_s}
                          << QByteArray(GbkChapterText.toUtf8() + "\r\n" + utf8 + "end");
    QTest::newRow("UTF-8 with a mark: one, at the start")
        << QStringList{u"utf8BomEncodingAction"_s} << QByteArray(bom + GbkChapterText.toUtf8() + utf8 + "end");
    // Changing line breaks means decoding the text, so this choice alone turns the output into
    // UTF-8. The CRLF inside the first file becomes LF, and the joins get nothing added.
    QTest::newRow("LF alone: converted to UTF-8")
        << QStringList{u"lfLineBreaksAction"_s} << u"第一章 风雨夜归人\n那天晚上雨下得很大，街上几乎没有行人。第二章\nend"_s.toUtf8();
    // Each heading is the listed name without its extension, followed by an empty line. The first
    // file does not end in a line break, so one is put in before the heading "序章"; the second
    // file's own LF becomes CRLF and serves for the next.
    QTest::newRow("GB18030, CRLF and headings")
        << QStringList{u"gb18030EncodingAction"_s, u"crLfLineBreaksAction"_s, u"insertHeadingsAction"_s}
        << encodeText("GB18030", u"1\r\n\r\n"_s + GbkChapterText + u"\r\n序章\r\n\r\n第二章\r\n3\r\n\r\nend"_s);
    // The second entry is shown as "序章.TXT": its heading is that name.
    QTest::newRow("headings: each in its file's encoding, after the mark")
        << QStringList{u"insertHeadingsAction"_s}
        << QByteArray("1\r\n\r\n" + gbk + "\r\n" + bom + u"序章\n\n"_s.toUtf8() + utf8 + "3\r\n\r\nend");
    QTest::newRow("to Traditional alone: converted to UTF-8")
        << QStringList{u"toTraditionalAction"_s}
        << u"第一章 風雨夜歸人\r\n那天晚上雨下得很大，街上幾乎沒有行人。第二章\nend"_s.toUtf8();
    QTest::newRow("all three")
        << QStringList{u"utf8EncodingAction"_s, u"addLineBreaksAction"_s, u"insertHeadingsAction"_s}
        << QByteArray(u"1\r\n\r\n"_s.toUtf8() + GbkChapterText.toUtf8() + u"\r\n序章\n\n第二章\n3\r\n\r\nend"_s.toUtf8());
}

void TestMainWindow::mergeOptions_offAtStart_reachTheMerge()
{
    QFETCH(QStringList, checked);
    QFETCH(QByteArray, expected);
    QVERIFY(writeFile(m_dir->filePath(u"1.txt"_s), gbkChapter()));
    QVERIFY(writeFile(m_dir->filePath(u"2.txt"_s), "\xEF\xBB\xBF" + u"第二章\n"_s.toUtf8()));
    QVERIFY(writeFile(m_dir->filePath(u"3.txt"_s), "end"));
    m_window->fileList()->appendPaths(
        {m_dir->filePath(u"1.txt"_s), m_dir->filePath(u"2.txt"_s), m_dir->filePath(u"3.txt"_s)});
    FileListModel *files = m_window->fileList();
    // The suffix is in upper case on purpose: the heading must lose it all the same.
    QVERIFY(files->setData(files->index(1, FileListModel::NameColumn), u"序章.TXT"_s));

    // At the end of the list's menu, after a separator: three submenus of
    // choices, the first of each chosen, and four checkable entries, off.
    QMenu *menu = child<FileListView>("fileListView")->contextMenu();
    const QList<QAction *> entries = menu->actions();
    // The block at the end is counted from the back: a separator, three submenus and four
    // checkable entries make eight. Entries added to the menu before it do not disturb the test.
    QVERIFY(entries.size() >= 8);
    QVERIFY(entries.at(entries.size() - 8)->isSeparator());
    const QList<std::pair<QString, QStringList>> submenus = {
        {u"输出编码"_s, {u"不转换（逐字节合并）"_s, u"UTF-8"_s, u"UTF-8（带BOM）"_s, u"GB18030"_s, u"Big5"_s}},
        {u"换行符"_s, {u"保持原样"_s, u"CRLF（Windows）"_s, u"LF（Linux、macOS）"_s}},
        {u"简繁转换"_s, {u"不转换"_s, u"转为简体中文"_s, u"转为繁體中文"_s, u"转为繁體中文（台湾用词）"_s}},
    };
    for (int i = 0; i < 3; ++i) {
        QAction *entry = entries.at(entries.size() - 7 + i);
        QCOMPARE(entry->text(), submenus.at(i).first);
        QVERIFY(entry->menu() && entry->isEnabled());
        QStringList texts;
        for (QAction *choice : entry->menu()->actions()) {
            texts.append(choice->text());
            QVERIFY(choice->isCheckable() && choice->actionGroup() && choice->actionGroup()->isExclusive());
            // The text was appended just before, so the size is 1 for the first choice alone: that
            // one must be checked and all the others not.
            QCOMPARE(choice->isChecked(), texts.size() == 1);
        }
        QCOMPARE(texts, submenus.at(i).second);
    }
    QCOMPARE(entries.at(entries.size() - 4)->text(), u"文件之间补充换行"_s);
    QCOMPARE(entries.at(entries.size() - 3)->text(), u"在每个文件前插入文件名"_s);
    QCOMPARE(entries.at(entries.size() - 2)->text(), u"整理段落"_s);
    QCOMPARE(entries.at(entries.size() - 1)->text(), u"净化规则…"_s);
    for (QAction *option : entries.mid(entries.size() - 4)) {
        QVERIFY(option->isCheckable());
        QVERIFY(!option->isChecked());
        QVERIFY(option->isEnabled());
    }

    for (const QString &name : checked) {
        auto *option = m_window->findChild<QAction *>(name);
        QVERIFY(option);
        // Chosen through the menu, not with setChecked(), so the test covers the way from the
        // click to the bytes in the file.
        pickInMenu(option);
        QVERIFY(option->isChecked());
    }

    // Twice: the options stay as set for the rest of the run.
    for (const QString &name : {u"merged.txt"_s, u"again.txt"_s}) {
        saveAs(name);
        onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
        pressMerge();
        QFile out(m_dir->filePath(name));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), expected);
    }
    QCOMPARE(m_unexpected, QStringList());
    // One message for each of the two merges; mergeSucceeds() expects exactly one and so does not
    // fit here.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages[1].text, u"恭喜，文件合并成功！"_s);
}

void TestMainWindow::mergeConvert_fails_warnsAndKeepsOutput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("message"); // %1: the file
    // UTF-8 as far as detection reads, a stray byte much later.
    QTest::newRow("undecodable: the file and the byte")
        << u"坏.txt"_s << QByteArray(u"中"_s.toUtf8() + QByteArray(100000, 'x') + "\xFF") << u"utf8EncodingAction"_s
        << u"文件合并失败，没有写入任何内容。\n\n无法转换为UTF-8的文件：\n%1\n\n"
           u"原因：第100004个字节起的内容不是有效的UTF-8文本。请在文件列表的右键菜单“编码”中为它指定编码"_s;
    // The message names the character, its code and its line, and the menu entry that helps.
    QTest::newRow("unencodable: the character, its line and the menu")
        << u"日文.txt"_s << u"繁體\r\n第二行\r\nかな\r\n"_s.toUtf8() << u"big5EncodingAction"_s
        << u"文件合并失败，没有写入任何内容。\n\n无法转换为Big5的文件：\n%1\n\n原因：第3行的字符“か”（U+304B）"
           u"无法用Big5编码表示。请在文件列表的右键菜单“输出编码”中选择能表示它的编码（如UTF-8）"_s;
}

void TestMainWindow::mergeConvert_fails_warnsAndKeepsOutput()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, choice);
    QFETCH(QString, message);
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), "a"));
    QVERIFY(writeFile(m_dir->filePath(name), content));
    QVERIFY(writeFile(m_dir->filePath(u"out.txt"_s), "kept as it was"));
    const QString bad = m_dir->filePath(name);
    m_window->fileList()->appendPaths({m_dir->filePath(u"a.txt"_s), bad});
    const QStringList before = listing(m_dir->path());
    pickInMenu(m_window->findChild<QAction *>(choice));

    saveAs(u"out.txt"_s);
    onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    pressMerge();

    QCOMPARE(m_unexpected, QStringList());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].icon, QMessageBox::Warning);
    // The whole message is compared, with %1 filled in as the native path, because its advice on
    // which menu to use is part of what is tested.
    QCOMPARE(m_messages[0].text, message.arg(QDir::toNativeSeparators(bad)));
    QCOMPARE(listing(m_dir->path()), before);
    QFile out(m_dir->filePath(u"out.txt"_s));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray("kept as it was"));
}

// A line break style and 简繁 need conversion, and "不转换" has none: the menu
// changes the other choice so that it always shows what the merge will do.
void TestMainWindow::outputChoices_stayConsistent()
{
    // Collects the checked text of each of the three menus, in this order. As the choices in a
    // menu exclude one another, three texts are expected; more or fewer would mean that a menu is
    // out of step.
    const auto chosen = [this] {
        QStringList texts;
        for (const char *menu : {"outputEncodingMenu", "lineBreaksMenu", "chineseMenu"}) {
            for (QAction *choice : child<QMenu>(menu)->actions()) {
                if (choice->isChecked())
                    texts.append(choice->text());
            }
        }
        return texts;
    };
    // The steps build on one another, so their order matters. From the start, CRLF moves the
    // encoding to UTF-8; "unchanged" then resets the line breaks; with Big5 chosen, LF leaves Big5
    // alone. At the end, dropping the Chinese conversion keeps the UTF-8 it had brought.
    const QList<std::pair<const char *, QStringList>> steps = {
        {"crLfLineBreaksAction", {u"UTF-8"_s, u"CRLF（Windows）"_s, u"不转换"_s}},
        {"unchangedEncodingAction", {u"不转换（逐字节合并）"_s, u"保持原样"_s, u"不转换"_s}},
        {"big5EncodingAction", {u"Big5"_s, u"保持原样"_s, u"不转换"_s}},
        {"lfLineBreaksAction", {u"Big5"_s, u"LF（Linux、macOS）"_s, u"不转换"_s}},
        {"toTaiwanAction", {u"Big5"_s, u"LF（Linux、macOS）"_s, u"转为繁體中文（台湾用词）"_s}},
        {"gb18030EncodingAction", {u"GB18030"_s, u"LF（Linux、macOS）"_s, u"转为繁體中文（台湾用词）"_s}},
        {"keepLineBreaksAction", {u"GB18030"_s, u"保持原样"_s, u"转为繁體中文（台湾用词）"_s}},
        {"unchangedEncodingAction", {u"不转换（逐字节合并）"_s, u"保持原样"_s, u"不转换"_s}},
        {"toSimplifiedAction", {u"UTF-8"_s, u"保持原样"_s, u"转为简体中文"_s}},
        {"noChineseConversionAction", {u"UTF-8"_s, u"保持原样"_s, u"不转换"_s}},
    };
    for (const auto &[name, expected] : steps) {
        pickInMenu(m_window->findChild<QAction *>(QString::fromLatin1(name)));
        QCOMPARE(chosen(), expected);
    }
}

// The expected order puts 第2章 before 第10章, so numbers count by value and not digit by digit, and a
// folder's own files come before those of its subfolder. An empty list selects the other folder,
// whose only .txt file lies in a subfolder.
void TestMainWindow::addFolder_appendsTextFilesAsOneStep_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QStringList>("expected"); // inside the folder
    QTest::addColumn<QString>("message");

    QTest::newRow("with subfolders (the default)")
        << true << QStringList{u"第2章.txt"_s, u"第10章.txt"_s, u"卷1/序.txt"_s} << QString();
    QTest::newRow("this folder only") << false << QStringList{u"第2章.txt"_s, u"第10章.txt"_s} << QString();
    QTest::newRow("no .txt file: says so") << false << QStringList() << u"文件夹中没有.txt文件"_s;
}

// Picked in the folder dialog from Ctrl+Shift+O, read in the background,
// appended after what is listed; one Ctrl+Z takes all of it back.
void TestMainWindow::addFolder_appendsTextFilesAsOneStep()
{
    QFETCH(bool, subfolders);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
#ifdef Q_OS_WIN
    if (runningUnderWine() && subfolders)
        QSKIP("the order of 卷 and 第 needs pinyin collation, which Wine's CompareStringEx lacks (Windows has it)");
#endif
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(u"书/卷1"_s));
    QVERIFY(root.mkpath(u"空/卷1"_s));
    // 附录.TXT is written and expected in no row: the suffix must match in lower case, as with a
    // drop.
    for (const QString &file : {u"书/第10章.txt"_s, u"书/第2章.txt"_s, u"书/卷1/序.txt"_s, u"书/附录.TXT"_s,
                                u"空/notes.md"_s, u"空/卷1/x.txt"_s, u"a.txt"_s})
        QVERIFY(writeFile(root.filePath(file), "x"));
    const QString folder = root.filePath(expected.isEmpty() ? u"空"_s : u"书"_s);
    m_window->appendFiles({root.filePath(u"a.txt"_s)});
    // The option is on at the start, so picking it once turns it off.
    if (!subfolders)
        pickInMenu(m_window->findChild<QAction *>(u"includeSubfoldersAction"_s));

    onModal<QFileDialog>([&](QFileDialog *dlg) {
        QCOMPARE(dlg->objectName(), u"folderDialog"_s);
        QCOMPARE(dlg->fileMode(), QFileDialog::Directory);
        dlg->setDirectory(folder);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    // Queued after the folder dialog's handler, because the message can come only when the folder
    // has been read.
    if (!message.isEmpty())
        onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    QTest::keySequence(m_window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    // Reading goes on after the key press has returned. The second wait covers the message box,
    // which may still be open when the adding is over.
    QTRY_VERIFY(!m_window->isAddingFolder());
    QTRY_VERIFY(m_modals.isEmpty());

    QStringList locations = {root.filePath(u"a.txt"_s)};
    for (const QString &file : expected)
        locations.append(QDir(folder).filePath(file));
    // The local list has the same name as the method, hence the explicit this.
    QCOMPARE(this->locations(), locations);
    QCOMPARE(m_unexpected, QStringList());
    if (!message.isEmpty()) {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].text.contains(message));
        return;
    }
    QCOMPARE(m_messages.size(), 0);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // One step for a.txt and one for the whole folder. Undoing once must therefore leave a.txt as
    // the only row.
    QCOMPARE(m_window->findChild<QUndoStack *>()->count(), 2);
    // The offscreen platform does not give the window back its activation
    // after the dialog, as a desktop does.
    m_window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_window);
    QTest::keySequence(m_window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(this->locations(), locations.mid(0, 1));
}

// The chapters of 三体 in their folder: the save dialog offers 三体.txt; a
// cancel there merges nothing.
void TestMainWindow::saveDialog_proposesTheFolderName()
{
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(u"三体/卷二"_s));
    // One chapter is directly in 三体 and the other in a subfolder, so the proposed name has to come
    // from the folder that holds both, not from that of the last file.
    const QStringList files = {root.filePath(u"三体/第1章.txt"_s), root.filePath(u"三体/卷二/第2章.txt"_s)};
    for (const QString &file : files)
        QVERIFY(writeFile(file, "x"));
    m_window->appendFiles(files);
    QString proposed;
    onModal<QFileDialog>([&proposed](QFileDialog *dlg) {
        QCOMPARE(dlg->objectName(), u"saveDialog"_s);
        proposed = dlg->findChild<QLineEdit *>(u"fileNameEdit"_s)->text();
        dlg->reject();
    });
    pressMerge();
    QTRY_VERIFY(m_modals.isEmpty());
    QCOMPARE(proposed, u"三体.txt"_s);
    QCOMPARE(m_messages.size(), 0);
    // Looks at files directly in the test folder, where a merge that went ahead in spite of the
    // cancel would have put its output.
    QCOMPARE(root.entryList(QDir::Files), QStringList());
}

void TestMainWindow::launchArguments_foldersGiveTheirTextFiles_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");
    const QStringList book = {u"小说/第2章.txt"_s, u"小说/第10章.txt"_s};
    // The folder's three files must appear between a.txt and b.txt. Since a folder takes time to
    // read and single files do not, this shows that the files after it wait for it.
    QTest::newRow("a folder between files, with subfolders")
        << true << QStringList{u"a.txt"_s, u"小说"_s, u"b.txt"_s}
        << QStringList{u"a.txt"_s} + book + QStringList{u"小说/附录/后记.txt"_s, u"b.txt"_s} << QString();
    QTest::newRow("this folder only") << false << QStringList{u"小说"_s, u"a.txt"_s} << book + QStringList{u"a.txt"_s}
                                      << QString();
    // The name ends in ".txt", but it is a folder and is opened as one; a launch goes by what the
    // path is. A drop of such a folder gives a row instead.
    QTest::newRow("a folder named like a text file")
        << false << QStringList{u"卷二.txt"_s} << QStringList{u"卷二.txt/第1章.txt"_s} << QString();
    QTest::newRow("a folder without .txt files: said, the files added")
        << true << QStringList{u"a.txt"_s, u"空"_s} << QStringList{u"a.txt"_s} << u"文件夹中没有.txt文件：\n"_s;
}

// 发送到, 打开方式 or the command line with folders among the files: each
// folder gives its ".txt" files where it stood, as "添加文件夹…" would, and the
// whole launch is one step.
void TestMainWindow::launchArguments_foldersGiveTheirTextFiles()
{
    QFETCH(bool, subfolders);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    const QDir root(m_dir->path());
    for (const QString &folder : {u"小说/附录"_s, u"空"_s, u"卷二.txt"_s})
        QVERIFY(root.mkpath(folder));
    for (const QString &file : {u"小说/第10章.txt"_s, u"小说/第2章.txt"_s, u"小说/附录/后记.txt"_s, u"小说/目录.md"_s,
                                u"卷二.txt/第1章.txt"_s, u"空/notes.md"_s, u"a.txt"_s, u"b.txt"_s})
        QVERIFY(writeFile(root.filePath(file), "x"));
    if (!subfolders)
        pickInMenu(child<QAction>("includeSubfoldersAction"));
    // QFETCH made copies of the row's lists, so the relative names can be turned into paths of
    // this test's folder in place.
    for (QString &argument : arguments)
        argument = root.filePath(argument);
    for (QString &file : expected)
        file = root.filePath(file);
    if (!message.isEmpty())
        onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    QUndoStack *undo = m_window->findChild<QUndoStack *>();
    const int steps = undo->count();

    m_window->appendFromLaunch(arguments);
    QTRY_VERIFY(!m_window->isAddingFolder());
    QTRY_VERIFY(m_modals.isEmpty());
    QCOMPARE(locations(), expected);
    QCOMPARE(m_unexpected, QStringList());
    QCOMPARE(m_messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(m_messages[0].text, message + QDir::toNativeSeparators(root.filePath(u"空"_s)));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // One step more, however many files and folders the launch had. Undoing it empties the list,
    // since nothing was in it before.
    QCOMPARE(undo->count(), steps + 1);
    undo->undo();
    QCOMPARE(locations(), QStringList());
}

// A launch that comes while a folder is still being read waits its turn, so
// the files join the list in the order they were sent.
void TestMainWindow::launchesWhileAFolderIsRead_keepTheirOrder()
{
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(u"小说"_s));
    for (const QString &file : {u"小说/第1章.txt"_s, u"a.txt"_s, u"b.txt"_s})
        QVERIFY(writeFile(root.filePath(file), "x"));
    // The four calls follow one another with no event loop between them, so the later ones arrive
    // while the first folder is still to be read. Added at once, a.txt would come before the
    // chapter.
    m_window->appendFromLaunch({root.filePath(u"小说"_s)});
    m_window->appendFromLaunch({root.filePath(u"a.txt"_s)});
    m_window->appendFolder(root.filePath(u"小说"_s));
    m_window->appendFromLaunch({root.filePath(u"b.txt"_s)});
    QTRY_VERIFY(!m_window->isAddingFolder());
    QCOMPARE(locations(), (QStringList{root.filePath(u"小说/第1章.txt"_s), root.filePath(u"a.txt"_s),
                                       root.filePath(u"小说/第1章.txt"_s), root.filePath(u"b.txt"_s)}));
    // Each call is a step of its own, even though they waited in one queue. The chapter appears
    // twice because the folder was sent twice.
    QCOMPARE(m_window->findChild<QUndoStack *>()->count(), 4);
}

// Detection cannot be sure of one short line; the person can say what it is.
void TestMainWindow::encodingMenu_choiceShownAndMerged()
{
    QVERIFY(writeFile(m_dir->filePath(u"a.txt"_s), encodeText("Big5", u"第一章"_s)));
    QVERIFY(writeFile(m_dir->filePath(u"b.txt"_s), "end"));
    m_window->fileList()->appendPaths({m_dir->filePath(u"a.txt"_s), m_dir->filePath(u"b.txt"_s)});
    auto *list = child<FileListView>("fileListView");
    // The menu is opened from the keyboard and its encoding choice applies to the chosen row, so a
    // row has to be current first.
    list->setCurrentIndex(list->model()->index(0, 0));
    const auto toolTip = [list] { return list->model()->index(0, 1).data(Qt::ToolTipRole).toString(); };
    QVERIFY2(!toolTip().contains(u"手动指定"_s), qPrintable(toolTip()));

    auto *encodings = m_window->findChild<QMenu *>(u"encodingMenu"_s);
    QVERIFY(encodings);
    QStringList names;
    // Separators have no text of interest and are left out; the order of the others is part of the
    // check.
    for (QAction *a : encodings->actions()) {
        if (!a->isSeparator())
            names.append(a->text());
    }
    QCOMPARE(names, (QStringList{u"自动检测"_s, u"UTF-8"_s, u"UTF-16 LE"_s, u"UTF-16 BE"_s, u"GB18030/GBK"_s,
                                 u"Big5"_s, u"Big5-HKSCS"_s, u"Shift_JIS"_s, u"EUC-JP"_s, u"EUC-KR"_s,
                                 u"Windows-1252/ISO-8859-1"_s}));
    // Finds the entry by its text, since the test knows the encodings by the names the user sees.
    // A failed check in here leaves the lambda alone; what follows then fails on the tooltip.
    const auto choose = [&](const QString &name) {
        list->setFocus();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(list, &request);
        QMenu *menu = list->contextMenu();
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(encodings->menuAction()).center());
        QTRY_VERIFY(encodings->isVisible());
        QAction *choice = nullptr;
        for (QAction *a : encodings->actions()) {
            if (a->text() == name)
                choice = a;
        }
        QVERIFY(choice);
        QTest::mouseClick(encodings, Qt::LeftButton, {}, encodings->actionGeometry(choice).center());
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(choice->isChecked());
    };
    choose(u"Big5"_s);
    // The line breaks come with the file's facts, which a busy machine may still be reading.
    QTRY_COMPARE(toolTip(), u"编码：Big5（手动指定）\n换行符：无\n结尾没有换行"_s);
    // Unknown stands for "no choice made". The second row keeps it, so the choice went to the
    // chosen row and no further.
    QCOMPARE(m_window->fileList()->chosenEncodings(), (QList<TextEncoding>{TextEncoding::Big5, TextEncoding::Unknown}));

    pickInMenu(m_window->findChild<QAction *>(u"utf8EncodingAction"_s));
    mergeSucceeds(u"out.txt"_s);
    if (QTest::currentTestFailed())
        return;
    // Proves that the choice is used and not just displayed: with the bytes read as Big5, the
    // UTF-8 output has the three characters back.
    QCOMPARE(readFile(m_dir->filePath(u"out.txt"_s)), u"第一章end"_s.toUtf8());

    // Back to detection.
    choose(u"自动检测"_s);
    QVERIFY2(!toolTip().contains(u"手动指定"_s), qPrintable(toolTip()));
    QCOMPARE(m_window->fileList()->chosenEncodings(), (QList<TextEncoding>{TextEncoding::Unknown, TextEncoding::Unknown}));
}

QList<int> TestMainWindow::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : child<FileListView>("fileListView")->selectionModel()->selectedRows())
        rows.append(index.row());
    // A selection lists its rows in the order in which they were selected, so they are sorted
    // before a test compares them.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// No finding, no box: the save dialog comes as it always did.
void TestMainWindow::check_cleanBook_savesAtOnce()
{
    // Each file contains its own name, so the merged bytes tell the order, and no two files have
    // the same content, which the check would report.
    for (const QString &name : {u"楔子.txt"_s, u"第1章.txt"_s, u"第2章.txt"_s})
        QVERIFY(writeFile(m_dir->filePath(name), name.toUtf8()));
    m_window->appendFiles({m_dir->filePath(u"楔子.txt"_s), m_dir->filePath(u"第1章.txt"_s),
                           m_dir->filePath(u"第2章.txt"_s)});
    mergeSucceeds(u"全书.txt"_s);
    // Needed besides mergeSucceeds(): pollModals() answers a findings dialog with "merge anyway",
    // so the merge would succeed even if there had been findings.
    QCOMPARE(m_findings, QStringList());
    QCOMPARE(readFile(m_dir->filePath(u"全书.txt"_s)), QByteArray("楔子.txt第1章.txt第2章.txt"));
}

void TestMainWindow::check_findings_askBeforeMerging_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("merged");
    // The button column holds object names, and merged tells whether the save dialog is to be
    // expected after the click.
    QTest::newRow("仍然合并: the save dialog, then the merge") << u"mergeAnywayButton"_s << true;
    QTest::newRow("返回修改: back to the list, nothing written") << u"backButton"_s << false;
}

void TestMainWindow::check_findings_askBeforeMerging()
{
    QFETCH(QString, button);
    QFETCH(bool, merged);
    // Chapter 2 is left out on purpose, which gives exactly one finding. 后记 has no number and must
    // not count as a gap of its own.
    for (const QString &name : {u"第1章.txt"_s, u"第3章.txt"_s, u"后记.txt"_s})
        QVERIFY(writeFile(m_dir->filePath(name), name.toUtf8()));
    m_window->appendFiles({m_dir->filePath(u"第1章.txt"_s), m_dir->filePath(u"第3章.txt"_s),
                           m_dir->filePath(u"后记.txt"_s)});
    bool shown = false;
    onModal<CheckDialog>([&](CheckDialog *dialog) {
        shown = true;
        QCOMPARE(dialog->windowTitle(), u"检查章节"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"checkSummary"_s)->text(), u"发现 1 处问题："_s);
        auto *findings = dialog->findChild<QListWidget *>(u"findingList"_s);
        QCOMPARE(findings->count(), 1);
        QCOMPARE(findings->item(0)->text(), u"缺少第2章：在“第1章.txt”与“第3章.txt”之间"_s);
        QVERIFY(!dialog->findChild<QPushButton *>(u"removeCopiesButton"_s)); // no copies
        // Choosing the finding shows the rows it names.
        findings->setCurrentRow(0);
        QCOMPARE(selectedRows(), (QList<int>{0, 1}));
        dialog->findChild<QPushButton *>(button)->click();
    });
    // Queued only for the row that goes on. After going back, a save dialog would find no handler
    // and would be noted as unexpected.
    if (merged) {
        saveAs(u"全书.txt"_s);
        onModal<QMessageBox>([this](QMessageBox *box) { clickOk(box); });
    }
    pressMerge();
    QVERIFY(shown);
    QCOMPARE(m_unexpected, QStringList());
    QCOMPARE(QFile::exists(m_dir->filePath(u"全书.txt"_s)), merged);
    if (merged)
        QCOMPARE(readFile(m_dir->filePath(u"全书.txt"_s)), QByteArray("第1章.txt第3章.txt后记.txt"));
    QCOMPARE(m_window->fileList()->rowCount(), 3);
}

// The later copies go in one step, and one undo brings them back.
void TestMainWindow::check_copies_removedAsOneStep()
{
    QVERIFY(writeFile(m_dir->filePath(u"第1章.txt"_s), "one"));
    QVERIFY(writeFile(m_dir->filePath(u"第2章.txt"_s), "two"));
    QVERIFY(writeFile(m_dir->filePath(u"第2章(1).txt"_s), "two"));
    QVERIFY(writeFile(m_dir->filePath(u"第3章.txt"_s), "three"));
    // Two kinds of copies: chapter 2 under a second name with the same bytes, and chapter 1 listed
    // a second time by the same path.
    const QStringList listed = {m_dir->filePath(u"第1章.txt"_s), m_dir->filePath(u"第2章.txt"_s),
                                m_dir->filePath(u"第2章(1).txt"_s), m_dir->filePath(u"第3章.txt"_s),
                                m_dir->filePath(u"第1章.txt"_s)};
    m_window->appendFiles(listed);
    auto *stack = m_window->findChild<QUndoStack *>(u"listUndoStack"_s);
    // The position in the undo stack is compared, not the number of commands, because that
    // position is what undo() moves back.
    const int steps = stack->index();
    onModal<CheckDialog>([](CheckDialog *dialog) {
        auto *findings = dialog->findChild<QListWidget *>(u"findingList"_s);
        QCOMPARE(findings->count(), 2);
        QCOMPARE(findings->item(0)->text(), u"内容完全相同：“第1章.txt”、“第1章.txt”"_s);
        QCOMPARE(findings->item(1)->text(), u"内容完全相同：“第2章.txt”、“第2章(1).txt”"_s);
        dialog->findChild<QPushButton *>(u"removeCopiesButton"_s)->click();
    });
    // Checked again without the copies: clean, so the save dialog; not saved.
    onModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    pressMerge();
    QCOMPARE(m_unexpected, QStringList());
    // The first row of each group stays and the later one goes, so rows 0, 1 and 3 are left in
    // their old order.
    QCOMPARE(locations(), (QStringList{listed.at(0), listed.at(1), listed.at(3)}));
    QCOMPARE(stack->index(), steps + 1);
    stack->undo();
    QCOMPARE(locations(), listed);
}

void TestMainWindow::check_onDemand_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("said"); // the finding, or the message for none
    QTest::newRow("findings") << QStringList{u"第1章.txt"_s, u"空.txt"_s} << u"“空.txt”是空文件"_s;
    QTest::newRow("none") << QStringList{u"第1章.txt"_s} << u"检查完毕，没有发现问题。"_s;
}

// "检查章节…" in the list's menu: the findings, closed with 关闭, or word that there are none.
void TestMainWindow::check_onDemand()
{
    QFETCH(QStringList, names);
    QFETCH(QString, said);
    QStringList paths;
    for (const QString &name : names) {
        paths.append(m_dir->filePath(name));
        // The file named 空.txt is written with no bytes at all; the others contain their own name.
        QVERIFY(writeFile(paths.last(), name == u"空.txt"_s ? QByteArray() : name.toUtf8()));
    }
    m_window->appendFiles(paths);
    QString shown;
    // The wider class QDialog is expected because either a message box or the findings dialog can
    // come, depending on the row.
    onModal<QDialog>([&](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            shown = box->text();
            clickOk(box);
            return;
        }
        QVERIFY(qobject_cast<CheckDialog *>(dialog));
        // Checking on demand leads to no merge, so the dialog must not offer one.
        QVERIFY(!dialog->findChild<QPushButton *>(u"mergeAnywayButton"_s));
        shown = dialog->findChild<QListWidget *>(u"findingList"_s)->item(0)->text();
        dialog->findChild<QPushButton *>(u"closeButton"_s)->click();
    });
    auto *action = m_window->findChild<QAction *>(u"checkChaptersAction"_s);
    QVERIFY(action->isEnabled());
    action->trigger();
    // Both conditions are needed: the queue is emptied as soon as the dialog is handed over, while
    // the check's object may still be there a little longer.
    QTRY_VERIFY_WITH_TIMEOUT(m_modals.isEmpty() && !m_window->findChild<CheckWithProgress *>(), 10000);
    QCOMPARE(shown, said);
    QCOMPARE(m_unexpected, QStringList());
    QCOMPARE(m_window->fileList()->rowCount(), names.size());
}

void TestMainWindow::preview_showsTheStart_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: the file is gone once listed
    QTest::addColumn<bool>("byMenu"); // else Space on the row
    QTest::addColumn<QString>("encodingLine");
    QTest::addColumn<QString>("text");
    const QString chapter = u"第一章 夜行\n夜色渐深，城外的山路上只剩下风声。他提着灯笼走了很久。\n"_s;
    QTest::newRow("UTF-8, Space") << chapter.toUtf8() << false << u"编码：UTF-8"_s << chapter;
    // The program's own encoder: Qt for Windows has no GB18030 codec of its own.
    QByteArray gbk;
    QVERIFY(LegacyEncoder(TextEncoding::Gb18030).encode(chapter, gbk));
    QTest::newRow("GBK, from the menu") << gbk << true
                                        << u"编码：GB18030/GBK"_s << chapter;
    // The literal has zeros in it, so its length of 16 is given. The loop adds 2000 more bytes,
    // 11, 48, 85 and so on; as 37 is odd, each run of 256 steps yields every byte value once,
    // which looks like no text encoding.
    QByteArray binary("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    for (int i = 0; i < 2000; ++i)
        binary.append(char((i * 37 + 11) % 256));
    QTest::newRow("not text") << binary << false << u"这不是文本文件（无法识别编码），无法预览。"_s << QString();
    QTest::newRow("unreadable") << QByteArray() << false << u"无法读取此文件。"_s << QString();
}

void TestMainWindow::preview_showsTheStart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, byMenu);
    QFETCH(QString, encodingLine);
    QFETCH(QString, text);
    const QString file = m_dir->filePath(u"第1章.txt"_s);
    QVERIFY(writeFile(file, bytes.isEmpty() ? QByteArray("gone") : bytes));
    m_window->appendFiles({file});
    // Removed after it was listed, so the preview starts from a row whose file no longer exists.
    if (bytes.isEmpty())
        QVERIFY(QFile::remove(file));
    auto *list = child<FileListView>("fileListView");
    list->selectRow(0);
    list->setFocus();
    bool shown = false;
    onModal<PreviewDialog>([&](PreviewDialog *dialog) {
        shown = true;
        auto *label = dialog->findChild<QLabel *>(u"previewEncoding"_s);
        // The dialog opens before the file is read and shows a waiting text meanwhile. Comparing
        // at once would only see that text.
        QTRY_VERIFY(label->text() != u"正在读取…"_s);
        QCOMPARE(label->text(), encodingLine);
        auto *view = dialog->findChild<QPlainTextEdit *>(u"previewText"_s);
        QVERIFY(view->isReadOnly());
        QCOMPARE(view->toPlainText(), text);
        QCOMPARE(dialog->findChild<QLabel *>(u"previewPath"_s)->text(), QDir::toNativeSeparators(file));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    if (byMenu)
        m_window->findChild<QAction *>(u"previewAction"_s)->trigger();
    else
        QTest::keyClick(list, Qt::Key_Space);
    // Checked without waiting: opening the preview does not return until Escape has closed it. If
    // no dialog came, the flag is still false.
    QVERIFY(shown);
    // The dialog must be deleted after closing, not kept hidden; otherwise every preview would
    // leave one behind in the window.
    QVERIFY(!m_window->findChild<PreviewDialog *>());
    QCOMPARE(m_unexpected, QStringList());
}

// The file is read off the window's thread: until it comes, the dialog says
// so and the window answers; closed first, the late answer is dropped.
void TestMainWindow::preview_slowFile_leavesTheWindowFree()
{
    // The semaphore is shared with the read function, which runs on another thread and may outlast
    // this test.
    auto gate = std::make_shared<QSemaphore>();
    // The dialog gets its content from a function, so the test can replace the file by one that
    // waits for a permit. No file of that name is written.
    auto *dialog = new PreviewDialog(u"慢.txt"_s, m_dir->filePath(u"慢.txt"_s), [gate] {
        gate->acquire();
        FilePreview preview;
        preview.status = FilePreview::Status::Text;
        preview.properties.readable = true;
        preview.properties.encoding = TextEncoding::Utf8;
        preview.text = u"终于读到了"_s;
        return preview;
    }, m_window);
    dialog->show();
    auto *label = dialog->findChild<QLabel *>(u"previewEncoding"_s);
    QElapsedTimer waited;
    waited.start();
    QTest::qWait(100); // the event loop runs on meanwhile
    // Reading on the window's own thread would block at the semaphore, since the permit comes
    // later on this same thread.
    QVERIFY(waited.elapsed() < 2000);
    QCOMPARE(label->text(), u"正在读取…"_s);
    gate->release();
    QTRY_COMPARE(label->text(), u"编码：UTF-8"_s);
    QCOMPARE(dialog->findChild<QPlainTextEdit *>(u"previewText"_s)->toPlainText(), u"终于读到了"_s);
    delete dialog;

    auto late = std::make_shared<QSemaphore>();
    auto *closed = new PreviewDialog(u"慢.txt"_s, m_dir->filePath(u"慢.txt"_s), [late] {
        late->acquire();
        return FilePreview();
    }, m_window);
    closed->show();
    // Deleted while its read is still blocked. The destructor must not wait for the read, as the
    // permit that would end it is released only on the next line.
    delete closed;
    late->release();
    QTest::qWait(50); // its answer finds no dialog, and says nothing
    QVERIFY(!m_window->findChild<PreviewDialog *>());
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
