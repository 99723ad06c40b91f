#include "app/ListActions.h"

#include "app/FileListView.h"
#include "filelist/FileListModel.h"
#include "text/Encodings.h"

#include <QAction>
#include <QActionGroup>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// A change to the list that can be undone. The selection rule, once for
// all: the first time, forward() says which row to select; an undo selects
// what was selected before the command, a redo what was selected after it.
class ListActions::Command : public QUndoCommand
{
public:
    Command(ListActions *owner, const QString &text, bool focusList, int selectedBefore)
        : QUndoCommand(text)
        , m_owner(owner)
        , m_focusList(focusList)
        , m_selectedBefore(selectedBefore)
    { }
    Command(ListActions *owner, const QString &text, bool focusList)
        : Command(owner, text, focusList, owner->selectedRow())
    { }

    void redo() final
    {
        // Undone and redone, a command must find the list as long as it first
        // did: an add still going in before it puts the rest in now.
        if (m_done && !isAdd())
            m_owner->finishAdding();
        const int row = change([this] { return forward(); });
        m_owner->showResult(m_done ? m_selectedAfter : row, m_focusList);
        m_selectedAfter = m_owner->selectedRow();
        m_done = true;
    }
    void undo() final
    {
        change([this] {
            backward();
            return 0;
        });
        m_owner->showResult(m_selectedBefore, m_focusList);
    }

protected:
    // Returns the row to select (or KeepSelection) after the first time.
    virtual int forward() = 0;
    virtual void backward() = 0;
    virtual bool isAdd() const { return false; }
    ListActions *owner() const { return m_owner; }
    FileListModel *files() const { return m_owner->m_files; }

private:
    template <typename F>
    int change(F f)
    {
        m_owner->m_applying = true;
        const int row = f();
        m_owner->m_applying = false;
        return row;
    }

    ListActions *const m_owner;
    const bool m_focusList;
    const int m_selectedBefore;
    int m_selectedAfter = -1;
    bool m_done = false;
};

namespace {

// The names of the list's changes, for anything that shows the history.
const QString AddText = u"添加文件"_s;
const QString RemoveText = u"删除文件"_s;
const QString ClearText = u"清空"_s;
const QString MoveText = u"移动"_s;
const QString SortText = u"按名称排序"_s;
const QString RenameText = u"重命名"_s;

// A few milliseconds of each turn of the event loop go to adding rows; input
// and painting come in between.
constexpr qint64 AddTurnMs = 8;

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
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        m_actions->rename(index.row(), line->text());
    }

private:
    ListActions *const m_actions;
};

} // namespace

// An add's rows go in from its source a slice at a time. An undo takes them
// out again, facts and all, so that a redo puts the same entries back before
// whatever the source has still to give.
struct ListActions::Adding
{
    EntrySource source; // empty once it has given everything
    QList<FileEntry> taken;
    qsizetype takenGiven = 0;
    qsizetype expected = 0; // how many entries the add makes in all, at most
    int row = -1; // where its rows start, once the first is in
    int count = 0;

    bool hasMore() const { return source || takenGiven < taken.size(); }
    void next(QList<FileEntry> &slice)
    {
        if (takenGiven < taken.size()) {
            const qsizetype end = std::min(taken.size(), takenGiven + SliceSize);
            slice.reserve(end - takenGiven);
            for (; takenGiven < end; ++takenGiven)
                slice.append(std::move(taken[takenGiven]));
            if (takenGiven == taken.size())
                dropTaken();
        } else if (source && !source(slice)) {
            source = nullptr;
        }
    }
    void dropTaken()
    {
        taken = {};
        takenGiven = 0;
    }
};

// Appending keeps the selection: the user's place in the list stays.
class ListActions::AddCommand : public Command
{
public:
    AddCommand(ListActions *owner, std::shared_ptr<Adding> adding)
        : Command(owner, AddText, false)
        , m_adding(std::move(adding))
    { }

    int forward() override
    {
        owner()->startAdding(m_adding);
        // Nothing to add (a drop of other kinds of files): no step to undo.
        setObsolete(m_adding->count == 0 && !m_adding->hasMore());
        return KeepSelection;
    }
    void backward() override { owner()->stopAdding(m_adding); }
    bool isAdd() const override { return true; }

private:
    const std::shared_ptr<Adding> m_adding;
};

// The row that follows takes the selection; after the last row, the one before it.
class ListActions::RemoveCommand : public Command
{
public:
    RemoveCommand(ListActions *owner, int row)
        : Command(owner, RemoveText, true)
        , m_entry(owner->m_files->entry(row))
        , m_row(row)
    { }

    int forward() override
    {
        files()->removeRows(m_row, 1);
        return std::min(m_row, files()->rowCount() - 1);
    }
    void backward() override { files()->insertEntries(m_row, {m_entry}); }

private:
    const FileEntry m_entry;
    const int m_row;
};

class ListActions::ClearCommand : public Command
{
public:
    explicit ClearCommand(ListActions *owner)
        : Command(owner, ClearText, false)
        , m_entries(owner->m_files->entries())
    { }

    int forward() override
    {
        owner()->endAdds();
        files()->clear();
        return -1;
    }
    void backward() override { files()->insertEntries(0, m_entries); }

private:
    const QList<FileEntry> m_entries;
};

// The moved row stays selected at its new place.
class ListActions::MoveCommand : public Command
{
public:
    // dragged: the row was moved already, and selected as a dragged row is;
    // the first redo only records it.
    MoveCommand(ListActions *owner, int from, int to, bool dragged)
        : Command(owner, MoveText, true, dragged ? from : owner->selectedRow())
        , m_from(from)
        , m_to(to)
        , m_dragged(dragged)
    { }

    int forward() override
    {
        if (m_dragged) {
            m_dragged = false;
            return KeepSelection; // the drop has placed and selected it
        }
        move(m_from, m_to);
        return m_to;
    }
    void backward() override { move(m_to, m_from); }

private:
    void move(int from, int to)
    {
        files()->moveRows(QModelIndex(), from, 1, QModelIndex(), to < from ? to : to + 1);
    }

    const int m_from;
    const int m_to;
    bool m_dragged;
};

// The selection follows its entry through the sort and back.
class ListActions::SortCommand : public Command
{
public:
    SortCommand(ListActions *owner, std::vector<int> order)
        : Command(owner, SortText, true)
        , m_order(std::move(order))
        , m_inverse(m_order.size())
    {
        for (size_t i = 0; i < m_order.size(); ++i)
            m_inverse[size_t(m_order[i])] = int(i);
    }

    int forward() override
    {
        files()->reorder(m_order);
        return KeepSelection;
    }
    void backward() override { files()->reorder(m_inverse); }

private:
    const std::vector<int> m_order;
    std::vector<int> m_inverse;
};

class ListActions::RenameCommand : public Command
{
public:
    RenameCommand(ListActions *owner, int row, const QString &name)
        : Command(owner, RenameText, false)
        , m_row(row)
        , m_old(owner->m_files->entry(row).name)
        , m_new(name)
    { }

    int forward() override { return set(m_new); }
    void backward() override { set(m_old); }

private:
    int set(const QString &name)
    {
        files()->setData(files()->index(m_row, FileListModel::NameColumn), name);
        return m_row;
    }

    const int m_row;
    const QString m_old;
    const QString m_new;
};

ListActions::ListActions(FileListView *list, FileListModel *files)
    : QObject(list)
    , m_undo(makeAction(u"undoAction"_s, u"撤销"_s, {QKeySequence(Qt::CTRL | Qt::Key_Z)}))
    , m_redo(makeAction(u"redoAction"_s, u"重做"_s,
                        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}))
    , m_addFolder(makeAction(u"addFolderAction"_s, u"添加文件夹…"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}))
    , m_includeSubfolders(makeAction(u"includeSubfoldersAction"_s, u"包含子文件夹"_s, {}))
    , m_remove(makeAction(u"removeAction"_s, u"删除文件"_s, {Qt::Key_Delete}))
    , m_moveUp(makeAction(u"moveUpAction"_s, u"上移"_s, {Qt::CTRL | Qt::Key_Up}))
    , m_moveDown(makeAction(u"moveDownAction"_s, u"下移"_s, {Qt::CTRL | Qt::Key_Down}))
    , m_moveToTop(makeAction(u"moveToTopAction"_s, u"移到顶部"_s, {Qt::CTRL | Qt::Key_Home}))
    , m_moveToBottom(makeAction(u"moveToBottomAction"_s, u"移到底部"_s, {Qt::CTRL | Qt::Key_End}))
    , m_sortByName(makeAction(u"sortByNameAction"_s, u"按名称排序"_s, {}))
    , m_clear(makeAction(u"clearAction"_s, u"清空"_s, {}))
    , m_list(list)
    , m_files(files)
    , m_menu(new QMenu(list))
    , m_stack(new QUndoStack(this))
    , m_encodingMenu(new QMenu(u"编码"_s, m_menu))
    , m_encodings(new QActionGroup(this))
{
    m_stack->setObjectName(u"listUndoStack"_s);
    // Undo and redo act wherever the focus is in the window (after 清空 it is
    // on that button); a name being edited keeps them for its own text.
    for (QAction *action : {m_undo, m_redo, m_addFolder})
        action->setShortcutContext(Qt::WindowShortcut);
    // Chapters often sit in a folder per volume.
    m_includeSubfolders->setCheckable(true);
    m_includeSubfolders->setChecked(true);
    for (QAction *action : {m_undo, m_redo, m_addFolder, m_remove, m_moveUp, m_moveDown, m_moveToTop, m_moveToBottom,
                            m_sortByName, m_clear})
        list->addAction(action);
    connect(m_undo, &QAction::triggered, m_stack, &QUndoStack::undo);
    connect(m_redo, &QAction::triggered, m_stack, &QUndoStack::redo);
    connect(m_remove, &QAction::triggered, this, &ListActions::removeSelected);
    connect(m_clear, &QAction::triggered, this, &ListActions::clear);
    connect(m_moveUp, &QAction::triggered, this, &ListActions::moveSelectedUp);
    connect(m_moveDown, &QAction::triggered, this, &ListActions::moveSelectedDown);
    connect(m_moveToTop, &QAction::triggered, this, [this] { moveSelectedTo(0); });
    connect(m_moveToBottom, &QAction::triggered, this, [this] { moveSelectedTo(m_files->rowCount() - 1); });
    connect(m_sortByName, &QAction::triggered, this, &ListActions::sortByName);
    list->setItemDelegateForColumn(FileListModel::NameColumn, new RenameDelegate(this, list));

    buildEncodingMenu();
    buildMenu();
    list->setContextMenu(m_menu);

    connect(m_stack, &QUndoStack::canUndoChanged, this, &ListActions::updateEnabled);
    connect(m_stack, &QUndoStack::canRedoChanged, this, &ListActions::updateEnabled);
    // Shortcuts follow the enabled state too, so keep it current.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListActions::updateEnabled);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(files, signal, this, &ListActions::changedOutsideCommand);
        connect(files, signal, this, &ListActions::updateEnabled);
    }
    connect(files, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int end, const QModelIndex &, int destination) {
                if (start == end)
                    rowsMoved(start, destination > start ? destination - 1 : destination);
                else
                    changedOutsideCommand();
                updateEnabled();
            });
    connect(files, &QAbstractItemModel::modelReset, this, &ListActions::changedOutsideCommand);
    connect(files, &QAbstractItemModel::modelReset, this, &ListActions::updateEnabled);
    connect(files, &QAbstractItemModel::layoutChanged, this, &ListActions::changedOutsideCommand);
    connect(files, &QAbstractItemModel::layoutChanged, this, &ListActions::updateEnabled);
    updateEnabled();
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

void ListActions::buildMenu()
{
    m_menu->setObjectName(u"fileListMenu"_s);
    m_menu->addActions({m_undo, m_redo});
    m_menu->addSeparator();
    m_menu->addActions({m_addFolder, m_includeSubfolders});
    m_menu->addSeparator();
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
    const int n = m_files->rowCount();
    const int row = selectedRow();
    m_undo->setEnabled(m_stack->canUndo());
    m_redo->setEnabled(m_stack->canRedo());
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
    const int row = selectedRow();
    const int chosen = row >= 0 ? int(m_files->entry(row).chosenEncoding) : 0;
    for (QAction *choice : m_encodings->actions())
        choice->setChecked(choice->data().toInt() == chosen);
}

void ListActions::chooseEncoding(QAction *choice)
{
    const int row = selectedRow();
    if (row >= 0)
        m_files->setChosenEncoding(row, TextEncoding(choice->data().toInt()));
}

void ListActions::push(Command *command)
{
    m_stack->push(command);
}

int ListActions::selectedRow() const
{
    const QModelIndex selected = m_list->selectedEntry();
    return selected.isValid() ? selected.row() : -1;
}

void ListActions::showResult(int row, bool focusList)
{
    // Re-selecting the row being edited would close its editor mid-commit.
    const bool selectedAlready = m_list->selectedEntry().row() == row && m_list->currentIndex().row() == row;
    if (row != KeepSelection && !selectedAlready)
        m_list->selectRow(row);
    if (focusList)
        m_list->setFocus();
    const QModelIndex shown = row == KeepSelection ? m_list->currentIndex() : m_files->index(row, 0);
    if (shown.isValid())
        m_list->scrollTo(shown, QAbstractItemView::EnsureVisible);
}

void ListActions::changedOutsideCommand()
{
    // The recorded rows no longer name the same entries.
    if (!m_applying)
        m_stack->clear();
}

void ListActions::rowsMoved(int from, int to)
{
    if (m_applying)
        return;
    if (m_list->isDropping())
        push(new MoveCommand(this, from, to, true));
    else
        m_stack->clear();
}

void ListActions::appendPaths(const QStringList &paths)
{
    appendPaths(paths.size(), [paths](qsizetype i) { return paths.at(i); });
}

void ListActions::appendPaths(qsizetype count, std::function<QString(qsizetype index)> pathAt)
{
    append(
        [count, pathAt = std::move(pathAt), next = qsizetype(0)](QList<FileEntry> &entries) mutable {
            const qsizetype end = std::min(count, next + SliceSize);
            entries.reserve(end - next);
            for (; next < end; ++next) {
                const QString path = pathAt(next);
                if (!path.isEmpty())
                    entries.append(FileEntry::fromPath(path));
            }
            return next < count;
        },
        count);
}

void ListActions::appendEntries(QList<FileEntry> entries)
{
    const qsizetype count = entries.size();
    // Copied, not moved, out of the list: the sender may share it still.
    append(
        [entries = std::move(entries), next = qsizetype(0)](QList<FileEntry> &out) mutable {
            const qsizetype end = std::min(entries.size(), next + SliceSize);
            out.append(entries.sliced(next, end - next));
            next = end;
            return next < entries.size();
        },
        count);
}

void ListActions::append(EntrySource source, qsizetype count)
{
    if (count <= 0)
        return;
    auto adding = std::make_shared<Adding>();
    adding->source = std::move(source);
    adding->expected = count;
    push(new AddCommand(this, std::move(adding)));
}

void ListActions::startAdding(const std::shared_ptr<Adding> &adding)
{
    m_adds.push_back(adding);
    if (m_adds.size() == 1)
        feedAdds(AddTurnMs);
}

void ListActions::stopAdding(const std::shared_ptr<Adding> &adding)
{
    m_adds.erase(std::remove(m_adds.begin(), m_adds.end(), adding), m_adds.end());
    if (adding->count > 0) {
        // Ahead of what an interrupted redo had still to put back.
        QList<FileEntry> taken = m_files->takeEntries(adding->row, adding->count);
        for (qsizetype i = adding->takenGiven; i < adding->taken.size(); ++i)
            taken.append(std::move(adding->taken[i]));
        adding->taken = std::move(taken);
        adding->takenGiven = 0;
    }
    adding->row = -1;
    adding->count = 0;
}

void ListActions::endAdds()
{
    for (const std::shared_ptr<Adding> &adding : m_adds) {
        adding->source = nullptr;
        adding->dropTaken();
    }
    m_adds.clear();
}

void ListActions::finishAdding()
{
    feedAdds(-1);
}

void ListActions::feedAdds(qint64 budgetMs)
{
    QElapsedTimer turn;
    turn.start();
    // The slices belong to their add's step on the undo stack.
    const bool applying = std::exchange(m_applying, true);
    while (!m_adds.empty() && (budgetMs < 0 || turn.elapsed() < budgetMs)) {
        const std::shared_ptr<Adding> adding = m_adds.front();
        QList<FileEntry> slice;
        adding->next(slice);
        if (!slice.isEmpty()) {
            if (adding->row < 0) {
                adding->row = m_files->rowCount();
                m_files->reserve(adding->row + adding->expected);
            }
            adding->count += int(slice.size());
            m_files->appendEntries(std::move(slice));
        }
        if (!adding->hasMore())
            m_adds.pop_front();
    }
    m_applying = applying;
    if (!m_adds.empty() && !m_feedScheduled) {
        m_feedScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_feedScheduled = false;
            feedAdds(AddTurnMs);
        });
    }
}

void ListActions::removeSelected()
{
    const int row = selectedRow();
    if (row >= 0)
        push(new RemoveCommand(this, row));
}

void ListActions::clear()
{
    if (m_files->rowCount() == 0 && !isAdding())
        return;
    push(new ClearCommand(this));
}

void ListActions::moveSelectedUp()
{
    const int row = selectedRow();
    moveSelectedTo(row >= 0 ? row - 1 : -1);
}

void ListActions::moveSelectedDown()
{
    const int row = selectedRow();
    moveSelectedTo(row >= 0 ? row + 1 : -1);
}

void ListActions::moveSelectedTo(int row)
{
    // Even with nothing to move, the keys carry on in the list.
    m_list->setFocus();
    const int selected = selectedRow();
    if (selected < 0 || row < 0 || row >= m_files->rowCount() || row == selected)
        return;
    push(new MoveCommand(this, selected, row, false));
}

void ListActions::sortByName()
{
    std::vector<int> order = m_files->orderByName();
    if (order.empty())
        showResult(KeepSelection, true);
    else
        push(new SortCommand(this, std::move(order)));
}

void ListActions::rename(int row, const QString &name)
{
    if (row >= 0 && row < m_files->rowCount() && m_files->entry(row).name != name)
        push(new RenameCommand(this, row, name));
}
