/*
 * Makes each edit of the list a command that can be undone and redone. redo() and undo() run the
 * subclass's forward() or backward() inside change(), which marks the shared context as applying,
 * and then showResult() settles selection, focus and scrolling. Commands keep row numbers and
 * copies of entries, so each one relies on the list being as it was when the command was made or
 * last ran. The undo stack's order gives that, and redo() completes pending adds first for the
 * same reason.
 */
#include "ListCommands.h"

#include "FileListModel.h"
#include "FileListView.h"

#include <algorithm>
#include <utility>

ListCommandContext::ListCommandContext(FileListView *list, FileListModel *files, AddQueue *adds)
    : m_list(list)
    , m_files(files)
    , m_adds(adds)
{ }

void ListCommandContext::showResult(int row, bool focusList)
{
    // Re-selecting the row being edited would close its editor mid-commit.
    const bool selectedAlready = m_list->selectedEntry().row() == row && m_list->currentIndex().row() == row;
    if (row != KeepSelection && !selectedAlready)
        m_list->selectRow(row);
    if (focusList)
        m_list->setFocus();
    // Row -1, as after a clear, gives an invalid index, so nothing is scrolled.
    const QModelIndex shown = row == KeepSelection ? m_list->currentIndex() : m_files->index(row, 0);
    if (shown.isValid())
        m_list->scrollTo(shown, QAbstractItemView::EnsureVisible);
}

ListCommand::ListCommand(ListCommandContext *context, const QString &text, bool focusList, int selectedBefore)
    : QUndoCommand(text)
    , m_context(context)
    , m_focusList(focusList)
    , m_selectedBefore(selectedBefore)
{ }

// Reads the selection at construction, so a command must be made before its change reaches the
// list.
ListCommand::ListCommand(ListCommandContext *context, const QString &text, bool focusList)
    : ListCommand(context, text, focusList, context->list()->selectedRow())
{ }

void ListCommand::redo()
{
    // Undone and redone, a command must find the list as long as it first
    // did: an add still going in before it puts the rest in now.
    if (m_done && !isAdd())
        m_context->adds()->completePendingAdds();
    const int row = change([this] { return forward(); });
    m_context->showResult(m_done ? m_selectedAfter : row, m_focusList);
    // Read back from the view, because row may be KeepSelection, which names no row.
    m_selectedAfter = m_context->list()->selectedRow();
    m_done = true;
}

void ListCommand::undo()
{
    // The 0 only satisfies change(); an undo selects m_selectedBefore instead.
    change([this] {
        backward();
        return 0;
    });
    m_context->showResult(m_selectedBefore, m_focusList);
}

template <typename F>
int ListCommand::change(F f)
{
    m_context->m_applying = true;
    const int row = f();
    m_context->m_applying = false;
    return row;
}

AddCommand::AddCommand(ListCommandContext *context, std::shared_ptr<AddQueue::Add> add)
    : ListCommand(context, tr("添加文件"), false)
    , m_add(std::move(add))
{ }

// Rows may still be on their way when this returns, so a row count of zero is not enough to drop
// the step.
int AddCommand::forward()
{
    context()->adds()->start(m_add);
    // Nothing to add (a drop of other kinds of files): no step to undo.
    setObsolete(m_add->rowCount() == 0 && !m_add->hasMore());
    return ListCommandContext::KeepSelection;
}

void AddCommand::backward()
{
    context()->adds()->stop(m_add);
}

RemoveCommand::RemoveCommand(ListCommandContext *context, int row)
    : ListCommand(context, tr("删除文件"), true)
    , m_entry(context->files()->entry(row))
    , m_row(row)
{ }

int RemoveCommand::forward()
{
    files()->removeRows(m_row, 1);
    // Removing row 4 of 5 leaves 4 rows and selects min(4, 3) = 3; removing the only row gives -1,
    // no selection.
    return std::min(m_row, files()->rowCount() - 1);
}

void RemoveCommand::backward()
{
    files()->insertEntries(m_row, {m_entry});
}

ClearCommand::ClearCommand(ListCommandContext *context)
    : ListCommand(context, tr("清空"), false)
    , m_entries(context->files()->entries())
{ }

int ClearCommand::forward()
{
    // Ended before the rows go, so that no later slice lands in the emptied list.
    context()->adds()->abandonPendingAdds();
    files()->clear();
    return -1;
}

void ClearCommand::backward()
{
    files()->insertEntries(0, m_entries);
}

MoveCommand::MoveCommand(ListCommandContext *context, int from, int to, bool dragged)
    : ListCommand(context, tr("移动"), true, dragged ? from : context->list()->selectedRow())
    , m_from(from)
    , m_to(to)
    , m_dragged(dragged)
{ }

int MoveCommand::forward()
{
    if (m_dragged) {
        // Cleared so that a redo after an undo really moves the row.
        m_dragged = false;
        return ListCommandContext::KeepSelection; // the drop has placed and selected it
    }
    move(m_from, m_to);
    return m_to;
}

void MoveCommand::backward()
{
    move(m_to, m_from);
}

void MoveCommand::move(int from, int to)
{
    // Qt counts the destination before the row is taken out: moving 1 to 3 passes 4, moving 3 to 1
    // passes 1.
    files()->moveRows(QModelIndex(), from, 1, QModelIndex(), to < from ? to : to + 1);
}

SortCommand::SortCommand(ListCommandContext *context, std::vector<int> order)
    : ListCommand(context, tr("按名称排序"), true)
    , m_order(std::move(order))
    , m_inverse(m_order.size())
{
    // Order {2, 0, 1} gives the inverse {1, 2, 0}. Each row must occur exactly once in the order.
    for (size_t i = 0; i < m_order.size(); ++i)
        m_inverse[size_t(m_order[i])] = int(i);
}

int SortCommand::forward()
{
    files()->reorder(m_order);
    return ListCommandContext::KeepSelection;
}

void SortCommand::backward()
{
    files()->reorder(m_inverse);
}

RenameCommand::RenameCommand(ListCommandContext *context, int row, const QString &name)
    : ListCommand(context, tr("重命名"), false)
    , m_row(row)
    , m_old(context->files()->entry(row).name)
    , m_new(name)
{ }

int RenameCommand::forward()
{
    return setName(m_new);
}

void RenameCommand::backward()
{
    setName(m_old);
}

int RenameCommand::setName(const QString &name)
{
    files()->setData(files()->index(m_row, FileListModel::NameColumn), name);
    return m_row;
}

RemoveRowsCommand::RemoveRowsCommand(ListCommandContext *context, QList<int> rows)
    : ListCommand(context, tr("移除副本"), true)
    , m_rows(std::move(rows))
{
    // Copied before any row goes, while the numbers still fit the list.
    for (const int row : m_rows)
        m_entries.append(context->files()->entry(row));
}

int RemoveRowsCommand::forward()
{
    // From the last, so that each row is still where it was counted.
    for (auto row = m_rows.crbegin(); row != m_rows.crend(); ++row)
        files()->removeRows(*row, 1);
    // Removing rows 2 and 5 of 6 selects row 2, which was row 3 before.
    return m_rows.isEmpty() ? ListCommandContext::KeepSelection : std::min(m_rows.first(), files()->rowCount() - 1);
}

void RemoveRowsCommand::backward()
{
    // Ascending, so each row number is valid again when its turn comes: with rows 2 and 5 gone
    // from 6, row 5 exists as a place only once row 2 is back.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        files()->insertEntries(m_rows.at(i), {m_entries.at(i)});
}
