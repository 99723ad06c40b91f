/*
 * Turns what the user does to the file list into commands on one undo stack. Menu entries,
 * shortcuts, typed names and drops end in push(), and the command then changes the model through
 * the shared m_context. The model's signals come back here: a change made while a command is
 * applying is expected, a single row dropped by the user is recorded as a move, and other
 * structural changes clear the stack, because commands refer to entries by row number. Each such
 * signal also refreshes which actions are enabled.
 */
#include "ListActions.h"

#include "AddQueue.h"
#include "EncodingMenu.h"
#include "FileListModel.h"
#include "FileListView.h"
#include "MergeOptionsMenu.h"
#include "PreviewDialog.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QUndoStack>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A name typed in the list goes through the undo stack, not straight into the model.
class RenameDelegate : public QStyledItemDelegate
{
public:
    RenameDelegate(ListActions *actions, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_actions(actions)
    { }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line) {
            // An editor that is not a line edit has no text to take here, so the default path
            // writes to the model directly.
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        m_actions->rename(index.row(), line->text());
    }

private:
    ListActions *const m_actions;
};

} // namespace

ListActions::ListActions(FileListView *list, FileListModel *files)
    : QObject(list)
    , m_list(list)
    , m_files(files)
    , m_stack(new QUndoStack(this))
    , m_adds(new AddQueue(files, this))
    , m_context(list, files, m_adds)
{
    m_stack->setObjectName(u"listUndoStack"_s);
    // The order matters: the menu is filled with the actions, and updateEnabled() needs both these
    // and the encoding submenu.
    createActions();
    createMenu();
    list->setItemDelegateForColumn(FileListModel::NameColumn, new RenameDelegate(this, list));
    connectToModel();
    updateEnabled();
}

void ListActions::createActions()
{
    m_undo = makeAction(u"undoAction"_s, tr("撤销"), {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    m_redo = makeAction(u"redoAction"_s, tr("重做"),
                        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    m_addFolder
        = makeAction(u"addFolderAction"_s, tr("添加文件夹…"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
    m_includeSubfolders = makeAction(u"includeSubfoldersAction"_s, tr("包含子文件夹"), {});
    m_remove = makeAction(u"removeAction"_s, tr("删除文件"), {Qt::Key_Delete});
    m_moveUp = makeAction(u"moveUpAction"_s, tr("上移"), {Qt::CTRL | Qt::Key_Up});
    m_moveDown = makeAction(u"moveDownAction"_s, tr("下移"), {Qt::CTRL | Qt::Key_Down});
    m_moveToTop = makeAction(u"moveToTopAction"_s, tr("移到顶部"), {Qt::CTRL | Qt::Key_Home});
    m_moveToBottom = makeAction(u"moveToBottomAction"_s, tr("移到底部"), {Qt::CTRL | Qt::Key_End});
    m_sortByName = makeAction(u"sortByNameAction"_s, tr("按名称排序"), {});
    m_clear = makeAction(u"clearAction"_s, tr("清空"), {});
    m_preview = makeAction(u"previewAction"_s, tr("预览"), {Qt::Key_Space});
    m_checkChapters = makeAction(u"checkChaptersAction"_s, tr("检查章节…"), {});
    // Undo and redo act wherever the focus is in the window (after 清空 it is
    // on that button); a name being edited keeps them for its own text.
    for (QAction *action : {m_undo, m_redo, m_addFolder})
        action->setShortcutContext(Qt::WindowShortcut);
    // Chapters often sit in a folder per volume.
    m_includeSubfolders->setCheckable(true);
    m_includeSubfolders->setChecked(true);
    // A shortcut works only once its action belongs to a widget, and with Qt::WidgetShortcut that
    // widget must be the one with the focus, hence the list and not just the menu.
    for (QAction *action : {m_undo, m_redo, m_addFolder, m_preview, m_remove, m_moveUp, m_moveDown, m_moveToTop,
                            m_moveToBottom, m_sortByName, m_clear})
        m_list->addAction(action);
    connect(m_undo, &QAction::triggered, m_stack, &QUndoStack::undo);
    connect(m_redo, &QAction::triggered, m_stack, &QUndoStack::redo);
    connect(m_remove, &QAction::triggered, this, &ListActions::removeSelected);
    connect(m_clear, &QAction::triggered, this, &ListActions::clear);
    connect(m_moveUp, &QAction::triggered, this, &ListActions::moveSelectedUp);
    connect(m_moveDown, &QAction::triggered, this, &ListActions::moveSelectedDown);
    connect(m_moveToTop, &QAction::triggered, this, [this] { moveSelectedTo(0); });
    // The last row is worked out when the action fires, since the list's length changes.
    connect(m_moveToBottom, &QAction::triggered, this, [this] { moveSelectedTo(m_files->rowCount() - 1); });
    connect(m_sortByName, &QAction::triggered, this, &ListActions::sortByName);
    connect(m_preview, &QAction::triggered, this, &ListActions::previewSelected);
}

QAction *ListActions::makeAction(const QString &name, const QString &text, const QList<QKeySequence> &shortcuts)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(shortcuts);
    // Only while the list itself has the focus: while a name is being edited,
    // Delete deletes a character and no row moves under the typing hand.
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

void ListActions::createMenu()
{
    m_menu = new QMenu(m_list);
    m_menu->setObjectName(u"fileListMenu"_s);
    m_encodingMenu = new EncodingMenu(m_list, m_files, m_menu);
    m_menu->addActions({m_undo, m_redo});
    m_menu->addSeparator();
    m_menu->addActions({m_addFolder, m_includeSubfolders});
    m_menu->addSeparator();
    m_menu->addActions({m_preview, m_remove});
    m_menu->addMenu(m_encodingMenu);
    m_menu->addSeparator();
    m_menu->addActions({m_moveUp, m_moveDown, m_moveToTop, m_moveToBottom});
    m_menu->addSeparator();
    m_menu->addActions({m_sortByName, m_checkChapters});
    m_menu->addSeparator();
    m_menu->addAction(m_clear);
    m_menu->addSeparator();
    m_mergeOptions = new MergeOptionsMenu(m_menu, this);
    m_list->setContextMenu(m_menu);
}

void ListActions::connectToModel()
{
    connect(m_stack, &QUndoStack::canUndoChanged, this, &ListActions::updateEnabled);
    connect(m_stack, &QUndoStack::canRedoChanged, this, &ListActions::updateEnabled);
    // Shortcuts follow the enabled state too, so keep it current.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListActions::updateEnabled);
    // Both signals have the same signature, so one loop can connect them.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_files, signal, this, &ListActions::changedOutsideCommand);
        connect(m_files, signal, this, &ListActions::updateEnabled);
    }
    // Qt gives the destination as the row to insert before, counted before the move. Dragging row
    // 2 below row 4 reports destination 5, and the row ends at 5 - 1 = 4; dragging row 4 up to row
    // 1 reports 1, which is already the final row. A move of several rows at once has no command
    // of its own and clears the stack.
    connect(m_files, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int end, const QModelIndex &, int destination) {
                if (start == end)
                    rowsMoved(start, destination > start ? destination - 1 : destination);
                else
                    changedOutsideCommand();
                updateEnabled();
            });
    connect(m_files, &QAbstractItemModel::modelReset, this, &ListActions::changedOutsideCommand);
    connect(m_files, &QAbstractItemModel::modelReset, this, &ListActions::updateEnabled);
    connect(m_files, &QAbstractItemModel::layoutChanged, this, &ListActions::changedOutsideCommand);
    connect(m_files, &QAbstractItemModel::layoutChanged, this, &ListActions::updateEnabled);
}

// Recomputes every enabled state from the row count, the selection and the stack. With 5 rows and
// row 4 selected, moving up and to the top are possible, down and to the bottom are not; with no
// selection row is -1 and all the row actions are off.
void ListActions::updateEnabled()
{
    const int n = m_files->rowCount();
    const int row = m_list->selectedRow();
    m_undo->setEnabled(m_stack->canUndo());
    m_redo->setEnabled(m_stack->canRedo());
    m_remove->setEnabled(row >= 0);
    m_moveUp->setEnabled(row > 0);
    m_moveToTop->setEnabled(row > 0);
    m_moveDown->setEnabled(row >= 0 && row < n - 1);
    m_moveToBottom->setEnabled(row >= 0 && row < n - 1);
    m_sortByName->setEnabled(n > 1);
    m_preview->setEnabled(row >= 0);
    m_checkChapters->setEnabled(n > 0);
    m_clear->setEnabled(n > 0);
    m_encodingMenu->menuAction()->setEnabled(row >= 0);
}

void ListActions::push(ListCommand *command)
{
    // QUndoStack takes ownership and calls the command's redo() at once, so pushing is also what
    // carries out the change.
    m_stack->push(command);
}

void ListActions::changedOutsideCommand()
{
    // The recorded rows no longer name the same entries.
    if (!m_context.isApplying())
        m_stack->clear();
}

// The move has already happened in the model when this runs. A command's own move is ignored, or
// it would be recorded twice; a drop becomes a command whose last argument, true, sets it apart
// from the moves pushed by moveSelectedTo(), which still have to be made.
void ListActions::rowsMoved(int from, int to)
{
    if (m_context.isApplying())
        return;
    if (m_list->isDropping())
        push(new MoveCommand(&m_context, from, to, true));
    else
        m_stack->clear();
}

void ListActions::appendPaths(const QStringList &paths)
{
    // The list is captured by value, because the function may be called after this one has
    // returned.
    appendPaths(paths.size(), [paths](qsizetype i) { return paths.at(i); });
}

void ListActions::appendPaths(qsizetype count, std::function<QString(qsizetype index)> pathAt)
{
    // An empty request pushes nothing, so no undo step appears that changes nothing.
    if (count > 0)
        push(new AddCommand(&m_context, AddQueue::Add::fromPaths(count, std::move(pathAt))));
}

void ListActions::appendEntries(QList<FileEntry> entries)
{
    if (!entries.isEmpty())
        push(new AddCommand(&m_context, AddQueue::Add::fromEntries(std::move(entries))));
}

bool ListActions::isAdding() const
{
    return m_adds->isAdding();
}

void ListActions::completePendingAdds()
{
    m_adds->completePendingAdds();
}

void ListActions::removeSelected()
{
    const int row = m_list->selectedRow();
    if (row >= 0)
        push(new RemoveCommand(&m_context, row));
}

void ListActions::clear()
{
    // An empty list can still have an add under way, and clearing must then go ahead.
    if (m_files->rowCount() == 0 && !isAdding())
        return;
    push(new ClearCommand(&m_context));
}

void ListActions::moveSelectedUp()
{
    const int row = m_list->selectedRow();
    // Without a selection -1 is passed on, which moveSelectedTo() refuses; the top row gives 0 - 1
    // = -1 and ends the same way.
    moveSelectedTo(row >= 0 ? row - 1 : -1);
}

void ListActions::moveSelectedDown()
{
    const int row = m_list->selectedRow();
    moveSelectedTo(row >= 0 ? row + 1 : -1);
}

void ListActions::moveSelectedTo(int row)
{
    // Even with nothing to move, the keys carry on in the list.
    m_list->setFocus();
    // Targets outside the list or equal to the current row leave the stack alone, so undo never
    // meets a move that went nowhere.
    const int selected = m_list->selectedRow();
    if (selected < 0 || row < 0 || row >= m_files->rowCount() || row == selected)
        return;
    push(new MoveCommand(&m_context, selected, row, false));
}

void ListActions::sortByName()
{
    std::vector<int> order = m_files->orderByName();
    // An empty order means there is nothing to rearrange: the result is shown with the selection
    // kept, and no undo step is made.
    if (order.empty())
        m_context.showResult(ListCommandContext::KeepSelection, true);
    else
        push(new SortCommand(&m_context, std::move(order)));
}

void ListActions::rename(int row, const QString &name)
{
    // The row is checked before entry() reads it, and an editor closed with the name unchanged
    // adds no undo step.
    if (row >= 0 && row < m_files->rowCount() && m_files->entry(row).name != name)
        push(new RenameCommand(&m_context, row, name));
}

void ListActions::removeRows(const QList<int> &rows)
{
    if (!rows.isEmpty())
        push(new RemoveRowsCommand(&m_context, rows));
}

void ListActions::previewSelected()
{
    const int row = m_list->selectedRow();
    if (row < 0)
        return;
    const FileEntry &entry = m_files->entry(row);
    PreviewDialog dialog(entry.name, entry.location,
                         [location = entry.location, chosen = entry.chosenEncoding] {
                             return readFilePreview(location, chosen);
                         },
                         m_list->window());
    dialog.exec();
}
