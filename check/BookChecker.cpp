#include "BookChecker.h"

#include <QThread>

BookChecker::BookChecker(QList<BookCheckItem> items, BookCheckOptions options, QObject *parent)
    : QObject(parent)
    , m_items(std::move(items))
    , m_options(options)
{
}

BookChecker::~BookChecker()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
    }
}

void BookChecker::start()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] {
        BookCheckControl control;
        control.cancel = &m_cancel;
        // Reports come from several reading threads and may arrive out of
        // order: the count only grows.
        control.progress = [this](int done, int) {
            int seen = m_done.load(std::memory_order_relaxed);
            while (done > seen && !m_done.compare_exchange_weak(seen, done, std::memory_order_relaxed)) { }
        };
        m_result = checkBook(m_items, m_options, control);
    }));
    m_thread->setObjectName(QStringLiteral("BookChecker"));
    // QThread::finished comes from the worker; the slot runs on this object's thread.
    connect(m_thread.get(), &QThread::finished, this, &BookChecker::workerDone, Qt::QueuedConnection);
    m_thread->start();
}

void BookChecker::cancel()
{
    m_cancel = true;
}

void BookChecker::workerDone()
{
    m_thread->wait();
    m_thread.reset();
    if (m_cancel)
        m_result.cancelled = true;
    emit finished(m_result);
}
