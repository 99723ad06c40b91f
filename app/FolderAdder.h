#pragma once

#include "FileEntry.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// Reads a folder's text files into entries (scanning the tree) on a worker
// thread, so that a tree of 100,000 files leaves the window free; the list
// model reads their facts in the background afterwards. One folder at a time.
class FolderAdder : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        QString folder;
        bool readable = true;
        int unreadableFolders = 0;
        QList<FileEntry> entries;
    };

    explicit FolderAdder(QObject *parent = nullptr);
    // Stops a scan still running and waits for it.
    ~FolderAdder() override;

    bool isBusy() const { return m_worker != nullptr; }
    // Ignored while busy.
    void start(const QString &folder, bool recursive);

signals:
    void finished(const FolderAdder::Result &result);

private:
    std::unique_ptr<QThread> m_worker;
    std::atomic<bool> m_cancel {false};
    Result m_result;
};
