/*
 * Runs one merge on a worker thread and shows its progress from the UI thread. The worker leaves
 * its figures in atomics, which a timer polls through refresh(), and its result in m_result, which
 * is read only after the thread has been waited for. m_cancel goes the other way, from the UI to
 * the worker. Nothing resets it or the figures, so an object serves one merge.
 */
#include "MergeWithProgress.h"

#include "InputBlocker.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

constexpr int ProgressDelayMs = 1000;
constexpr int ProgressRefreshMs = 100;
constexpr int ProgressSteps = 1000;

// Scales to the bar's range, which keeps byte counts beyond an int out of it: 3 of 4 MB gives 750.
// An empty whole counts as complete and avoids a division by zero.
int steps(qint64 part, qint64 whole)
{
    return whole > 0 ? int(std::min(part, whole) * ProgressSteps / whole) : ProgressSteps;
}

} // namespace

MergeWithProgress::MergeWithProgress(QWidget *window, const QStringList &inputs, const QString &outputPath,
                                     const MergeOptions &options)
    : QObject(window)
    , m_window(window)
    , m_inputs(inputs)
    , m_outputPath(outputPath)
    , m_options(options)
{
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &MergeWithProgress::showDialog);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MergeWithProgress::refresh);
}

MergeWithProgress::~MergeWithProgress()
{
    // The worker uses members of this object, so it must end before they go. workerDone() will not
    // run any more, hence the cursor is restored here.
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        QApplication::restoreOverrideCursor();
    }
}

void MergeWithProgress::start()
{
    if (m_thread)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_blocker = std::make_unique<InputBlocker>();
    m_thread.reset(QThread::create([this] {
        MergeControl control;
        control.cancel = &m_cancel;
        control.progress = [this](qint64 done, qint64 total) {
            // Relaxed order is enough: the figures are only displayed, and steps() caps a pair
            // that does not match.
            m_done.store(done, std::memory_order_relaxed);
            m_total.store(total, std::memory_order_relaxed);
        };
        control.flushing = [this](qint64 synced, qint64) { m_synced.store(synced, std::memory_order_relaxed); };
        m_result = mergeFiles(m_inputs, m_outputPath, control, m_options);
    }));
    // QThread::finished comes from the worker; the slot runs here, on the UI thread.
    connect(m_thread.get(), &QThread::finished, this, &MergeWithProgress::workerDone, Qt::QueuedConnection);
    m_thread->start();
    m_showTimer.start(ProgressDelayMs);
}

void MergeWithProgress::cancel()
{
    m_cancel = true;
    // Nothing left to decide: the merge stops within a chunk of the copy or a
    // piece of the flush, with the busy cursor until then.
    if (m_dialog)
        m_dialog->hide();
    QApplication::changeOverrideCursor(Qt::WaitCursor);
}

void MergeWithProgress::showDialog()
{
    if (!m_thread || m_cancel)
        return;
    m_dialog = m_blocker->makeDialog(m_window, tr("正在合并文件，请稍候……"), tr("取消"), tr("文件合并"),
                                     u"mergeProgress"_s, 0);
    connect(m_dialog.get(), &QProgressDialog::canceled, this, &MergeWithProgress::cancel);
    refresh();
    m_refreshTimer.start(ProgressRefreshMs);
    m_dialog->show();
}

void MergeWithProgress::refresh()
{
    const qint64 done = m_done.load(std::memory_order_relaxed);
    const qint64 total = m_total.load(std::memory_order_relaxed);
    const qint64 synced = m_synced.load(std::memory_order_relaxed);
    // Both start at -1, meaning nothing reported yet. Once flushing begins, the bar starts over,
    // measured against the bytes copied.
    if (synced >= 0) {
        m_dialog->setLabelText(tr("正在写入磁盘…"));
        m_dialog->setMaximum(ProgressSteps);
        m_dialog->setValue(steps(synced, done));
    } else if (total >= 0) {
        m_dialog->setMaximum(ProgressSteps);
        m_dialog->setValue(steps(done, total));
    }
}

void MergeWithProgress::workerDone()
{
    // finished is emitted shortly before the thread really ends, and a running QThread must not be
    // deleted.
    m_thread->wait();
    m_thread.reset();
    m_showTimer.stop();
    // Stopped before the dialog goes, as refresh() uses m_dialog unchecked.
    m_refreshTimer.stop();
    InputBlocker::dismiss(m_dialog);
    m_blocker.reset();
    QApplication::restoreOverrideCursor();
    emit finished(m_result);
}
