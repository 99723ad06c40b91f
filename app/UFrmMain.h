#pragma once

#include <QIcon>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <memory>

class FileListModel;
class QAction;
class QFileDialog;
class QLabel;
class QModelIndex;
class QTreeView;

namespace Ui {
class TFrmMain;
}

// The program's only window: the file list, its buttons and the footer.
class TFrmMain : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    FileListModel *fileList() const { return m_files; }

    // Appends one entry per path, in order, as for files chosen in the open
    // dialog: the user picked them, so no extension test.
    void AppendFiles(const QStringList &paths);

    // Appends the dropped items that are local ".txt" files; skips the rest.
    void WMDropFiles(const QList<QUrl> &urls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void BtnAddClick();
    void BtnDeleteClick();
    void BtnClearClick();
    void BtnUpClick();
    void BtnDownClick();
    void TxtHomeClick();
    void TxtQQClick();
    void BtnMergeClick();

private:
    void FormCreate();
    void loadPictures();
    static void fitTextToWidth(QLabel *label);

    std::unique_ptr<Ui::TFrmMain> ui;
    FileListModel *m_files;
    QFileDialog *openDlg;
    QList<QIcon> ImageList1;
    // Merge options from the list's context menu; off at start, kept for the run only.
    QAction *ActConvertToUtf8;
    QAction *ActAddLineBreaks;
};

// Moves Item one row up or down in List, leaving it selected and wholly in
// view; every other row keeps its order. Item may be invalid (no selection):
// then, as at either end of the list, only List takes the focus.
void MoveListItem(QTreeView *List, const QModelIndex &Item, bool Up, bool Focus);
// The same for a move to any row: Item ends at row Row.
void MoveListItemTo(QTreeView *List, const QModelIndex &Item, int Row, bool Focus);
