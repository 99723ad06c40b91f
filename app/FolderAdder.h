#pragma once

#include "FileEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

// Reads folders' text files into entries (scanning each tree) on a worker
// thread, so that a tree of 100,000 files leaves the window free; the list
// model reads their facts in the background afterwards. One request at a time.
class FolderAdder : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        // The entries of every path, in the order given: a folder's text files
        // where the folder stood.
        QList<FileEntry> entries;
        QStringList unreadable; // folders that could not be listed
        QStringList withoutText; // folders that gave no ".txt" file and hid none in unreadable subfolders
        int unreadableFolders = 0; // subfolders skipped because they could not be listed
    };

    explicit FolderAdder(QObject *parent = nullptr);
    // Stops a scan still running and waits for it.
    ~FolderAdder() override;

    bool isBusy() const { return m_worker != nullptr; }
    // Each path that is a folder gives its ".txt" files (with its subfolders'
    // when recursive); any other path is taken as it is. Ignored while busy.
    void start(const QStringList &paths, bool recursive);

signals:
    void finished(const FolderAdder::Result &result);

private:
    std::unique_ptr<QThread> m_worker;
    std::atomic<bool> m_cancel {false};
    Result m_result;
};
