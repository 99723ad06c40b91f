#pragma once

#include "ChineseConverter.h"
#include "FileEntry.h"
#include "ListCommands.h"
#include "OutputEncoder.h"

#include <QList>
#include <QObject>

#include <functional>
#include <tuple>

class AddQueue;
class EncodingMenu;
class FileListModel;
class FileListView;
class QAction;
class QActionGroup;
class QMenu;
class QUndoStack;

// The list's actions, their shortcuts and its context menu: the buttons, the
// menu and the keys all end in the slots below, and each change is one step
// on the undo stack (adding a thousand files, a drag, a clear). The menu also
// carries the merge options, which the window reads when it merges.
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
    // Merge options; off at start. The output's encoding and line breaks are
    // radio items in two submenus, each action's data() its key
    // (outputEncodingKey(), outputLineBreaksKey()). They stay consistent: a
    // line break style converts, so it takes "不转换" to UTF-8, and "不转换"
    // takes the line breaks back to "保持原样"; the menu always shows what
    // the merge will do.
    QActionGroup *outputEncodingChoices() const { return m_outputEncodings; }
    QActionGroup *lineBreakChoices() const { return m_lineBreakChoices; }
    // "简繁转换" likewise (chineseConversionKey()); converting takes "不转换" to UTF-8.
    QActionGroup *chineseChoices() const { return m_chineseChoices; }
    OutputEncoding outputEncoding() const;
    OutputLineBreaks outputLineBreaks() const;
    ChineseConversion chineseConversion() const;
    QAction *addLineBreaksAction() const { return m_addLineBreaks; }
    QAction *insertHeadingsAction() const { return m_insertHeadings; }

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

private:
    QAction *makeAction(const QString &name, const QString &text, const QList<QKeySequence> &shortcuts);
    QAction *makeOption(const QString &name, const QString &text);
    // A submenu of radio items, the first checked: (object name, text, key) each.
    QActionGroup *makeChoices(QMenu *menu, const QList<std::tuple<QString, QString, QString>> &choices);
    void choose(QActionGroup *group, const QString &key);
    void buildMenu();
    void updateEnabled();
    void push(ListCommand *command);
    // The list changed without a command (a row dragged to another place is
    // recorded; anything else makes the history unusable).
    void changedOutsideCommand();
    void rowsMoved(int from, int to);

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
    QAction *const m_addLineBreaks;
    QAction *const m_insertHeadings;
    FileListView *const m_list;
    FileListModel *const m_files;
    QMenu *const m_menu;
    EncodingMenu *const m_encodingMenu;
    QMenu *const m_outputEncodingMenu;
    QActionGroup *const m_outputEncodings;
    QMenu *const m_lineBreaksMenu;
    QActionGroup *const m_lineBreakChoices;
    QMenu *const m_chineseMenu;
    QActionGroup *const m_chineseChoices;
    QUndoStack *const m_stack;
    AddQueue *const m_adds;
    ListCommandContext m_context;
};
