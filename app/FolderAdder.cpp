/*
 * Expands the given paths into file entries on a worker thread and emits them in one result. The
 * worker alone fills m_result while it runs; this object's thread takes it over after the finished
 * signal. m_worker doubles as the busy flag, and m_cancel is the only member both threads use at
 * the same time.
 */
#include "FolderAdder.h"

#include "FolderScan.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

FolderAdder::FolderAdder(QObject *parent)
    : QObject(parent)
{ }

FolderAdder::~FolderAdder()
{
    // The worker's function uses this object's members, so they must outlive it.
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
    }
}

void FolderAdder::start(const QStringList &paths, bool recursive)
{
    if (m_worker)
        return;
    m_cancel = false;
    m_result = Result();
    m_worker.reset(QThread::create([this, paths, recursive] {
        for (const QString &given : paths) {
            const QFileInfo info(given);
            const QString path = QDir::toNativeSeparators(info.absoluteFilePath());
            if (!info.isDir()) {
                m_result.entries.append(FileEntry::fromPath(path));
                continue;
            }
            const FolderScan scan = scanTextFiles(path, recursive, &m_cancel);
            if (!scan.readable)
                m_result.unreadable.append(path);
            else if (scan.files.isEmpty() && scan.unreadableFolders == 0)
                m_result.withoutText.append(path);
            m_result.unreadableFolders += scan.unreadableFolders;
            m_result.entries.reserve(m_result.entries.size() + scan.files.size());
            for (const QString &file : scan.files)
                m_result.entries.append(FileEntry::fromPath(file));
        }
    }));
    // Delivered on this object's thread once the worker is done with m_result.
    connect(m_worker.get(), &QThread::finished, this, [this] {
        // finished is emitted shortly before the thread really ends, and a QThread must not be
        // destroyed while running.
        m_worker->wait();
        m_worker.reset();
        // Worker and result are cleared before the signal, so a slot may call start() again at
        // once.
        const Result result = std::move(m_result);
        m_result = Result();
        emit finished(result);
    });
    m_worker->start();
}
