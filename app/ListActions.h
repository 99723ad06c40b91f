#pragma once

#include <QObject>

class FileListModel;
class FileListView;
class QAction;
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

    QAction *const remove;
    QAction *const up;
    QAction *const down;
    QAction *const toTop;
    QAction *const toBottom;
    QAction *const sortByName;
    QAction *const clear;

    // The list's context menu; further entries go after a separator at its end.
    QMenu *menu() const { return m_menu; }

private:
    QAction *makeAction(const QString &name, const QString &text, const QKeySequence &shortcut);
    void buildMenu();
    void updateEnabled();
    void moveToEnd(bool top);
    void sortListByName();

    FileListView *const m_list;
    FileListModel *const m_files;
    QMenu *const m_menu;
};
