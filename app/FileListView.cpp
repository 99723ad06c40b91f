#include "FileListView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

FileListView::FileListView(QWidget *parent)
    : QTreeView(parent)
{
    // Not InternalMove: that mode trusts only QDrag's source, which a drop
    // sent by a test or an accessibility tool lacks. The model accepts a drag
    // only when it carries the model's own token, so drops of files from
    // outside are ignored here and reach the window.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
}

void FileListView::setContextMenu(QMenu *menu)
{
    m_menu = menu;
}

void FileListView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menu) {
        QTreeView::contextMenuEvent(event);
        return;
    }
    event->accept();
    // Some platforms turn one key press into a key event and a menu request.
    if (m_menu->isVisible())
        return;
    m_menu->popup(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : keyboardMenuPos());
}

// Opened from the keyboard, the menu hangs below the current row, where the eye is.
QPoint FileListView::keyboardMenuPos() const
{
    const QRect row = visualRect(currentIndex());
    if (row.isValid() && viewport()->rect().intersects(row))
        return viewport()->mapToGlobal(QPoint(row.left() + row.height(), row.bottom()));
    return viewport()->mapToGlobal(QPoint(0, 0));
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&request);
        return;
    }
    // With Ctrl these keys move the selected row (the list's actions). When
    // there is nothing to move they do nothing, rather than move the cursor.
    if (mods == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            event->accept();
            return;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

QModelIndex FileListView::selectedEntry() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

int FileListView::selectedRow() const
{
    const QModelIndex selected = selectedEntry();
    return selected.isValid() ? selected.row() : -1;
}

void FileListView::selectRow(int row)
{
    if (row < 0 || row >= model()->rowCount())
        selectionModel()->clear();
    else
        selectionModel()->setCurrentIndex(model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListView::selectRows(const QList<int> &rows)
{
    selectRow(rows.value(0, -1));
    QItemSelection more;
    for (const int row : rows) {
        if (row >= 0 && row < model()->rowCount())
            more.select(model()->index(row, 0), model()->index(row, model()->columnCount() - 1));
    }
    selectionModel()->select(more, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        scrollTo(model()->index(rows.first(), 0), QAbstractItemView::PositionAtCenter);
}

void FileListView::startDrag(Qt::DropActions supportedActions)
{
    if (!(supportedActions & Qt::MoveAction))
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    QMimeData *data = rows.isEmpty() ? nullptr : model()->mimeData(rows);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect cell = visualRect(rows.first());
    const QRect row(0, cell.top(), viewport()->width(), cell.height());
    drag->setPixmap(viewport()->grab(row));
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - row.topLeft());
    // The model moves the rows when they are dropped. Unlike the base class,
    // remove nothing afterwards: the moved rows would be lost.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void FileListView::dropEvent(QDropEvent *event)
{
    m_dropping = true;
    QTreeView::dropEvent(event);
    m_dropping = false;
    // The selection and the current index follow the moved row.
    if (event->isAccepted()) {
        scrollTo(currentIndex());
        setFocus();
    }
}
