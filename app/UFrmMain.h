#pragma once

#include <QIcon>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <memory>

class FileListModel;
class QFileDialog;
class QLabel;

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

    // Appends the dropped items that are local ".txt" files; skips the rest.
    void WMDropFiles(const QList<QUrl> &urls);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void BtnAddClick();
    void BtnMergeClick();

private:
    void FormCreate();
    void loadPictures();
    static void fitTextToWidth(QLabel *label);

    std::unique_ptr<Ui::TFrmMain> ui;
    FileListModel *m_files;
    QFileDialog *openDlg;
    QList<QIcon> ImageList1;
};
