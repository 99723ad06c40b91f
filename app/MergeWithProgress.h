#pragma once

#include "MergeEngine.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

class InputBlocker;
class QProgressDialog;
class QThread;
class QWidget;

// One merge on a worker thread, as the window shows it: the busy cursor while
// it runs, and once it has lasted about a second a modal progress dialog with
// a cancel button, which says so while the output is written to the disk (a
// cancel then still keeps an existing output as it was). Clicks and keys meant
// for the window are dropped until it is over, as if it ran on the UI thread.
// finished is emitted once at the end, after the cursor is restored.
class MergeWithProgress : public QObject
{
    Q_OBJECT

public:
    MergeWithProgress(QWidget *window, const QStringList &inputs, const QString &outputPath,
                      const MergeOptions &options = {});
    // A merge still running is cancelled and waited for.
    ~MergeWithProgress() override;

    void start();
    void cancel();

signals:
    void finished(const MergeResult &result);

private:
    void showDialog();
    void refresh();
    void workerDone();

    QPointer<QWidget> m_window;
    const QStringList m_inputs;
    const QString m_outputPath;
    const MergeOptions m_options;
    MergeResult m_result;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QProgressDialog> m_dialog;
    std::unique_ptr<InputBlocker> m_blocker;
    QTimer m_showTimer;
    QTimer m_refreshTimer;
    std::atomic<bool> m_cancel {false};
    // Written by the worker, read by refresh(): the last figures it reported.
    std::atomic<qint64> m_done {0}, m_total {-1}, m_synced {-1};
};

