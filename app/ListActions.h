#pragma once

#include "filelist/FileEntry.h"

#include <QList>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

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

    // Picking the folder is the window's; the files come back to appendEntries().
    QAction *addFolderAction() const { return m_addFolder; }
    QAction *includeSubfoldersAction() const { return m_includeSubfolders; }

    // The list's context menu; further entries go after a separator at its end.
    QMenu *menu() const { return m_menu; }

    // Adding, one undo step however many files: the rows go in a slice at a
    // time during a few milliseconds of each turn of the event loop, so that
    // 100,000 files never stall the window, and a short list is in before
    // these return. Adds take their turns in order. Meanwhile every other
    // command applies to the rows in so far; clearing ends the adds, and
    // undoing one stops it where it stands (a redo goes on from there).
    static constexpr int SliceSize = 512;
    // Each path is made by pathAt(0 … count - 1) when its slice goes in
    // (an empty one is skipped), so that even preparing the paths is sliced.
    void appendPaths(qsizetype count, std::function<QString(qsizetype index)> pathAt);
    bool isAdding() const { return !m_adds.empty(); }
    // Puts in at once what the adds have still to give (before a merge reads the list).
    void finishAdding();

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

private:
    static constexpr int KeepSelection = -2;

    // What an add has still to put in, and which rows it has put in.
    struct Adding;
    using EntrySource = std::function<bool(QList<FileEntry> &entries)>;
    void append(EntrySource source, qsizetype count);
    // The adds in turn, each given a slice until the time for this turn is up
    // (budgetMs < 0: until they are done).
    void feedAdds(qint64 budgetMs);
    void startAdding(const std::shared_ptr<Adding> &adding);
    void stopAdding(const std::shared_ptr<Adding> &adding);
    // Clearing: the adds in progress end with what they have put in.
    void endAdds();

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
    std::deque<std::shared_ptr<Adding>> m_adds;
    bool m_feedScheduled = false;
    // "编码": the selected file's encoding, detected or chosen by hand.
    QMenu *const m_encodingMenu;
    QActionGroup *const m_encodings;
};
