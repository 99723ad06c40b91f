#pragma once

#include <QTreeView>

class QMenu;

// The file list's view: rows are dragged to a new place within the list, and
// its context menu opens on right click, the menu key and Shift+F10.
class FileListView : public QTreeView
{
    Q_OBJECT

public:
    explicit FileListView(QWidget *parent = nullptr);

    // Shown, not owned; give it the view as parent.
    void setContextMenu(QMenu *menu);
    QMenu *contextMenu() const { return m_menu; }

    // The selected row (single selection), or an invalid index when none is.
    QModelIndex selectedEntry() const;
    // Selects the row and makes it current, so the keyboard carries on from
    // it; a row outside the list clears the selection.
    void selectRow(int row);

    // Moves the selected entry to the given row, leaving it selected and wholly
    // in view; every other row keeps its order. With no selection, or a row
    // outside the list, only the list takes the focus.
    void moveSelectedTo(int row);
    // The same, by a number of rows: -1 is one up, 1 one down.
    void moveSelectedBy(int offset);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPoint keyboardMenuPos() const;

    QMenu *m_menu = nullptr;
};
