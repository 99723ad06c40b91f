#include "app/UFrmMain.h"
#include "filelist/FileListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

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

private:
    void fill(const QStringList &names);
    void select(int row);
    QStringList names() const;
    int selectedRow() const;
    void press(const QString &button);

    TFrmMain *m_window = nullptr;
    QTreeView *m_list = nullptr;
};

void TestListEditing::init()
{
    m_window = new TFrmMain;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_list = m_window->findChild<QTreeView *>(u"LvFiles"_s);
    QVERIFY(m_list);
}

void TestListEditing::cleanup()
{
    delete m_window;
}

// Each row carries its own size text, location and picture, so a mix-up shows.
void TestListEditing::fill(const QStringList &names)
{
    QList<FileEntry> entries;
    for (int i = 0; i < names.size(); ++i)
        entries.append({names.at(i), u"%1 KB"_s.arg(i + 1), u"/d/"_s + names.at(i) + u".txt"_s, i % 2});
    m_window->fileList()->appendEntries(entries);
}

void TestListEditing::select(int row)
{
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
    if (rows.size() > 1)
        return -2;
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TestListEditing::press(const QString &button)
{
    auto *b = m_window->findChild<QPushButton *>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

void TestListEditing::buttons_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<int>("expectedSelected");
    QTest::addColumn<QString>("expectedFocus");

    const QStringList abc = {u"A"_s, u"B"_s, u"C"_s};
    const QStringList a = {u"A"_s};
    const QString list = u"LvFiles"_s;
    const QString up = u"BtnUp"_s, down = u"BtnDown"_s, del = u"BtnDelete"_s, clear = u"BtnClear"_s;

    QTest::newRow("up: middle") << abc << 1 << up << QStringList{u"B"_s, u"A"_s, u"C"_s} << 0 << list;
    QTest::newRow("up: last") << abc << 2 << up << QStringList{u"A"_s, u"C"_s, u"B"_s} << 1 << list;
    QTest::newRow("up: first stays") << abc << 0 << up << abc << 0 << list;
    QTest::newRow("up: no selection") << abc << -1 << up << abc << -1 << list;
    QTest::newRow("up: single row") << a << 0 << up << a << 0 << list;
    QTest::newRow("up: empty list") << QStringList() << -1 << up << QStringList() << -1 << list;
    QTest::newRow("down: middle") << abc << 1 << down << QStringList{u"A"_s, u"C"_s, u"B"_s} << 2 << list;
    QTest::newRow("down: first") << abc << 0 << down << QStringList{u"B"_s, u"A"_s, u"C"_s} << 1 << list;
    QTest::newRow("down: last stays") << abc << 2 << down << abc << 2 << list;
    QTest::newRow("down: no selection") << abc << -1 << down << abc << -1 << list;
    QTest::newRow("down: single row") << a << 0 << down << a << 0 << list;
    QTest::newRow("delete: first") << abc << 0 << del << QStringList{u"B"_s, u"C"_s} << 0 << list;
    QTest::newRow("delete: middle") << abc << 1 << del << QStringList{u"A"_s, u"C"_s} << 1 << list;
    QTest::newRow("delete: last") << abc << 2 << del << QStringList{u"A"_s, u"B"_s} << 1 << list;
    QTest::newRow("delete: only row") << a << 0 << del << QStringList() << -1 << list;
    // Nothing to delete: the focus stays on the button that was pressed.
    QTest::newRow("delete: no selection") << abc << -1 << del << abc << -1 << del;
    QTest::newRow("delete: empty list") << QStringList() << -1 << del << QStringList() << -1 << del;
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
    auto *elsewhere = m_window->findChild<QWidget *>(u"BtnMerge"_s);
    elsewhere->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), elsewhere);

    press(button);

    QCOMPARE(names(), expectedRows);
    QCOMPARE(selectedRow(), expectedSelected);
    if (expectedSelected >= 0)
        QCOMPARE(m_list->currentIndex().row(), expectedSelected);
    QCOMPARE(QApplication::focusWidget()->objectName(), expectedFocus);
    // Whatever moved or went, each remaining row still has its own fields.
    for (const FileEntry &e : m_window->fileList()->entries())
        QCOMPARE(e.location, u"/d/"_s + e.name + u".txt"_s);
    QCOMPARE(m_list->header()->count(), 3);
}

void TestListEditing::move_keepsEditedNameAndFields()
{
    fill({u"A"_s, u"B"_s, u"C"_s});
    FileListModel *model = m_window->fileList();
    const FileEntry b = model->entry(1);
    select(0);
    m_list->setFocus();
    QTRY_VERIFY(m_list->hasFocus());

    // Rename A in place and press 下移 without confirming: the edit must land and travel.
    QTest::keyClick(m_list, Qt::Key_F2);
    auto *editor = m_list->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(u"序章"_s); // as an input method commits it
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    press(u"BtnDown"_s);

    QCOMPARE(names(), (QStringList{u"B"_s, u"序章"_s, u"C"_s}));
    const FileEntry &renamed = model->entry(1);
    QCOMPARE(renamed.sizeText, u"1 KB"_s);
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
    QTest::newRow("down past the bottom edge") << u"BtnDown"_s;
    QTest::newRow("up past the top edge") << u"BtnUp"_s;
}

void TestListEditing::move_scrollsMovedRowWhollyIntoView()
{
    QFETCH(QString, button);
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many.append(u"第%1章"_s.arg(i));
    fill(many);
    const bool up = button == u"BtnUp"_s;
    if (up)
        m_list->scrollToBottom();
    QWidget *viewport = m_list->viewport();
    // The row at the edge the move goes past: the top row when moving up, the
    // last one wholly shown when moving down.
    QModelIndex edge = m_list->indexAt(QPoint(2, up ? 2 : viewport->height() - 2));
    QVERIFY(edge.isValid());
    if (!up && m_list->visualRect(edge).bottom() >= viewport->height())
        edge = m_list->model()->index(edge.row() - 1, 0);
    if (up && m_list->visualRect(edge).top() < 0)
        edge = m_list->model()->index(edge.row() + 1, 0);
    QVERIFY(viewport->rect().contains(m_list->visualRect(edge)));
    const QString name = edge.data().toString();
    select(edge.row());

    press(button);

    const int newRow = edge.row() + (up ? -1 : 1);
    QCOMPARE(m_list->model()->index(newRow, 0).data().toString(), name);
    QCOMPARE(selectedRow(), newRow);
    const QRect rect = m_list->visualRect(m_list->model()->index(newRow, 0));
    QVERIFY2(viewport->rect().contains(rect), "the moved row is not wholly in view");
}

QTEST_MAIN(TestListEditing)
#include "tst_listediting.moc"
