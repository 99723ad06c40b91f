#pragma once

#include <QObject>

class FileListModel;
class FileListView;
class QAction;
class QActionGroup;
class QMenu;

// The list's editing commands as actions: keyboard shortcuts while the list
// has the focus (not while a name is being edited), and the context menu.
// Each action is enabled only when it can apply. The window connects the
// ones that have a button to that button's handler.
class ListActions : public QObject
{
    Q_OBJECT

public:
    ListActions(FileListView *list, FileListModel *files);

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

private:
    QAction *makeAction(const QString &name, const QString &text, const QKeySequence &shortcut);
    void buildMenu();
    void updateEnabled();
    void sortListByName();
    void buildEncodingMenu();
    void showSelectedEncoding();
    void chooseEncoding(QAction *choice);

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
    QMenu *const m_encodingMenu;
    QActionGroup *const m_encodings;
};
