#include "FolderAdder.h"

#include "FolderScan.h"

#include <QThread>

FolderAdder::FolderAdder(QObject *parent)
    : QObject(parent)
{ }

FolderAdder::~FolderAdder()
{
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
    }
}

void FolderAdder::start(const QString &folder, bool recursive)
{
    if (m_worker)
        return;
    m_cancel = false;
    m_result = Result();
    m_result.folder = folder;
    m_worker.reset(QThread::create([this, folder, recursive] {
        const FolderScan scan = scanTextFiles(folder, recursive, &m_cancel);
        m_result.readable = scan.readable;
        m_result.unreadableFolders = scan.unreadableFolders;
        m_result.entries.reserve(scan.files.size());
        for (const QString &path : scan.files)
            m_result.entries.append(FileEntry::fromPath(path));
    }));
    // Delivered on this object's thread once the worker is done with m_result.
    connect(m_worker.get(), &QThread::finished, this, [this] {
        m_worker->wait();
        m_worker.reset();
        const Result result = std::move(m_result);
        m_result = Result();
        emit finished(result);
    });
    m_worker->start();
}
