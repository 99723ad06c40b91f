/*
 * Asks Qt's accessibility interfaces what a screen reader would be told about the main window. One
 * test walks the window's labels, buttons and item views and checks their names against the text
 * they show; the other reads the file list cell by cell, before and after a row is moved. Both
 * work on a window that init() makes and shows after switching accessibility on, and that
 * cleanup() deletes, so no rows carry over from one test to the next.
 */
#include "FileListModel.h"
#include "MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyControl_hasName();
    void list_readsRowsAsText();

private:
    QStringList cellTexts(QAccessibleTableInterface *table) const;

    MainWindow *m_window = nullptr;
};

void TestAccessibility::init()
{
    // As when a screen reader listens: views then report their changes.
    QAccessible::setActive(true);
    m_window = new MainWindow;
    m_window->show();
    // The tests need a window that is really on screen: the list lays out its rows only once it is
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestAccessibility::cleanup()
{
    delete m_window;
    QAccessible::setActive(false);
}

// Faults are gathered in two lists and reported together, so that one run names every control
// concerned and not just the first.
void TestAccessibility::everyControl_hasName()
{
    QStringList unnamed;
    QStringList textNotInName;
    int checked = 0;
    for (QWidget *w : m_window->findChildren<QWidget *>()) {
        // Buttons, labels and item views count as controls. A header is an item view too and would
        // be checked on its own if partOfList did not leave out the direct children of a view.
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w)
            || qobject_cast<QAbstractItemView *>(w);
        // The list's header is read as its column titles (see below).
        const bool partOfList = qobject_cast<QAbstractItemView *>(w->parentWidget());
        // isVisibleTo() leaves out controls that are hidden within the window, which a reader does
        // not reach either.
        if (!control || partOfList || !w->isVisibleTo(m_window))
            continue;
        ++checked;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        // A control without an interface gets an empty name and so ends up among the unnamed.
        const QString accessibleName = iface ? iface->text(QAccessible::Name) : QString();
        if (accessibleName.trimmed().isEmpty())
            unnamed.append(w->objectName() + u"/"_s + QString::fromLatin1(w->metaObject()->className()));
        // Label in name: what a sighted user reads, a screen-reader user hears.
        QString shown;
        // A label that shows a picture has an empty text and is skipped below. A button's & marks
        // its shortcut key and is not read out, so it is taken away before comparing.
        if (const auto *label = qobject_cast<QLabel *>(w))
            shown = label->text();
        else if (const auto *button = qobject_cast<QAbstractButton *>(w))
            shown = button->text().remove(u'&');
        // The name may say more than the control shows, as the home page link's does with its
        // leading 作者主页, but it must contain the shown text whole.
        if (!shown.isEmpty() && !accessibleName.contains(shown))
            textNotInName.append(w->objectName() + u": "_s + accessibleName);
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(u"without a name: "_s + unnamed.join(u", "_s)));
    QVERIFY2(textNotInName.isEmpty(), qPrintable(u"shown text missing from the name: "_s + textNotInName.join(u", "_s)));
    // Guards the loop itself: had it matched nothing, both lists would be empty and the checks
    // above would pass.
    QVERIFY(checked >= 14); // six buttons, the list, the pictures and the labels

    // A widget that isn't found gives an empty string, so a renamed object fails the comparison
    // instead of crashing the test.
    const auto name = [this](const char *objectName) {
        QWidget *w = m_window->findChild<QWidget *>(QString::fromLatin1(objectName));
        return w ? QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name) : QString();
    };
    QCOMPARE(name("fileListView"), u"文件列表"_s);
    QCOMPARE(name("removeButton"), u"删除文件"_s);
    QCOMPARE(name("mergeButton"), u"开始合并"_s);
    // A picture is read by what it shows, a footer link by where it leads.
    QCOMPARE(name("bannerLabel"), u"横幅"_s);
    const auto *homePage = m_window->findChild<QLabel *>(u"homePageLink"_s);
    QCOMPARE(name("homePageLink"), u"作者主页 "_s + homePage->text());
    QVERIFY(!QAccessible::queryAccessibleInterface(m_window->findChild<QWidget *>(u"homePageLink"_s))
                 ->text(QAccessible::Description)
                 .isEmpty());
}

QStringList TestAccessibility::cellTexts(QAccessibleTableInterface *table) const
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface *cell = table->cellAt(row, column);
            texts.append(cell ? cell->text(QAccessible::Name) : u"<none>"_s);
        }
    }
    return texts;
}

void TestAccessibility::list_readsRowsAsText()
{
    // One file of 1024 bytes, expected as "1 KB", and one whose size could not be found out,
    // expected as 无法读取 and not as a number.
    m_window->fileList()->appendEntries({{u"第1章.txt"_s, u"/d/第1章.txt"_s, 1024, {}, 0},
                                         {u"第2章.txt"_s, u"/d/第2章.txt"_s, FileEntry::Unmeasurable, {}, 1}});
    auto *list = m_window->findChild<QAbstractItemView *>(u"fileListView"_s);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    QVERIFY(iface);
    QAccessibleTableInterface *table = iface->tableInterface();
    QVERIFY(table);
    QTRY_COMPARE(table->rowCount(), 2); // the view lays out its rows lazily
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->columnDescription(0), u"名称"_s);
    QCOMPARE(table->columnDescription(1), u"大小"_s);
    QCOMPARE(table->columnDescription(2), u"位置"_s);
    QCOMPARE(cellTexts(table), (QStringList{u"第1章.txt"_s, u"1 KB"_s, u"/d/第1章.txt"_s, u"第2章.txt"_s,
                                            u"无法读取"_s, u"/d/第2章.txt"_s}));

    // After a move the reader hears the new order.
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the current row, the first, down by one. The texts are compared right after the click
    // without waiting, so the table has to follow the model at once.
    m_window->findChild<QPushButton *>(u"downButton"_s)->click();
    QCOMPARE(cellTexts(table), (QStringList{u"第2章.txt"_s, u"无法读取"_s, u"/d/第2章.txt"_s, u"第1章.txt"_s,
                                            u"1 KB"_s, u"/d/第1章.txt"_s}));
    // The selection goes with the moved file: 第1章.txt now stands in row 1 and is still selected
    // there.
    QVERIFY(table->cellAt(1, 0)->state().selected);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
