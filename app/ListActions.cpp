#include "app/ListActions.h"

#include "app/FileListView.h"
#include "app/UFrmMain.h"
#include "filelist/FileListModel.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>

using namespace Qt::StringLiterals;

ListActions::ListActions(FileListView *list, FileListModel *files)
    : QObject(list)
    , remove(makeAction(u"ActDelete"_s, u"删除文件"_s, Qt::Key_Delete))
    , up(makeAction(u"ActUp"_s, u"上移"_s, Qt::CTRL | Qt::Key_Up))
    , down(makeAction(u"ActDown"_s, u"下移"_s, Qt::CTRL | Qt::Key_Down))
    , toTop(makeAction(u"ActTop"_s, u"移到顶部"_s, Qt::CTRL | Qt::Key_Home))
    , toBottom(makeAction(u"ActBottom"_s, u"移到底部"_s, Qt::CTRL | Qt::Key_End))
    , sortByName(makeAction(u"ActSortByName"_s, u"按名称排序"_s, {}))
    , clear(makeAction(u"ActClear"_s, u"清空"_s, {}))
    , m_list(list)
    , m_files(files)
    , m_menu(new QMenu(list))
{
    for (QAction *action : {remove, up, down, toTop, toBottom, sortByName, clear})
        list->addAction(action);
    connect(toTop, &QAction::triggered, this, [this] { moveToEnd(true); });
    connect(toBottom, &QAction::triggered, this, [this] { moveToEnd(false); });
    connect(sortByName, &QAction::triggered, this, &ListActions::sortListByName);

    buildMenu();
    list->setContextMenu(m_menu);

    // Shortcuts follow the enabled state too, so keep it current.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListActions::updateEnabled);
    connect(files, &QAbstractItemModel::rowsInserted, this, &ListActions::updateEnabled);
    connect(files, &QAbstractItemModel::rowsRemoved, this, &ListActions::updateEnabled);
    connect(files, &QAbstractItemModel::rowsMoved, this, &ListActions::updateEnabled);
    connect(files, &QAbstractItemModel::modelReset, this, &ListActions::updateEnabled);
    connect(files, &QAbstractItemModel::layoutChanged, this, &ListActions::updateEnabled);
    updateEnabled();
}

QAction *ListActions::makeAction(const QString &name, const QString &text, const QKeySequence &shortcut)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // Only while the list itself has the focus: while a name is being edited,
    // Delete deletes a character and no row moves under the typing hand.
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

void ListActions::buildMenu()
{
    m_menu->setObjectName(u"PmFiles"_s);
    m_menu->addAction(remove);
    m_menu->addSeparator();
    m_menu->addActions({up, down, toTop, toBottom});
    m_menu->addSeparator();
    m_menu->addAction(sortByName);
    m_menu->addSeparator();
    m_menu->addAction(clear);
}

void ListActions::updateEnabled()
{
    const QModelIndex selected = m_list->selectedEntry();
    const int n = m_files->rowCount();
    const int row = selected.isValid() ? selected.row() : -1;
    remove->setEnabled(row >= 0);
    up->setEnabled(row > 0);
    toTop->setEnabled(row > 0);
    down->setEnabled(row >= 0 && row < n - 1);
    toBottom->setEnabled(row >= 0 && row < n - 1);
    sortByName->setEnabled(n > 1);
    clear->setEnabled(n > 0);
}

void ListActions::moveToEnd(bool top)
{
    MoveListItemTo(m_list, m_list->selectedEntry(), top ? 0 : m_files->rowCount() - 1, true);
}

void ListActions::sortListByName()
{
    // The selection and the current row follow their entries through the sort.
    m_files->sortByName();
    m_list->setFocus();
    if (m_list->currentIndex().isValid())
        m_list->scrollTo(m_list->currentIndex());
}
