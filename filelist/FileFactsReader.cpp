/*
 * Runs one worker thread that takes jobs from a queue, reads each file without holding the lock,
 * and posts results in batches to the receiver's thread. The mutex guards the queue, the dropped
 * ids and the stop flag; the batch belongs to the worker alone. Once the queue is empty, a partly
 * filled batch is posted before the worker sleeps.
 */
#include "FileFactsReader.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

#include <utility>

namespace {

// Batches keep the window's share of the work small (one pass and one repaint
// per batch) while the first sizes still show within a blink.
constexpr qsizetype MaxBatch = 1024;
constexpr qint64 MaxBatchAgeMs = 40;

} // namespace

FileFactsReader::FileFactsReader(QObject *receiver, Deliver deliver, ReadFunction read)
    : m_receiver(receiver)
    , m_deliver(std::move(deliver))
    , m_read(std::move(read))
{
}

// The lock must be released before waiting, since run() needs it to see m_stopping.
FileFactsReader::~FileFactsReader()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_jobs.clear();
        m_wake.wakeAll();
    }
    if (m_thread)
        m_thread->wait();
}

void FileFactsReader::enqueue(const QList<Job> &jobs)
{
    if (jobs.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_jobs.insert(m_jobs.end(), jobs.cbegin(), jobs.cend());
    if (!m_thread) {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->setObjectName(QStringLiteral("FileFactsReader"));
        m_thread->start(QThread::LowPriority);
    }
    m_wake.wakeAll();
}

void FileFactsReader::drop(const QList<quint32> &ids)
{
    QMutexLocker lock(&m_mutex);
    if (m_jobs.empty())
        return;
    for (quint32 id : ids)
        m_dropped.insert(id);
}

void FileFactsReader::dropAll()
{
    QMutexLocker lock(&m_mutex);
    m_jobs.clear();
    m_dropped.clear();
}

void FileFactsReader::post(QList<Result> batch)
{
    // The call holds its own copy of the deliver function, and Qt discards it if the receiver is
    // destroyed first.
    QMetaObject::invokeMethod(
        m_receiver, [deliver = m_deliver, batch = std::move(batch)] { deliver(batch); },
        Qt::QueuedConnection);
}

void FileFactsReader::run()
{
    QList<Result> batch;
    QElapsedTimer age;
    QMutexLocker lock(&m_mutex);
    for (;;) {
        if (m_stopping)
            return;
        if (m_jobs.empty()) {
            m_dropped.clear(); // nothing left that they could name
            if (!batch.isEmpty()) {
                lock.unlock();
                post(std::exchange(batch, {}));
                lock.relock();
                // Jobs may have come in while unlocked, so the state is looked at afresh. Sleeping
                // at once could miss their wake-up.
                continue;
            }
            m_wake.wait(&m_mutex);
            continue;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // remove() is true only for a marked id, so a mark is used up together with its job.
        if (!m_dropped.isEmpty() && m_dropped.remove(job.id))
            continue;
        lock.unlock();
        if (batch.isEmpty())
            age.start();
        batch.append({job.id, m_read(job.path)});
        if (batch.size() >= MaxBatch || age.elapsed() >= MaxBatchAgeMs)
            post(std::exchange(batch, {}));
        lock.relock();
    }
}
