#pragma once

#include "AddQueue.h"
#include "FileEntry.h"

#include <QCoreApplication>
#include <QList>
#include <QUndoCommand>

#include <memory>
#include <vector>

class FileListModel;
class FileListView;

// What the list's commands act on, and where each of them ends.
class ListCommandContext
{
public:
    static constexpr int KeepSelection = -2;

    ListCommandContext(FileListView *list, FileListModel *files, AddQueue *adds);

    FileListView *list() const { return m_list; }
    FileListModel *files() const { return m_files; }
    AddQueue *adds() const { return m_adds; }

    // True while a command, or an add's slice, changes the model: the change
    // is on the undo stack already.
    bool isApplying() const { return m_applying || m_adds->isInserting(); }

    // Where every command, undo and redo ends: selects row (none when outside
    // the list, keeps the selection for KeepSelection) and shows it.
    void showResult(int row, bool focusList);

private:
    friend class ListCommand;

    FileListView *const m_list;
    FileListModel *const m_files;
    AddQueue *const m_adds;
    bool m_applying = false;
};

// A change to the list that can be undone. The selection rule, once for
// all: the first time, forward() says which row to select; an undo selects
// what was selected before the command, a redo what was selected after it.
class ListCommand : public QUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(ListCommand)

public:
    void redo() final;
    void undo() final;

protected:
    ListCommand(ListCommandContext *context, const QString &text, bool focusList, int selectedBefore);
    ListCommand(ListCommandContext *context, const QString &text, bool focusList);

    // Returns the row to select (or KeepSelection) after the first time.
    virtual int forward() = 0;
    virtual void backward() = 0;
    virtual bool isAdd() const { return false; }
    ListCommandContext *context() const { return m_context; }
    FileListModel *files() const { return m_context->files(); }

private:
    template <typename F>
    int change(F f);

    ListCommandContext *const m_context;
    const bool m_focusList;
    const int m_selectedBefore;
    int m_selectedAfter = -1;
    bool m_done = false;
};

// Appending keeps the selection: the user's place in the list stays.
class AddCommand : public ListCommand
{
public:
    AddCommand(ListCommandContext *context, std::shared_ptr<AddQueue::Add> add);

protected:
    int forward() override;
    void backward() override;
    bool isAdd() const override { return true; }

private:
    const std::shared_ptr<AddQueue::Add> m_add;
};

// The row that follows takes the selection; after the last row, the one before it.
class RemoveCommand : public ListCommand
{
public:
    RemoveCommand(ListCommandContext *context, int row);

protected:
    int forward() override;
    void backward() override;

private:
    const FileEntry m_entry;
    const int m_row;
};

// Ends the adds in progress with what they have put in.
class ClearCommand : public ListCommand
{
public:
    explicit ClearCommand(ListCommandContext *context);

protected:
    int forward() override;
    void backward() override;

private:
    const QList<FileEntry> m_entries;
};

// The moved row stays selected at its new place.
class MoveCommand : public ListCommand
{
public:
    // dragged: the row was moved already, and selected as a dragged row is;
    // the first redo only records it.
    MoveCommand(ListCommandContext *context, int from, int to, bool dragged);

protected:
    int forward() override;
    void backward() override;

private:
    void move(int from, int to);

    const int m_from;
    const int m_to;
    bool m_dragged;
};

// The selection follows its entry through the sort and back.
class SortCommand : public ListCommand
{
public:
    SortCommand(ListCommandContext *context, std::vector<int> order);

protected:
    int forward() override;
    void backward() override;

private:
    const std::vector<int> m_order;
    std::vector<int> m_inverse;
};

class RenameCommand : public ListCommand
{
public:
    RenameCommand(ListCommandContext *context, int row, const QString &name);

protected:
    int forward() override;
    void backward() override;

private:
    int setName(const QString &name);

    const int m_row;
    const QString m_old;
    const QString m_new;
};

// Several rows at once (the later copies of files listed twice), as one
// step; the row that follows the first of them takes the selection.
class RemoveRowsCommand : public ListCommand
{
public:
    // rows: ascending, each once.
    RemoveRowsCommand(ListCommandContext *context, QList<int> rows);

protected:
    int forward() override;
    void backward() override;

private:
    const QList<int> m_rows;
    QList<FileEntry> m_entries; // as they stood, in the order of m_rows
};
