#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <memory>

class FileListModel;
class FolderAdder;
class ListActions;
class MergeWithProgress;
class QFileDialog;
class QLabel;

namespace Ui {
class MainWindow;
}

// The program's only window: the file list, its buttons and the footer.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    FileListModel *fileList() const { return m_files; }

    // Appends one entry per path, in order, as for files chosen in the open
    // dialog: the user picked them, so no extension test.
    void appendFiles(const QStringList &paths);

    // Files a later launch of the program handed over (none: it was started
    // without): appended as one step, and the window comes to the front.
    void appendFromLaunch(const QStringList &paths);

    // Appends the dropped items that are local ".txt" files; skips the rest.
    // A dropped folder is skipped too ("添加文件夹…" adds a folder's files).
    void appendDroppedUrls(const QList<QUrl> &urls);

    // Appends the folder's ".txt" files, found and measured in the
    // background, as one step once all are read; subfolders as the menu says.
    void appendFolder(const QString &folder);
    bool isAddingFolder() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void addFiles();
    void addFolder();
    void openHomePage();
    void openContactChat();
    void mergeFiles();
    // The rules for removing lines, in their editor with its preview.
    void editRemovalRules();

private:
    void setupFileList();
    void loadPictures();

    std::unique_ptr<Ui::MainWindow> m_ui;
    FileListModel *m_files;
    ListActions *m_listActions = nullptr;
    FolderAdder *m_folderAdder = nullptr;
    QFileDialog *m_openDialog = nullptr;
    MergeWithProgress *m_merge = nullptr; // the merge running, if any
};
