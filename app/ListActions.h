#pragma once

#include "filelist/FileEntry.h"

#include <QList>
#include <QObject>

class FileListModel;
class FileListView;
class QAction;
class QActionGroup;
class QMenu;
class QUndoStack;

// Every command that changes the list, in one place: the buttons, the
// context menu and the keys all end in the slots below, and each change is
// one step on the undo stack (adding a thousand files, a drag, a clear).
// Which row is selected after a command, its undo and its redo is decided
// in one place (the commands' base class). Shortcuts work while the list has the focus (not while a
// name is being edited); undo and redo anywhere in the window. Each action
// is enabled only when it can apply.
class ListActions : public QObject
{
    Q_OBJECT

public:
    ListActions(FileListView *list, FileListModel *files);

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    // Picking the folder is the window's; the files come back to appendEntries().
    QAction *addFolderAction() const { return m_addFolder; }
    QAction *includeSubfoldersAction() const { return m_includeSubfolders; }
    QAction *removeAction() const { return m_remove; }
    QAction *moveUpAction() const { return m_moveUp; }
    QAction *moveDownAction() const { return m_moveDown; }
    QAction *moveToTopAction() const { return m_moveToTop; }
    QAction *moveToBottomAction() const { return m_moveToBottom; }
    QAction *sortByNameAction() const { return m_sortByName; }
    QAction *clearAction() const { return m_clear; }
    // "编码": the selected file's encoding, detected or chosen by hand.
    QMenu *encodingMenu() const { return m_encodingMenu; }

    // The list's context menu; further entries go after a separator at its end.
    QMenu *menu() const { return m_menu; }
    QUndoStack *undoStack() const { return m_stack; }

public slots:
    // Appends one entry per path, measured and detected now, as one step.
    void appendPaths(const QStringList &paths);
    // Appends entries made already, as one step.
    void appendEntries(const QList<FileEntry> &entries);
    void removeSelected();
    void clear();
    void moveSelectedUp();
    void moveSelectedDown();
    // To the given row; every other row keeps its order.
    void moveSelectedTo(int row);
    void sortByName();
    void rename(int row, const QString &name);

private:
    static constexpr int KeepSelection = -2;

    class Command;
    class AddCommand;
    class RemoveCommand;
    class ClearCommand;
    class MoveCommand;
    class SortCommand;
    class RenameCommand;

    QAction *makeAction(const QString &name, const QString &text, const QList<QKeySequence> &shortcuts);
    void buildMenu();
    void updateEnabled();
    void push(Command *command);
    int selectedRow() const;
    // Where every command, undo and redo ends: selects row (none when outside
    // the list, keeps the selection for KeepSelection) and shows it.
    void showResult(int row, bool focusList);
    // The list changed without a command (a row dragged to another place is
    // recorded; anything else makes the history unusable).
    void changedOutsideCommand();
    void rowsMoved(int from, int to);
    void buildEncodingMenu();
    void showSelectedEncoding();
    void chooseEncoding(QAction *choice);

    QAction *const m_undo;
    QAction *const m_redo;
    QAction *const m_addFolder;
    QAction *const m_includeSubfolders;
    QAction *const m_remove;
    QAction *const m_moveUp;
    QAction *const m_moveDown;
    QAction *const m_moveToTop;
    QAction *const m_moveToBottom;
    QAction *const m_sortByName;
    QAction *const m_clear;
    FileListView *const m_list;
    FileListModel *const m_files;
    QMenu *const m_menu;
    QUndoStack *const m_stack;
    bool m_applying = false;
    QMenu *const m_encodingMenu;
    QActionGroup *const m_encodings;
};
