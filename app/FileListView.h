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
    // Its row, or -1.
    int selectedRow() const;
    // Selects the row and makes it current, so the keyboard carries on from
    // it; a row outside the list clears the selection.
    void selectRow(int row);
    // Shows the rows a finding names: the first current, all selected (a
    // person's next click selects one again).
    void selectRows(const QList<int> &rows);

    // True while a row dragged within the list is being dropped: the move
    // the model makes then is the user's drag.
    bool isDropping() const { return m_dropping; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPoint keyboardMenuPos() const;

    QMenu *m_menu = nullptr;
    bool m_dropping = false;
};
