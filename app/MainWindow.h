#pragma once

#include "BookInfo.h"
#include "FolderAdder.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

class FileListModel;
class ListActions;
struct MergeResult;
class RemovalRules;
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

    // The files and folders the program was started with (发送到, 打开方式,
    // the command line), in order, as one step: a folder gives its ".txt"
    // files as "添加文件夹…" does, with subfolders as the menu says.
    void appendArguments(const QStringList &paths);

    // What a later launch of the program handed over (nothing: it was started
    // without): appended as the arguments above, and the window comes to the front.
    void appendFromLaunch(const QStringList &paths);

    // Appends the dropped items that are local ".txt" files; skips the rest.
    // A dropped folder is skipped too ("添加文件夹…" adds a folder's files).
    void appendDroppedUrls(const QList<QUrl> &urls);

    // Appends the folder's ".txt" files, found and measured in the
    // background, as one step once all are read; subfolders as the menu says.
    void appendFolder(const QString &folder);
    // While folders are being read or wait for it.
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
    // The book dialog, prefilled; false when it was cancelled.
    bool askForBook(const QStringList &inputs, const QString &output, BookInfo *book);
    // The merge's end: its message (with what the rules removed), or none when cancelled.
    void showMergeResult(const MergeResult &result, const RemovalRules &rules);
    void startFolderRequest();
    void takeFolderResult(const FolderAdder::Result &result);

    std::unique_ptr<Ui::MainWindow> m_ui;
    FileListModel *m_files;
    ListActions *m_listActions = nullptr;
    FolderAdder *m_folderAdder = nullptr;
    QList<QStringList> m_folderRequests; // waiting for the folder adder, oldest first
    QFileDialog *m_openDialog = nullptr;
    MergeWithProgress *m_merge = nullptr; // the merge running, if any
};
