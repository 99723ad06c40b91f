#include "app/MergeWithProgress.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int ProgressDelayMs = 1000;
constexpr int ProgressRefreshMs = 100;
constexpr int ProgressSteps = 1000;

struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

MergeResult mergeWithProgress(QWidget *parent, const QStringList &inputs, const QString &outputPath,
                              const MergeOptions &options)
{
    const BusyCursor busy;
    std::atomic<bool> cancel { false };
    std::atomic<qint64> done { 0 }, total { -1 };
    MergeControl control;
    control.cancel = &cancel;
    control.progress = [&](qint64 d, qint64 t) {
        done.store(d, std::memory_order_relaxed);
        total.store(t, std::memory_order_relaxed);
    };

    MergeResult result;
    const std::unique_ptr<QThread> worker(QThread::create([&] { result = MergeFiles(inputs, outputPath, control, options); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();

    // As if the merge ran on the UI thread: the window repaints, but clicks
    // and keys wait until it is over. A short merge ends here.
    QTimer::singleShot(ProgressDelayMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!worker->isFinished()) {
        QProgressDialog progress(u"正在合并文件，请稍候……"_s, u"取消"_s, 0, 0, parent);
        progress.setObjectName(u"mergeProgress"_s);
        progress.setWindowTitle(u"文件合并"_s);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        QTimer refresh;
        QObject::connect(&refresh, &QTimer::timeout, &progress, [&] {
            if (worker->isFinished())
                loop.quit();
            const qint64 t = total.load(std::memory_order_relaxed);
            if (t < 0)
                return; // not measured yet: the bar stays a busy indicator
            const qint64 d = std::min(done.load(std::memory_order_relaxed), t);
            progress.setMaximum(ProgressSteps);
            progress.setValue(t > 0 ? int(d * ProgressSteps / t) : ProgressSteps);
        });
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
            cancel = true;
            loop.quit();
        });
        refresh.start(ProgressRefreshMs);
        // The cancel button must look clickable under the busy cursor.
        QApplication::changeOverrideCursor(Qt::BusyCursor);
        progress.show();
        loop.exec();
        refresh.stop();
        progress.hide();
        QApplication::changeOverrideCursor(Qt::WaitCursor);
        // After a cancel, the merge stops within a chunk.
        if (!worker->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker->wait();
    return result;
}

QString mergeFailureText(const MergeResult &result)
{
    const QString what = result.failedOnOutput       ? u"无法写入文件"_s
                         : result.failedOnConversion ? u"无法转换为UTF-8的文件"_s
                                                     : u"无法读取文件"_s;
    return u"文件合并失败，没有写入任何内容。\n\n%1：\n%2\n\n原因：%3"_s.arg(
        what, QDir::toNativeSeparators(result.failedPath), result.reason);
}
