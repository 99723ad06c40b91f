#pragma once

#include <QMenu>

class FileListModel;
class FileListView;
class QActionGroup;

// "编码": the selected file's encoding, detected or chosen by hand. How a
// person recovers when detection is wrong, as in a text editor.
class EncodingMenu : public QMenu
{
    Q_OBJECT

public:
    EncodingMenu(FileListView *list, FileListModel *files, QWidget *parent = nullptr);

private:
    void showSelectedEncoding();
    void chooseEncoding(QAction *choice);

    FileListView *const m_list;
    FileListModel *const m_files;
    QActionGroup *const m_encodings;
};
