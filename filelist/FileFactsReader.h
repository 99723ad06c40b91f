#pragma once

#include "FileSize.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>

class QThread;

// Reads files' facts on a thread of its own, in the order they were asked for,
// and hands them back in batches, by the id they were asked with, to a
// function run on the thread of the receiver object. Ids, not rows: the rows
// may move, be sorted or go away while the reading goes on.
class FileFactsReader
{
public:
    struct Job
    {
        quint32 id;
        QString path;
    };
    struct Result
    {
        quint32 id;
        FileFacts facts;
    };
    using Deliver = std::function<void(const QList<Result> &results)>;
    using ReadFunction = std::function<FileFacts(const QString &path)>;

    FileFactsReader(QObject *receiver, Deliver deliver, ReadFunction read = readFileFacts);
    // Stops after the file being read, if any; results not yet handed back are lost.
    ~FileFactsReader();

    void enqueue(const QList<Job> &jobs);
    // Work not started for these ids is dropped (ids already read are ignored).
    void drop(const QList<quint32> &ids);
    void dropAll();

private:
    void run();
    void post(QList<Result> batch);

    QObject *const m_receiver;
    const Deliver m_deliver;
    const ReadFunction m_read;
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Job> m_jobs;
    QSet<quint32> m_dropped; // ids still in m_jobs whose work is no longer wanted
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};
