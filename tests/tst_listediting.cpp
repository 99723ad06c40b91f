/*
 * Drives a real MainWindow with simulated clicks, keys, menus and drops, and checks what they do
 * to the rows, the selection, the focus and the undo history of its file list. Each data row gets
 * a new window from init(), shared with the helpers through m_window and m_list. A test puts rows
 * straight into the model with fill(), picks one with select(), gives a command, then reads the
 * result back with names() and selectedRow(). The rows must be in before one is selected. The
 * later tests run the same commands backwards and forwards through the undo stack, also while a
 * long add is still going in.
 */
#include "AddQueue.h"
#include "FileListModel.h"
#include "FileListView.h"
#include "ListActions.h"
#include "MainWindow.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>

#include <memory>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test, feeds it the rows of the slot with the same name plus
// _data, and calls init() and cleanup() around every row. A new test therefore needs a slot here,
// while helpers belong in the plain private section.
class TestListEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buttons_data();
    void buttons();
    void move_keepsEditedNameAndFields();
    void move_scrollsMovedRowWhollyIntoView_data();
    void move_scrollsMovedRowWhollyIntoView();
    void actions_actAsTheirButtons_data();
    void actions_actAsTheirButtons();
    void moveToEnd_data();
    void moveToEnd();
    void moveToEnd_scrollsIntoView();
    void sortByName_keepsSelectedEntry();
    void nameEditor_keepsItsKeys_data();
    void nameEditor_keepsItsKeys();
    void contextMenu_opens_data();
    void contextMenu_opens();
    void dragRow_landsWhereDropped_data();
    void dragRow_landsWhereDropped();
    void dropFilesOnList_appendsByDropRule();
    void undoRedo_eachCommand_data();
    void undoRedo_eachCommand();
    void undoRedo_mixedSequence_backToStartAndForward();
    void undoDelete_bringsDuplicateMarkBack();

    void rename_factsArrivingKeepTyping();

    void longAdd_editsMeanwhile_data();
    void longAdd_editsMeanwhile();

private:
    // What a command leaves behind, taken as plain values so that it can be compared after the
    // window it came from is gone. Focus is not part of it, since a button may rightly keep the
    // focus where a key would not.
    struct Outcome
    {
        QStringList names;
        int selected;
        int current;
    };
    // The data tables carry this as an int column, and the tests cast it back with Via(via).
    enum Via { ByKey, ByMenu };
    // An invalid current index gives row -1, so an empty list needs no special case.
    Outcome outcome() const { return {names(), selectedRow(), m_list->currentIndex().row()}; }
    QAction *action(const QString &name) const;
    void trigger(const QString &name, Via via);
    void focusList();
    void openMenuByKey();
    void fill(const QStringList &names);
    void select(int row);
    QStringList names() const;
    int selectedRow() const;
    void press(const QString &button);
    void dropSelectedRowAt(const QPoint &at);
    QPoint dropPoint(int onto, bool upperHalf) const;
    void renameSelected(const QString &name);
    void runCommand(const QString &command);
    // Looked up anew on each call, so it still finds the right stack after a test has replaced the
    // window halfway.
    QUndoStack *undoStack() const { return m_list->findChild<QUndoStack *>(); }

    // Owned by the test: made in init() and deleted in cleanup().
    MainWindow *m_window = nullptr;
    // Belongs to the window and goes with it, so after cleanup() it must not be used until init()
    // has set it again.
    FileListView *m_list = nullptr;
};

void TestListEditing::init()
{
    m_window = new MainWindow;
    m_window->show();
    // QApplication::focusWidget() is null while no window of the application is active, so without
    // this wait the focus checks and the keys sent to the focused widget would have nothing to
    // work on.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_list = m_window->findChild<FileListView *>(u"fileListView"_s);
    QVERIFY(m_list);
}

void TestListEditing::cleanup()
{
    // Takes the list, its actions and its undo stack along. A test that calls this itself must
    // call init() right after it.
    delete m_window;
}

// Each row carries its own size text, location and picture, so a mix-up shows.
void TestListEditing::fill(const QStringList &names)
{
    // For {"A", "B"} row 0 is A, /d/A.txt, 1024 bytes, picture 0, and row 1 is B, /d/B.txt, 2048
    // bytes, picture 1. A name given twice also gives the same location twice, which
    // undoDelete_bringsDuplicateMarkBack() builds on.
    QList<FileEntry> entries;
    for (int i = 0; i < names.size(); ++i)
        entries.append({names.at(i), u"/d/"_s + names.at(i) + u".txt"_s, (i + 1) * 1024, {}, quint8(i % 2)});
    // Goes to the model directly and not through a command, so it adds no undo step:
    // undoRedo_eachCommand() counts one step after a fill and a command. Called later, it makes
    // the list drop its history.
    m_window->fileList()->appendEntries(entries);
}

void TestListEditing::select(int row)
{
    // A negative row means "leave it as it is": it does not clear a selection. The -1 cases get no
    // selection because nothing has been selected yet in the new window. Otherwise the current row
    // and the selection are set together, over all columns, since selectedRows() counts a row only
    // when every column of it is selected.
    if (row >= 0)
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QStringList TestListEditing::names() const
{
    QStringList result;
    for (const FileEntry &e : m_window->fileList()->entries())
        result.append(e.name);
    return result;
}

int TestListEditing::selectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // No data row expects -2, so a second selected row fails the comparison instead of hiding
    // behind the first one. -1 stands for no selection.
    if (rows.size() > 1)
        return -2;
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TestListEditing::press(const QString &button)
{
    auto *b = m_window->findChild<QPushButton *>(button);
    // In a helper, a failed QVERIFY marks the test as failed but returns from the helper alone;
    // the calling test goes on.
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

void TestListEditing::buttons_data()
{
    // A selected row of -1, before or after, means none. The focus column names the widget that
    // must have the focus once the button has done its work.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<int>("expectedSelected");
    QTest::addColumn<QString>("expectedFocus");

    const QStringList abc = {u"A"_s, u"B"_s, u"C"_s};
    const QStringList a = {u"A"_s};
    const QString list = u"fileListView"_s;
    const QString up = u"upButton"_s, down = u"downButton"_s, del = u"removeButton"_s, clear = u"clearButton"_s;

    // B at row 1 changes places with A at row 0 and stays selected, so the selection goes from 1
    // to 0.
    QTest::newRow("up: middle") << abc << 1 << up << QStringList{u"B"_s, u"A"_s, u"C"_s} << 0 << list;
    QTest::newRow("up: last") << abc << 2 << up << QStringList{u"A"_s, u"C"_s, u"B"_s} << 1 << list;
    // At the edge, without a selection or in an empty list, a move changes no row, yet the focus
    // still goes to the list.
    QTest::newRow("up: first stays") << abc << 0 << up << abc << 0 << list;
    QTest::newRow("up: no selection") << abc << -1 << up << abc << -1 << list;
    QTest::newRow("up: single row") << a << 0 << up << a << 0 << list;
    QTest::newRow("up: empty list") << QStringList() << -1 << up << QStringList() << -1 << list;
    QTest::newRow("down: middle") << abc << 1 << down << QStringList{u"A"_s, u"C"_s, u"B"_s} << 2 << list;
    QTest::newRow("down: first") << abc << 0 << down << QStringList{u"B"_s, u"A"_s, u"C"_s} << 1 << list;
    QTest::newRow("down: last stays") << abc << 2 << down << abc << 2 << list;
    QTest::newRow("down: no selection") << abc << -1 << down << abc << -1 << list;
    QTest::newRow("down: single row") << a << 0 << down << a << 0 << list;
    // After a delete the selection keeps its row number, which now holds the next file. When the
    // last row goes there is no next one: deleting row 2 of three leaves rows 0 and 1, and row 1
    // is selected.
    QTest::newRow("delete: first") << abc << 0 << del << QStringList{u"B"_s, u"C"_s} << 0 << list;
    QTest::newRow("delete: middle") << abc << 1 << del << QStringList{u"A"_s, u"C"_s} << 1 << list;
    QTest::newRow("delete: last") << abc << 2 << del << QStringList{u"A"_s, u"B"_s} << 1 << list;
    QTest::newRow("delete: only row") << a << 0 << del << QStringList() << -1 << list;
    // Nothing to delete: the focus stays on the button that was pressed.
    QTest::newRow("delete: no selection") << abc << -1 << del << abc << -1 << del;
    QTest::newRow("delete: empty list") << QStringList() << -1 << del << QStringList() << -1 << del;
    // Clearing leaves the focus on its button whether or not there were rows, unlike a delete that
    // removed something.
    QTest::newRow("clear") << abc << 1 << clear << QStringList() << -1 << clear;
    QTest::newRow("clear: empty list") << QStringList() << -1 << clear << QStringList() << -1 << clear;
}

void TestListEditing::buttons()
{
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    QFETCH(QString, button);
    QFETCH(QStringList, expectedRows);
    QFETCH(int, expectedSelected);
    QFETCH(QString, expectedFocus);

    fill(rows);
    select(selected);
    // The focus starts on a widget that is neither the list nor the pressed button, so an expected
    // focus on the list proves that the command moved it there.
    auto *elsewhere = m_window->findChild<QWidget *>(u"mergeButton"_s);
    elsewhere->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), elsewhere);

    press(button);

    QCOMPARE(names(), expectedRows);
    QCOMPARE(selectedRow(), expectedSelected);
    // Keyboard moves start from the current row, so it must agree with the selected one. Without a
    // selection it is left unchecked.
    if (expectedSelected >= 0)
        QCOMPARE(m_list->currentIndex().row(), expectedSelected);
    QCOMPARE(QApplication::focusWidget()->objectName(), expectedFocus);
    // Whatever moved or went, each remaining row still has its own fields.
    for (const FileEntry &e : m_window->fileList()->entries())
        QCOMPARE(e.location, u"/d/"_s + e.name + u".txt"_s);
    // Commands work on rows; the three columns must come through unchanged.
    QCOMPARE(m_list->header()->count(), 3);
}

void TestListEditing::move_keepsEditedNameAndFields()
{
    fill({u"A"_s, u"B"_s, u"C"_s});
    FileListModel *model = m_window->fileList();
    // Copied before the move, since row 1 holds another file afterwards.
    const FileEntry b = model->entry(1);
    select(0);
    m_list->setFocus();
    QTRY_VERIFY(m_list->hasFocus());

    // Rename A in place and press 下移 without confirming: the edit must land and travel.
    QTest::keyClick(m_list, Qt::Key_F2);
    // The open editor is a descendant of the list, not a direct child; findChild() searches the
    // whole tree below it.
    auto *editor = m_list->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(u"序章"_s); // as an input method commits it
    // Set up after the editor is open and before the press, so they count what the press causes:
    // committing the edit and moving the row.
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    press(u"downButton"_s);

    QCOMPARE(names(), (QStringList{u"B"_s, u"序章"_s, u"C"_s}));
    // Row 1 now holds the file that fill() made as A: 1024 bytes shown as "1 KB", its old location
    // and picture 0. A rename changes the name and no other field.
    const FileEntry &renamed = model->entry(1);
    QCOMPARE(renamed.sizeText(), u"1 KB"_s);
    QCOMPARE(renamed.location, u"/d/A.txt"_s);
    QCOMPARE(renamed.imageIndex, 0);
    QCOMPARE(model->entry(0).location, b.location);
    QCOMPARE(model->entry(0).imageIndex, b.imageIndex);
    QCOMPARE(model->index(1, FileListModel::NameColumn).data(Qt::DecorationRole).isNull(), false);
    QCOMPARE(selectedRow(), 1);
    // A single move, not a rebuild of the list.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(removed.size(), 0);
}

void TestListEditing::move_scrollsMovedRowWhollyIntoView_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("down past the bottom edge") << u"downButton"_s;
    QTest::newRow("up past the top edge") << u"upButton"_s;
}

void TestListEditing::move_scrollsMovedRowWhollyIntoView()
{
    QFETCH(QString, button);
    // Enough rows to overflow the viewport, so there are hidden rows beyond the edge for the move
    // to reach.
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many.append(u"第%1章"_s.arg(i));
    fill(many);
    const bool up = button == u"upButton"_s;
    if (up)
        m_list->scrollToBottom();
    QWidget *viewport = m_list->viewport();
    // The row at the edge the move goes past: the top row when moving up, the
    // last one wholly shown when moving down.
    QModelIndex edge = m_list->indexAt(QPoint(2, up ? 2 : viewport->height() - 2));
    QVERIFY(edge.isValid());
    // The row at the edge may be cut off, and then its neighbour further in is taken. bottom() is
    // the last pixel inside the rectangle: in a viewport 100 high, a row ending at 99 is wholly
    // shown and one ending at 100 is not, hence >=.
    if (!up && m_list->visualRect(edge).bottom() >= viewport->height())
        edge = m_list->model()->index(edge.row() - 1, 0);
    if (up && m_list->visualRect(edge).top() < 0)
        edge = m_list->model()->index(edge.row() + 1, 0);
    QVERIFY(viewport->rect().contains(m_list->visualRect(edge)));
    // Read before the press, because a plain QModelIndex keeps its row number and does not follow
    // the entry when it moves.
    const QString name = edge.data().toString();
    select(edge.row());

    press(button);

    // edge still holds the old row number, so the moved entry is found one row above or below it.
    const int newRow = edge.row() + (up ? -1 : 1);
    QCOMPARE(m_list->model()->index(newRow, 0).data().toString(), name);
    QCOMPARE(selectedRow(), newRow);
    // visualRect() is in viewport coordinates, so the row is wholly in view exactly when the
    // viewport's own rectangle contains it.
    const QRect rect = m_list->visualRect(m_list->model()->index(newRow, 0));
    QVERIFY2(viewport->rect().contains(rect), "the moved row is not wholly in view");
}

QAction *TestListEditing::action(const QString &name) const
{
    // Null when the list has no action of that name; trigger() checks for it, direct callers do
    // not.
    return m_list->findChild<QAction *>(name);
}

void TestListEditing::focusList()
{
    // The focus may change only after events have been handled, so the wait is needed before keys
    // are sent to the focused widget.
    m_list->setFocus();
    QTRY_VERIFY(m_list->hasFocus());
}

// The menu key arrives as a context-menu request to the focused widget.
void TestListEditing::openMenuByKey()
{
    // sendEvent() returns once the list has handled the request, so this works because the list
    // shows its menu without waiting for it to close. The positions are empty: for a keyboard
    // request the list has to find the place itself.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(m_list, &request);
    QTRY_VERIFY(m_list->contextMenu()->isVisible());
}

// Presses the action's shortcut on the list, or picks its entry in the context menu.
void TestListEditing::trigger(const QString &name, Via via)
{
    // The shortcut goes to whichever widget has the focus, so callers put the focus on the list
    // first. In the menu a real click is made, so a disabled entry does nothing, just as for a
    // user.
    QAction *a = action(name);
    QVERIFY(a);
    if (via == ByKey) {
        QVERIFY(!a->shortcut().isEmpty());
        QTest::keySequence(QApplication::focusWidget(), a->shortcut());
        return;
    }
    openMenuByKey();
    QMenu *menu = m_list->contextMenu();
    // actionGeometry() is in the menu's own coordinates, which is what mouseClick() expects.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    // A disabled entry leaves the menu open.
    if (menu->isVisible()) {
        // Picking an enabled entry closes the menu, so a menu that is still open is accepted for a
        // disabled entry and is a failure for any other.
        QVERIFY(!a->isEnabled());
        menu->close();
    }
    QTRY_VERIFY(!menu->isVisible());
}

void TestListEditing::actions_actAsTheirButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("via");
    QTest::addColumn<int>("selected");

    // Clearing has no shortcut, and trigger() fails on an empty one, so hasKey keeps that pair out
    // of the table. Three commands by two ways and one command by menu, each with four selections,
    // make 28 rows.
    const struct
    {
        const char *label;
        QString button;
        QString action;
        bool hasKey;
    } commands[] = {
        {"delete", u"removeButton"_s, u"removeAction"_s, true},
        {"up", u"upButton"_s, u"moveUpAction"_s, true},
        {"down", u"downButton"_s, u"moveDownAction"_s, true},
        {"clear", u"clearButton"_s, u"clearAction"_s, false},
    };
    for (const auto &c : commands) {
        for (int via : {ByKey, ByMenu}) {
            if (via == ByKey && !c.hasKey)
                continue;
            // From no selection (-1) through each row of A, B, C, so the first, middle and last
            // row are all covered.
            for (int selected = -1; selected < 3; ++selected) {
                QTest::addRow("%s by %s, row %d selected", c.label, via == ByKey ? "key" : "menu", selected)
                    << c.button << c.action << via << selected;
            }
        }
    }
}

// On A, B, C the shortcut and the menu entry leave the list as the button does.
void TestListEditing::actions_actAsTheirButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, action);
    QFETCH(int, via);
    QFETCH(int, selected);
    const QStringList abc = {u"A"_s, u"B"_s, u"C"_s};

    fill(abc);
    select(selected);
    // The first run, by button, sets the standard; no expected rows are written down in this test.
    press(button);
    const Outcome expected = outcome();

    // The second run needs a window that knows nothing of the first: no rows, selection or undo
    // steps left over. The framework's own cleanup() after the test then deletes this second
    // window.
    cleanup();
    init();
    fill(abc);
    select(selected);
    focusList();
    trigger(action, Via(via));

    const Outcome got = outcome();
    QCOMPARE(got.names, expected.names);
    QCOMPARE(got.selected, expected.selected);
    if (expected.selected >= 0)
        QCOMPARE(got.current, expected.current);
    // Stricter than for the button: even a delete with nothing selected, which leaves the focus on
    // a pressed button, must leave it on the list here.
    QCOMPARE(QApplication::focusWidget(), m_list);
    for (const FileEntry &e : m_window->fileList()->entries())
        QCOMPARE(e.location, u"/d/"_s + e.name + u".txt"_s);
}

void TestListEditing::moveToEnd_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("via");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<int>("expectedSelected");

    // The chosen row goes to the end and the rows it passes shift by one in their old order: C
    // from the bottom to the top gives C, A, B, not an exchange with A, which would give C, B, A.
    const QStringList abc = {u"A"_s, u"B"_s, u"C"_s};
    const QString top = u"moveToTopAction"_s, bottom = u"moveToBottomAction"_s;
    for (int via : {ByKey, ByMenu}) {
        const char *by = via == ByKey ? "key" : "menu";
        QTest::addRow("top by %s: last", by) << top << via << 2 << QStringList{u"C"_s, u"A"_s, u"B"_s} << 0;
        QTest::addRow("top by %s: middle", by) << top << via << 1 << QStringList{u"B"_s, u"A"_s, u"C"_s} << 0;
        QTest::addRow("top by %s: first stays", by) << top << via << 0 << abc << 0;
        QTest::addRow("top by %s: no selection", by) << top << via << -1 << abc << -1;
        QTest::addRow("bottom by %s: first", by) << bottom << via << 0 << QStringList{u"B"_s, u"C"_s, u"A"_s} << 2;
        QTest::addRow("bottom by %s: middle", by) << bottom << via << 1 << QStringList{u"A"_s, u"C"_s, u"B"_s} << 2;
        QTest::addRow("bottom by %s: last stays", by) << bottom << via << 2 << abc << 2;
        QTest::addRow("bottom by %s: no selection", by) << bottom << via << -1 << abc << -1;
    }
}

void TestListEditing::moveToEnd()
{
    QFETCH(QString, action);
    QFETCH(int, via);
    QFETCH(int, selected);
    QFETCH(QStringList, expectedRows);
    QFETCH(int, expectedSelected);

    const QStringList abc = {u"A"_s, u"B"_s, u"C"_s};
    fill(abc);
    select(selected);
    focusList();
    // A command that finds its row already at the end must not emit a move at all, so the expected
    // count is 0 when the rows stay A, B, C and 1 otherwise.
    QSignalSpy moved(m_window->fileList(), &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(m_window->fileList(), &QAbstractItemModel::rowsRemoved);
    trigger(action, Via(via));

    QCOMPARE(names(), expectedRows);
    QCOMPARE(selectedRow(), expectedSelected);
    if (expectedSelected >= 0)
        QCOMPARE(m_list->currentIndex().row(), expectedSelected);
    QCOMPARE(QApplication::focusWidget(), m_list);
    // One move in the model, nothing removed and added back.
    QCOMPARE(moved.size(), expectedRows == abc ? 0 : 1);
    QCOMPARE(removed.size(), 0);
    for (const FileEntry &e : m_window->fileList()->entries())
        QCOMPARE(e.location, u"/d/"_s + e.name + u".txt"_s);
}

void TestListEditing::moveToEnd_scrollsIntoView()
{
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many.append(u"第%1章"_s.arg(i));
    fill(many);
    // Names count from 0, so row 30 is 第30章, far from both ends.
    select(30);
    focusList();
    const QRect viewport = m_list->viewport()->rect();

    trigger(u"moveToBottomAction"_s, ByKey);
    QCOMPARE(selectedRow(), 59);
    QCOMPARE(m_list->model()->index(59, 0).data().toString(), u"第30章"_s);
    QVERIFY(viewport.contains(m_list->visualRect(m_list->model()->index(59, 0))));

    // Builds on the first command leaving the moved row selected: the same entry now travels the
    // whole list, from row 59 to row 0.
    trigger(u"moveToTopAction"_s, ByKey);
    QCOMPARE(selectedRow(), 0);
    QCOMPARE(m_list->model()->index(0, 0).data().toString(), u"第30章"_s);
    QVERIFY(viewport.contains(m_list->visualRect(m_list->model()->index(0, 0))));
}

void TestListEditing::sortByName_keepsSelectedEntry()
{
    // Numbers inside names sort by value. Compared character by character, 第10章 would come before
    // 第1章 and 第2章; here it must come last, so the selected entry goes from row 0 to row 2.
    fill({u"第10章"_s, u"第2章"_s, u"第1章"_s});
    select(0);
    focusList();
    trigger(u"sortByNameAction"_s, ByMenu);
    QCOMPARE(names(), (QStringList{u"第1章"_s, u"第2章"_s, u"第10章"_s}));
    QCOMPARE(selectedRow(), 2);
    QCOMPARE(m_list->currentIndex().row(), 2);
    QCOMPARE(QApplication::focusWidget(), m_list);
}

void TestListEditing::nameEditor_keepsItsKeys_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("expectedText");
    // The editor starts with "第2章" and the cursor after "第".
    QTest::newRow("Delete deletes a character") << QKeySequence(Qt::Key_Delete) << u"第章"_s;
    // These keys must leave the text alone; the test also checks that they moved no row and did
    // not close the editor.
    QTest::newRow("Ctrl+Up") << QKeySequence(Qt::CTRL | Qt::Key_Up) << u"第2章"_s;
    QTest::newRow("Ctrl+Down") << QKeySequence(Qt::CTRL | Qt::Key_Down) << u"第2章"_s;
    QTest::newRow("Ctrl+Home") << QKeySequence(Qt::CTRL | Qt::Key_Home) << u"第2章"_s;
    QTest::newRow("Ctrl+End") << QKeySequence(Qt::CTRL | Qt::Key_End) << u"第2章"_s;
}

// While a name is being edited, the list's shortcuts are off: its keys edit
// the text or do nothing, and no row moves or goes under the typing hand.
void TestListEditing::nameEditor_keepsItsKeys()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, expectedText);
    fill({u"第1章"_s, u"第2章"_s, u"第3章"_s});
    select(1);
    focusList();
    QTest::keyClick(m_list, Qt::Key_F2);
    auto *editor = m_list->findChild<QLineEdit *>();
    QVERIFY(editor);
    // The editor must have the focus before the cursor is placed, as the list's shortcuts are held
    // back by the editing, not by the open editor's mere existence.
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    // Placing the cursor also drops any selection the editor opened with. If the whole name were
    // still selected, Delete would remove all of it instead of the one character after 第.
    editor->setCursorPosition(1);

    QTest::keySequence(editor, key);

    QCOMPARE(editor->text(), expectedText);
    QCOMPARE(QApplication::focusWidget(), editor);
    QVERIFY(editor->isVisible());
    // The list still shows the old name even where the editor's text has changed, since nothing is
    // committed while the editor is open.
    QCOMPARE(names(), (QStringList{u"第1章"_s, u"第2章"_s, u"第3章"_s}));
    QCOMPARE(selectedRow(), 1);
}

void TestListEditing::contextMenu_opens_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("enabled"); // one digit per entry, in menu order
    // Nothing to undo or redo yet. "编码" applies to the selected file like
    // "删除文件"; adding a folder and the five merge options at the end apply
    // to the whole list: always enabled.
    QTest::newRow("right click on the last row") << u"right click"_s << 3 << 2 << u"0011111010111111111"_s;
    // Digits 7 to 10 are up, down, to the top and to the bottom. The first row has 0101, the last
    // row 1010 and a middle row 1111: a move that would change nothing is off.
    QTest::newRow("menu key, first row") << u"menu key"_s << 3 << 0 << u"0011110101111111111"_s;
    QTest::newRow("Shift+F10, middle row") << u"Shift+F10"_s << 3 << 1 << u"0011111111111111111"_s;
    // Without a selection, deleting, the encoding and the four moves are off, while sorting and
    // clearing (digits 11 and 12) stay on because they need rows, not a selection.
    QTest::newRow("menu key, no selection") << u"menu key"_s << 3 << -1 << u"0011000000111111111"_s;
    // With a single row there is nothing to move or sort, but it can still be cleared; in an empty
    // list clearing is off as well.
    QTest::newRow("menu key, one row") << u"menu key"_s << 1 << 0 << u"0011110000011111111"_s;
    QTest::newRow("menu key, empty list") << u"menu key"_s << 0 << -1 << u"0011000000001111111"_s;
}

void TestListEditing::contextMenu_opens()
{
    QFETCH(QString, how);
    QFETCH(int, rows);
    QFETCH(int, selected);
    QFETCH(QString, enabled);
    // Takes the first rows of A, B, C; 0 gives an empty list.
    fill(QStringList{u"A"_s, u"B"_s, u"C"_s}.mid(0, rows));
    focusList();
    QMenu *menu = m_list->contextMenu();
    QVERIFY(menu);

    // Stays null for the keyboard cases, which tells the position check further down which of its
    // two rules applies.
    QPoint expectedAt;
    if (how == u"right click"_s) {
        // The press selects the row under the pointer; the menu then applies to it.
        const QPoint at = m_list->visualRect(m_list->model()->index(selected, 1)).center();
        // mouseClick() sends just the press and the release. The menu request that a platform adds
        // to a right click has to be sent separately, to the viewport, which is where the mouse
        // is.
        QTest::mouseClick(m_list->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, m_list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(m_list->viewport(), &request);
        expectedAt = m_list->viewport()->mapToGlobal(at);
    } else {
        select(selected);
        if (how == u"Shift+F10"_s) {
            // Sent as a key press, not as a finished menu request, so this also covers the step
            // from the key to the menu.
            QTest::keyClick(m_list, Qt::Key_F10, Qt::ShiftModifier);
            QTRY_VERIFY(menu->isVisible());
        } else {
            openMenuByKey();
        }
    }
    QTRY_VERIFY(menu->isVisible());
    // Opening the menu must not change the selection; for the right click this shows that the
    // press has selected the row.
    QCOMPARE(selectedRow(), selected);

    QStringList texts;
    QString state;
    for (QAction *a : menu->actions()) {
        // Left out so that texts and digits stay in step, one of each per entry.
        if (a->isSeparator())
            continue;
        texts.append(a->text());
        state.append(a->isEnabled() ? u'1' : u'0');
    }
    QCOMPARE(texts,
        (QStringList { u"撤销"_s, u"重做"_s, u"添加文件夹…"_s, u"包含子文件夹"_s, u"删除文件"_s, u"编码"_s, u"上移"_s,
            u"下移"_s, u"移到顶部"_s, u"移到底部"_s, u"按名称排序"_s, u"清空"_s, u"输出编码"_s, u"换行符"_s,
            u"简繁转换"_s, u"文件之间补充换行"_s, u"在每个文件前插入文件名"_s, u"整理段落"_s, u"净化规则…"_s }));
    QCOMPARE(state, enabled);
    if (!expectedAt.isNull()) {
        // At the pointer (moved sideways only if it would leave the screen).
        QCOMPARE(menu->pos().y(), expectedAt.y());
    } else if (selected >= 0) {
        // From the keyboard, the menu opens at the selected row.
        const QRect row = m_list->visualRect(m_list->currentIndex());
        // bottomLeft() is the last pixel line of the row itself, so a menu opening right below the
        // row is one pixel further down; both places are accepted.
        const QPoint below = m_list->viewport()->mapToGlobal(row.bottomLeft());
        QVERIFY2(qAbs(menu->pos().y() - below.y()) <= 1, "the menu does not open at the selected row");
    }

    // A second request while it is open (some platforms send one with the key) changes nothing.
    const QPoint shownAt = menu->pos();
    // aboutToShow would be emitted again if the menu were closed and reopened, which the position
    // alone would not reveal.
    QSignalSpy shown(menu, &QMenu::aboutToShow);
    openMenuByKey();
    QCOMPARE(shown.size(), 0);
    QCOMPARE(menu->pos(), shownAt);
    menu->close();
    QTRY_VERIFY(!menu->isVisible());
}

void TestListEditing::dragRow_landsWhereDropped_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto"); // -1: the empty space below the rows
    QTest::addColumn<bool>("upperHalf");
    QTest::addColumn<QStringList>("expectedRows");
    const QStringList all = letters("ABCDE");
    // A drop means a gap between rows: the lower half of C is the gap after it, giving B, C, A, D,
    // E, and the upper half is the gap before it, giving B, A, C, D, E.
    QTest::newRow("A onto the lower half of C") << 0 << 2 << false << letters("BCADE");
    QTest::newRow("A onto the upper half of C") << 0 << 2 << true << letters("BACDE");
    QTest::newRow("E onto the upper half of B") << 4 << 1 << true << letters("AEBCD");
    QTest::newRow("E onto the upper half of A") << 4 << 0 << true << letters("EABCD");
    QTest::newRow("B below the rows") << 1 << -1 << false << letters("ACDEB");
    // Both gaps beside C are where C already is, so nothing may change and no move may be
    // reported.
    QTest::newRow("C onto itself") << 2 << 2 << true << all;
    QTest::newRow("C onto the lower half of B") << 2 << 1 << false << all;
}

// Over the given row's upper or lower half; -1: the empty space below the rows.
QPoint TestListEditing::dropPoint(int onto, bool upperHalf) const
{
    // Three pixels above the bottom of the viewport. That is empty space as long as the rows do
    // not fill the view, which dragRow_landsWhereDropped() checks.
    QPoint at(m_list->viewport()->width() / 2, m_list->viewport()->height() - 3);
    if (onto >= 0) {
        const QRect row = m_list->visualRect(m_list->model()->index(onto, 0));
        // Two pixels inside the row's edge: still on this row, and well away from the middle where
        // the halves meet.
        at.setY(upperHalf ? row.top() + 2 : row.bottom() - 2);
    }
    return at;
}

// A drop of the view's own drag of the selected row, as the platform delivers it to the list.
void TestListEditing::dropSelectedRowAt(const QPoint &at)
{
    // mimeData() hands over a new object. The events hold just a pointer to it, so it has to live
    // until the drop has been handled.
    std::unique_ptr<QMimeData> mime(m_window->fileList()->mimeData(m_list->selectionModel()->selectedRows()));
    QVERIFY(mime);
    QWidget *viewport = m_list->viewport();
    // No real drag is running, so source() is null on these events and the list cannot use it to
    // recognise its own row.
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

void TestListEditing::dragRow_landsWhereDropped()
{
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(bool, upperHalf);
    QFETCH(QStringList, expectedRows);
    const QStringList before = letters("ABCDE");
    fill(before);
    select(from);
    focusList();
    const QString dragged = names().at(from);
    FileListModel *model = m_window->fileList();
    QWidget *viewport = m_list->viewport();
    const QPoint at = dropPoint(onto, upperHalf);
    // For the empty space the point must be over no row; otherwise the case would test a drop on a
    // row instead.
    QVERIFY(!m_list->indexAt(at).isValid() || onto >= 0);
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);

    dropSelectedRowAt(at);

    QCOMPARE(names(), expectedRows);
    // The letters are all different, so the dragged name has exactly one place in the expected
    // rows.
    const int landed = int(expectedRows.indexOf(dragged));
    QCOMPARE(selectedRow(), landed);
    QCOMPARE(m_list->currentIndex().row(), landed);
    // One reported move, or none when the row lands where it was. A move made by inserting a copy
    // and removing the original would show up as a removal on the next line.
    QCOMPARE(moved.size(), expectedRows == before ? 0 : 1);
    QCOMPARE(removed.size(), 0);
    QVERIFY(viewport->rect().contains(m_list->visualRect(model->index(landed, 0))));
    for (const FileEntry &e : model->entries())
        QCOMPARE(e.location, u"/d/"_s + e.name + u".txt"_s);
}

// Files dragged from outside onto the list are the window's drop, not a move.
void TestListEditing::dropFilesOnList_appendsByDropRule()
{
    QTemporaryDir dir;
    // Real, empty files, so that the drop has something on disk to find; the directory removes
    // them at the end.
    for (const QString &name : {u"a.txt"_s, u"b.log"_s}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    fill({u"A"_s, u"B"_s});
    QMimeData mime;
    // Of the two, a.txt is added and b.log is not.
    mime.setUrls({QUrl::fromLocalFile(dir.filePath(u"b.log"_s)), QUrl::fromLocalFile(dir.filePath(u"a.txt"_s))});
    QWidget *viewport = m_list->viewport();
    // The point is on the first row, yet the new file must come after the last one: for files from
    // outside the place of the drop does not count.
    const QPoint at = m_list->visualRect(m_list->model()->index(0, 0)).center();

    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // The platform delivers a drop only where the drag has been accepted, so this has to hold
    // before the drop is sent.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);

    QCOMPARE(m_window->fileList()->locations(),
             (QStringList{u"/d/A.txt"_s, u"/d/B.txt"_s, QDir::toNativeSeparators(dir.filePath(u"a.txt"_s))}));
}

// In place, as the user does: F2, type, Enter.
void TestListEditing::renameSelected(const QString &name)
{
    focusList();
    m_list->scrollTo(m_list->currentIndex());
    QTest::keyClick(m_list, Qt::Key_F2);
    auto *editor = m_list->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    editor->selectAll();
    editor->insert(name);
    QTest::keyClick(editor, Qt::Key_Return);
    // The focus returning to the list shows that the editor is finished, so that keys sent next
    // reach the list and not the text.
    QTRY_COMPARE(QApplication::focusWidget(), m_list);
}

// Turns a name from the table into the user action. Names ending in Button are clicked, and what
// is left is taken as an action name, so a misspelt one fails in trigger(). "add" goes through the
// window and thus makes an undo step, unlike fill(). "drag" drops on the lower half of row 2, so
// it needs at least three rows: A from A, B, C gives B, C, A.
void TestListEditing::runCommand(const QString &command)
{
    if (command == u"add"_s)
        m_window->appendFiles({u"/nowhere/X.txt"_s, u"/nowhere/Y.txt"_s});
    else if (command == u"rename"_s)
        renameSelected(u"序章"_s);
    else if (command == u"drag"_s)
        dropSelectedRowAt(dropPoint(2, false));
    else if (command.endsWith(u"Button"_s))
        press(command);
    else
        trigger(command, command == u"moveToTopAction"_s ? ByKey : ByMenu);
}

void TestListEditing::undoRedo_eachCommand_data()
{
    // selected is the row before the command and selectedAfter the one after it; undo must bring
    // back the first and redo the second.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selectedAfter");

    const QStringList abc = letters("ABC");
    QTest::newRow("add, selection kept") << abc << 1 << u"add"_s
                                         << QStringList{u"A"_s, u"B"_s, u"C"_s, u"X.txt"_s, u"Y.txt"_s} << 1;
    QTest::newRow("delete") << abc << 1 << u"removeButton"_s << letters("AC") << 1;
    QTest::newRow("delete the last") << abc << 2 << u"removeButton"_s << letters("AB") << 1;
    QTest::newRow("delete the only row") << letters("A") << 0 << u"removeButton"_s << QStringList() << -1;
    QTest::newRow("clear") << abc << 1 << u"clearButton"_s << QStringList() << -1;
    QTest::newRow("up") << abc << 1 << u"upButton"_s << letters("BAC") << 0;
    QTest::newRow("down") << abc << 0 << u"downButton"_s << letters("BAC") << 1;
    QTest::newRow("to the top") << abc << 2 << u"moveToTopAction"_s << letters("CAB") << 0;
    QTest::newRow("to the bottom") << abc << 0 << u"moveToBottomAction"_s << letters("BCA") << 2;
    // C is selected at row 0 and sorts to row 2, so the selection goes with the entry and not with
    // the row number.
    QTest::newRow("sort, selection follows") << letters("CAB") << 0 << u"sortByNameAction"_s << abc << 2;
    QTest::newRow("rename") << abc << 1 << u"rename"_s << QStringList{u"A"_s, u"序章"_s, u"C"_s} << 1;
    QTest::newRow("drag") << abc << 0 << u"drag"_s << letters("BCA") << 2;
}

// Undone and redone by each key and by the menu: the list, every row's own
// fields and the selection come back each time.
void TestListEditing::undoRedo_eachCommand()
{
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    QFETCH(QString, command);
    QFETCH(QStringList, after);
    QFETCH(int, selectedAfter);

    fill(rows);
    select(selected);
    focusList();
    // Kept as a value, because the model's own list changes with the command.
    const QList<FileEntry> entriesBefore = m_window->fileList()->entries();
    runCommand(command);
    QCOMPARE(names(), after);
    QCOMPARE(selectedRow(), selectedAfter);
    // The rows from fill() are not in the history, so the command is its single step and one undo
    // leads back to the start.
    QCOMPARE(undoStack()->count(), 1);
    const QList<FileEntry> entriesAfter = m_window->fileList()->entries();

    // Given both ends of both lists, std::equal() also fails when their lengths differ.
    const auto same = [](const QList<FileEntry> &a, const QList<FileEntry> &b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const FileEntry &x, const FileEntry &y) {
            return x.name == y.name && x.location == y.location && x.size == y.size
                   && x.imageIndex == y.imageIndex;
        });
    };
    // With one step in the history, an undo leaves nothing more to undo and one step to redo;
    // redoneBy() expects the reverse.
    const auto undoneBy = [&](const std::function<void()> &how) {
        how();
        QVERIFY(same(m_window->fileList()->entries(), entriesBefore));
        QCOMPARE(selectedRow(), selected);
        QVERIFY(!action(u"undoAction"_s)->isEnabled());
        QVERIFY(action(u"redoAction"_s)->isEnabled());
    };
    const auto redoneBy = [&](const std::function<void()> &how) {
        how();
        QVERIFY(same(m_window->fileList()->entries(), entriesAfter));
        QCOMPARE(selectedRow(), selectedAfter);
        QVERIFY(action(u"undoAction"_s)->isEnabled());
        QVERIFY(!action(u"redoAction"_s)->isEnabled());
    };
    // The focused widget is looked up when the key is sent, not when the lambda is made. After a
    // click on the clear button the focus is still there, so the undo key has to work from outside
    // the list too. k is captured by value because the inner lambda outlives this call.
    const auto keys = [](QKeyCombination k) {
        return [k] { QTest::keySequence(QApplication::focusWidget(), QKeySequence(k)); };
    };
    // Three rounds on the same step, so that every redo is also checked from a state which an undo
    // has produced. The last one uses the second redo key.
    undoneBy(keys(Qt::CTRL | Qt::Key_Z));
    redoneBy(keys(Qt::CTRL | Qt::Key_Y));
    undoneBy([this] { trigger(u"undoAction"_s, ByMenu); });
    redoneBy([this] { trigger(u"redoAction"_s, ByMenu); });
    undoneBy(keys(Qt::CTRL | Qt::Key_Z));
    redoneBy(keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
}

// Each user action one step, whatever it does: adding a thousand files too.
void TestListEditing::undoRedo_mixedSequence_backToStartAndForward()
{
    // Names, order, locations and selection, which the commands decide. Facts such as the size are
    // left out, as they may arrive from the background between two snapshots.
    struct State
    {
        QStringList names;
        QStringList locations;
        int selected;
        bool operator==(const State &o) const
        {
            return names == o.names && locations == o.locations && selected == o.selected;
        }
    };
    const auto state = [this] { return State{names(), m_window->fileList()->locations(), selectedRow()}; };
    QStringList thousand;
    for (int i = 0; i < 1000; ++i)
        thousand.append(u"/nowhere/%1.txt"_s.arg(i));

    // What the user selects before a command is what its undo selects again.
    struct Step
    {
        // Row to select before the step; -1 keeps the selection the previous step left.
        int select;
        std::function<void()> act;
    };
    // Row numbers refer to the list as the earlier steps left it, so the order matters. Step 3,
    // for example, takes row 1000, the first row behind the thousand files of step 1, and moves it
    // up to 999; a smaller first step would leave no such row.
    const Step steps[] = {
        {-1, [&] { m_window->appendFiles(thousand); }},
        {-1, [&] { m_window->appendFiles({u"/nowhere/b.txt"_s, u"/nowhere/a.txt"_s}); }},
        {1000, [&] { press(u"upButton"_s); }},
        {-1, [&] { action(u"sortByNameAction"_s)->trigger(); }},
        {0, [&] {
             // A thousand missing files: under Wine, with other suites beside
             // it, their facts can take longer than the usual five seconds.
             QTRY_COMPARE_WITH_TIMEOUT(m_window->fileList()->pendingFacts(), 0, 30000);
             renameSelected(u"序章"_s);
         }},
        {2, [&] { press(u"removeButton"_s); }},
        {0, [&] { dropSelectedRowAt(dropPoint(3, false)); }},
        {5, [&] { press(u"clearButton"_s); }},
    };
    // A long add goes in over a few turns (more of them in a slow build); each step waits for it.
    auto *actions = m_list->findChild<ListActions *>();
    QVERIFY(actions);
    QList<State> before, after;
    for (const Step &step : steps) {
        if (step.select >= 0)
            select(step.select);
        // Taken after select() and before the command. It can differ from the previous step's
        // after state in the selection, which is why both lists are kept.
        before.append(state());
        step.act();
        QTRY_VERIFY(!actions->isAdding());
        after.append(state());
        // A step without effect would let its undo and redo checks pass without proving anything.
        QVERIFY2(!(after.constLast() == before.constLast()),
                 qPrintable(u"step %1 changed nothing"_s.arg(after.size())));
    }
    // One entry for each of the eight steps, including the add of a thousand files that went in
    // piece by piece.
    QCOMPARE(undoStack()->count(), qsizetype(std::size(steps)));

    // Going backwards, undoing step i + 1 must restore what was there just before it ran, the
    // selection included.
    for (qsizetype i = before.size() - 1; i >= 0; --i) {
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY2(state() == before.at(i), qPrintable(u"after undoing step %1"_s.arg(i + 1)));
    }
    QVERIFY(!undoStack()->canUndo());
    // All rows came in through commands, so undoing all of them leaves an empty list.
    QCOMPARE(m_window->fileList()->rowCount(), 0);
    for (qsizetype i = 0; i < after.size(); ++i) {
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_Y));
        // A redone add may again go in over several turns, and the next redo and the comparison
        // need all of its rows.
        QTRY_VERIFY(!actions->isAdding());
        QVERIFY2(state() == after.at(i), qPrintable(u"after redoing step %1"_s.arg(i + 1)));
    }

    // A change made around the commands leaves rows the history cannot name: it is dropped.
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // With the last of eight steps undone there is something both to undo and to redo, so the
    // checks after fill() show that both directions are dropped.
    QVERIFY(undoStack()->canRedo());
    fill(letters("Z"));
    QVERIFY(!undoStack()->canUndo());
    QVERIFY(!undoStack()->canRedo());
}

void TestListEditing::undoDelete_bringsDuplicateMarkBack()
{
    // Rows 0 and 2 get the same location, /d/A.txt, which makes them duplicates of each other.
    fill(letters("ABA"));
    // One character per row: x where the location cell has a text colour of its own, a dot where
    // it has none.
    const auto marks = [this] {
        QString result;
        for (int row = 0; row < m_list->model()->rowCount(); ++row) {
            const QModelIndex location = m_list->model()->index(row, FileListModel::LocationColumn);
            result += location.data(Qt::ForegroundRole).isValid() ? u'x' : u'.';
        }
        return result;
    };
    QCOMPARE(marks(), u"x.x"_s);
    select(2);
    press(u"removeButton"_s);
    // The remaining A loses its mark too, although its own row was not touched: it is no longer
    // there twice.
    QCOMPARE(marks(), u".."_s);
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(names(), letters("ABA"));
    QCOMPARE(marks(), u"x.x"_s);
    // Read from row 0, which was neither deleted nor restored, so its count of 2 shows that the
    // undo has updated the other copy as well.
    const QString tip = m_list->model()->index(0, FileListModel::NameColumn).data(Qt::ToolTipRole).toString();
    QVERIFY(tip.contains(u"出现了 2 次"_s));
}

// Facts read in the background land while a name is being typed: the typing stays.
void TestListEditing::rename_factsArrivingKeepTyping()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.txt"_s);
    QVERIFY(writeFile(path, "abc"));
    FileListModel *model = m_window->fileList();
    // Both start at 0. reading tells the test that the background read has begun, and carryOn
    // holds that read until the test lets it go.
    QSemaphore reading, carryOn;
    // Called off the main thread, or acquire() would block the test itself. It uses the two
    // semaphores by reference, so the read has to be over before they go out of scope; the wait
    // for pendingFacts() sees to that.
    model->setFactsReadFunction([&](const QString &file) {
        reading.release();
        carryOn.acquire();
        return readFileFacts(file);
    });
    m_window->appendFiles({path});
    // Once this succeeds, the read is under way and held, so the facts cannot arrive before the
    // typing. It waits without running the event loop, up to five seconds.
    QVERIFY(reading.tryAcquire(1, 5000));
    select(0);
    focusList();
    QTest::keyClick(m_list, Qt::Key_F2);
    auto *editor = m_list->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(u"正在输入"_s);

    // From here on the facts can land in the row whose editor is open. An update that closed or
    // refilled the editor would lose the text.
    carryOn.release();
    QTRY_COMPARE(model->pendingFacts(), 0);
    QCOMPARE(editor->text(), u"正在输入"_s);
    // Three bytes are shown as 1 KB, so the size is rounded up; it also proves that the facts did
    // arrive.
    QCOMPARE(model->entry(0).sizeText(), u"1 KB"_s);
}


void TestListEditing::longAdd_editsMeanwhile_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("steps");        // on the undo stack afterwards
    QTest::addColumn<QStringList>("done"); // once every add is in ("*": the added files)
    QTest::addColumn<QStringList>("redone"); // undone to the start, then redone
    // B and A are there before the add, in this order, so that sorting has something to change.
    const QStringList all = {u"B"_s, u"A"_s, u"*"_s};
    QTest::newRow("nothing") << QString() << 1 << all << all;
    QTest::newRow("delete a row") << u"delete"_s << 2 << QStringList{u"A"_s, u"*"_s} << QStringList{u"A"_s, u"*"_s};
    // The last row in so far goes to the top; later rows follow the rest.
    const QStringList moved = {u"0511.txt"_s, u"B"_s, u"A"_s, u"*"_s};
    // 0511.txt is the last file of the first slice, so the name written here holds for a slice
    // size of 512 and has to change with AddQueue::SliceSize.
    QTest::newRow("move to the top") << u"move"_s << 2 << moved << moved;
    // Sorting orders the rows in so far.
    const QStringList sorted = {u"*sorted"_s, u"A"_s, u"B"_s, u"*"_s};
    // "*sorted" stands for the files of the first slice, which sort before A and B; the "*" after
    // them is then the files of the later slices, in the order they arrive.
    QTest::newRow("sort") << u"sort"_s << 2 << sorted << sorted;
    // Clearing ends the add: its step is the files that went in.
    QTest::newRow("clear") << u"clear"_s << 2 << QStringList() << QStringList();
    // An undone add stops where it stands; a redo goes on from there.
    QTest::newRow("undo the add") << u"undo"_s << 1 << QStringList{u"B"_s, u"A"_s} << all;
    QTest::newRow("another add waits its turn")
        << u"add"_s << 2 << QStringList{u"B"_s, u"A"_s, u"*"_s, u"Z.txt"_s} << QStringList{u"B"_s, u"A"_s, u"*"_s, u"Z.txt"_s};
}

// A long add goes in a slice a turn, as one undo step; whatever the user does
// meanwhile applies to the rows in so far and undoes and redoes exactly.
void TestListEditing::longAdd_editsMeanwhile()
{
    QFETCH(QString, edit);
    QFETCH(int, steps);
    QFETCH(QStringList, done);
    QFETCH(QStringList, redone);
    constexpr int slice = AddQueue::SliceSize;
    // Three slices, so that two are still to come when the edit is made.
    constexpr int count = 3 * slice;
    // Padded to four digits, 7 becomes 0007.txt, so that the order of the names is the order of
    // the numbers for all files of the add.
    const auto name = [](qsizetype i) -> QString { return QString::number(i).rightJustified(4, u'0') + u".txt"_s; };
    // Turns a pattern from the table into the full list of names. With 512 files a slice,
    // {0511.txt, B, A, *} becomes 0511.txt, B, A, then 0000.txt to 0510.txt and 0512.txt to
    // 1535.txt.
    const auto expand = [&](const QStringList &pattern) {
        QStringList result;
        for (const QString &p : pattern) {
            if (p == u"*"_s) {
                // The added files not listed by name in the pattern, in order.
                for (int i = 0; i < count; ++i) {
                    // A file goes into "*" unless the pattern places it elsewhere, by its own name
                    // or, for the first slice, through "*sorted"; each file is thus listed once.
                    if (!pattern.contains(name(i)) && !(pattern.contains(u"*sorted"_s) && i < slice))
                        result.append(name(i));
                }
            } else if (p == u"*sorted"_s) {
                for (int i = 0; i < slice; ++i)
                    result.append(name(i));
            } else {
                result.append(p);
            }
        }
        return result;
    };
    auto *actions = m_list->findChild<ListActions *>();
    QVERIFY(actions);
    fill({u"B"_s, u"A"_s});
    // Slower than a turn's budget: one slice a turn.
    actions->appendPaths(count, [&](qsizetype i) -> QString {
        // The paths are asked for one by one as rows go in, so sleeping at the first path of a
        // slice (0, 512, 1024) uses up the time of that turn. The function is called again in
        // later turns and uses locals by reference, so the add must be over before the test
        // returns.
        if (i % slice == 0)
            QTest::qSleep(12);
        return u"/d/"_s + name(i);
    });
    // The first slice goes in during the call itself: 2 + 512 = 514 rows. The event loop has not
    // run since, so the edit below starts from this known state.
    QCOMPARE(m_window->fileList()->rowCount(), 2 + slice);
    QVERIFY(actions->isAdding());

    if (edit == u"delete") {
        select(0);
        press(u"removeButton"_s);
    } else if (edit == u"move") {
        // The last row so far: two rows from fill() and 512 added ones give rows 0 to 513, and 1 +
        // 512 is 513.
        select(1 + slice);
        action(u"moveToTopAction"_s)->trigger();
    } else if (edit == u"sort") {
        action(u"sortByNameAction"_s)->trigger();
    } else if (edit == u"clear") {
        press(u"clearButton"_s);
        // Clearing must end the add at once, or later slices would put rows into the emptied list.
        QVERIFY(!actions->isAdding());
    } else if (edit == u"undo") {
        undoStack()->undo();
        QVERIFY(!actions->isAdding());
    } else if (edit == u"add") {
        // Queued behind the running add: Z.txt must come after all three slices, not after the
        // first.
        actions->appendPaths({u"/d/Z.txt"_s});
    }
    QTRY_VERIFY(!actions->isAdding());
    QCOMPARE(names(), expand(done));
    // count() includes undone steps that can still be redone, so the undone add counts as 1. For
    // "clear" the two are the shortened add and the clearing.
    QCOMPARE(undoStack()->count(), steps);

    // Back to the two rows from fill(), which are not in the history and so are never undone.
    while (undoStack()->canUndo())
        undoStack()->undo();
    QCOMPARE(names(), letters("BA"));
    // All redos follow one another without a turn in between, so a later step may be redone while
    // the add is still going in; the wait after the loop lets it finish before the names are
    // compared.
    while (undoStack()->canRedo())
        undoStack()->redo();
    QTRY_VERIFY(!actions->isAdding());
    QCOMPARE(names(), expand(redone));
}

// Makes the QApplication that widgets need and runs all the tests. The include after it is
// required because the Q_OBJECT class is declared in a source file, so its generated code has to
// be compiled here.
QTEST_MAIN(TestListEditing)
#include "tst_listediting.moc"
