#pragma once

#include "FileEntry.h"
#include "ListCommands.h"

#include <QList>
#include <QObject>

#include <functional>

class AddQueue;
class EncodingMenu;
class FileListModel;
class FileListView;
class MergeOptionsMenu;
class QAction;
class QMenu;
class QUndoStack;

// The list's actions, their shortcuts and its context menu: the buttons, the
// menu and the keys all end in the slots below, and each change is one step
// on the undo stack (adding a thousand files, a drag, a clear). The menu ends
// with the merge options (MergeOptionsMenu).
// Shortcuts work while the list has the focus (not while a name is being
// edited); undo and redo anywhere in the window. Each action is enabled only
// when it can apply.
class ListActions : public QObject
{
    Q_OBJECT

public:
    ListActions(FileListView *list, FileListModel *files);

    // Picking the folder is the window's; the files come back to appendEntries().
    QAction *addFolderAction() const { return m_addFolder; }
    QAction *includeSubfoldersAction() const { return m_includeSubfolders; }
    // "检查章节…": checking the book is the window's.
    QAction *checkChaptersAction() const { return m_checkChapters; }
    // The merge options at the end of the menu, which the window reads when it merges.
    MergeOptionsMenu *mergeOptions() const { return m_mergeOptions; }

    // Adding is one undo step however many files; the rows go in through the
    // add queue, a slice at a time, and a short list is in before these
    // return. Meanwhile every other command applies to the rows in so far;
    // clearing ends the adds, and undoing one stops it where it stands (a
    // redo goes on from there).
    void appendPaths(qsizetype count, std::function<QString(qsizetype index)> pathAt);
    bool isAdding() const;
    // Puts in at once what the adds have still to give (before a merge reads the list).
    void completePendingAdds();

public slots:
    void appendPaths(const QStringList &paths);
    // Entries made already (their facts may be known).
    void appendEntries(QList<FileEntry> entries);
    void removeSelected();
    void clear();
    void moveSelectedUp();
    void moveSelectedDown();
    // To the given row; every other row keeps its order.
    void moveSelectedTo(int row);
    void sortByName();
    void rename(int row, const QString &name);
    // Rows in ascending order, as one step (the later copies a check found).
    void removeRows(const QList<int> &rows);
    // A look at the selected row's file ("预览", Space), without holding the window.
    void previewSelected();

private:
    void createActions();
    void createMenu();
    void connectToModel();
    QAction *makeAction(const QString &name, const QString &text, const QList<QKeySequence> &shortcuts);
    void updateEnabled();
    void push(ListCommand *command);
    // The list changed without a command (a row dragged to another place is
    // recorded; anything else makes the history unusable).
    void changedOutsideCommand();
    void rowsMoved(int from, int to);

    FileListView *const m_list;
    FileListModel *const m_files;
    QUndoStack *const m_stack;
    AddQueue *const m_adds;
    ListCommandContext m_context;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_addFolder = nullptr;
    QAction *m_includeSubfolders = nullptr;
    QAction *m_remove = nullptr;
    QAction *m_moveUp = nullptr;
    QAction *m_moveDown = nullptr;
    QAction *m_moveToTop = nullptr;
    QAction *m_moveToBottom = nullptr;
    QAction *m_sortByName = nullptr;
    QAction *m_clear = nullptr;
    QAction *m_preview = nullptr;
    QAction *m_checkChapters = nullptr;
    QMenu *m_menu = nullptr;
    EncodingMenu *m_encodingMenu = nullptr;
    MergeOptionsMenu *m_mergeOptions = nullptr;
};
