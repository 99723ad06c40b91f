#pragma once

#include "BookCheck.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

// One check of a list on a thread of its own; finished() comes on the
// thread that made the object, once, also after a cancel (then cancelled).
class BookChecker : public QObject
{
    Q_OBJECT

public:
    BookChecker(QList<BookCheckItem> items, BookCheckOptions options, QObject *parent = nullptr);
    // A check still running is cancelled and waited for, without finished().
    ~BookChecker() override;

    void start();
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }
    // Files read so far, of total; safe to ask while the check runs.
    int done() const { return m_done.load(std::memory_order_relaxed); }
    int total() const { return int(m_items.size()); }

signals:
    void finished(const BookCheckResult &result);

private:
    void workerDone();

    const QList<BookCheckItem> m_items;
    const BookCheckOptions m_options;
    BookCheckResult m_result;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel {false};
    std::atomic<int> m_done {0};
};
