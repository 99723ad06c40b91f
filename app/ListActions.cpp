#include "app/ListActions.h"

#include "app/FileListView.h"
#include "filelist/FileListModel.h"
#include "text/Encodings.h"

#include <QAction>
#include <QActionGroup>
#include <QItemSelectionModel>
#include <QMenu>

using namespace Qt::StringLiterals;

ListActions::ListActions(FileListView *list, FileListModel *files)
    : QObject(list)
    , m_remove(makeAction(u"removeAction"_s, u"删除文件"_s, Qt::Key_Delete))
    , m_moveUp(makeAction(u"moveUpAction"_s, u"上移"_s, Qt::CTRL | Qt::Key_Up))
    , m_moveDown(makeAction(u"moveDownAction"_s, u"下移"_s, Qt::CTRL | Qt::Key_Down))
    , m_moveToTop(makeAction(u"moveToTopAction"_s, u"移到顶部"_s, Qt::CTRL | Qt::Key_Home))
    , m_moveToBottom(makeAction(u"moveToBottomAction"_s, u"移到底部"_s, Qt::CTRL | Qt::Key_End))
    , m_sortByName(makeAction(u"sortByNameAction"_s, u"按名称排序"_s, {}))
    , m_clear(makeAction(u"clearAction"_s, u"清空"_s, {}))
    , m_list(list)
    , m_files(files)
    , m_menu(new QMenu(list))
    , m_encodingMenu(new QMenu(u"编码"_s, m_menu))
    , m_encodings(new QActionGroup(this))
{
    for (QAction *action : {m_remove, m_moveUp, m_moveDown, m_moveToTop, m_moveToBottom, m_sortByName, m_clear})
        list->addAction(action);
    connect(m_moveToTop, &QAction::triggered, list, [list] { list->moveSelectedTo(0); });
    connect(m_moveToBottom, &QAction::triggered, list, [list] { list->moveSelectedTo(list->model()->rowCount() - 1); });
    connect(m_sortByName, &QAction::triggered, this, &ListActions::sortListByName);

    buildEncodingMenu();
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
    m_menu->setObjectName(u"fileListMenu"_s);
    m_menu->addAction(m_remove);
    m_menu->addMenu(m_encodingMenu);
    m_menu->addSeparator();
    m_menu->addActions({m_moveUp, m_moveDown, m_moveToTop, m_moveToBottom});
    m_menu->addSeparator();
    m_menu->addAction(m_sortByName);
    m_menu->addSeparator();
    m_menu->addAction(m_clear);
}

void ListActions::updateEnabled()
{
    const QModelIndex selected = m_list->selectedEntry();
    const int n = m_files->rowCount();
    const int row = selected.isValid() ? selected.row() : -1;
    m_remove->setEnabled(row >= 0);
    m_moveUp->setEnabled(row > 0);
    m_moveToTop->setEnabled(row > 0);
    m_moveDown->setEnabled(row >= 0 && row < n - 1);
    m_moveToBottom->setEnabled(row >= 0 && row < n - 1);
    m_sortByName->setEnabled(n > 1);
    m_clear->setEnabled(n > 0);
    m_encodingMenu->menuAction()->setEnabled(row >= 0);
}

// "自动检测", then each encoding a file can be read as. How a person
// recovers when detection is wrong, as in a text editor.
void ListActions::buildEncodingMenu()
{
    m_encodingMenu->setObjectName(u"encodingMenu"_s);
    m_encodings->setExclusive(true);
    const auto add = [this](const QString &text, TextEncoding encoding) {
        QAction *choice = m_encodingMenu->addAction(text);
        choice->setCheckable(true);
        choice->setData(int(encoding));
        m_encodings->addAction(choice);
    };
    add(u"自动检测"_s, TextEncoding::Unknown);
    m_encodingMenu->addSeparator();
    for (const TextEncoding encoding : encodingsOfferedByHand())
        add(encodingName(encoding), encoding);
    connect(m_encodingMenu, &QMenu::aboutToShow, this, &ListActions::showSelectedEncoding);
    connect(m_encodings, &QActionGroup::triggered, this, &ListActions::chooseEncoding);
}

void ListActions::showSelectedEncoding()
{
    const QModelIndex selected = m_list->selectedEntry();
    const int chosen = selected.isValid() ? int(m_files->entry(selected.row()).chosenEncoding) : 0;
    for (QAction *choice : m_encodings->actions())
        choice->setChecked(choice->data().toInt() == chosen);
}

void ListActions::chooseEncoding(QAction *choice)
{
    const QModelIndex selected = m_list->selectedEntry();
    if (selected.isValid())
        m_files->setChosenEncoding(selected.row(), TextEncoding(choice->data().toInt()));
}

void ListActions::sortListByName()
{
    // The selection and the current row follow their entries through the sort.
    m_files->sortByName();
    m_list->setFocus();
    if (m_list->currentIndex().isValid())
        m_list->scrollTo(m_list->currentIndex());
}
