/*
 * Wraps one run of BookChecker in a busy cursor and an input block, with a progress dialog for
 * long runs. start sets these up, the timers drive showDialog and refresh, and checked takes
 * everything down before passing the result on. m_blocker doubles as the mark that a run is under
 * way.
 */
#include "CheckWithProgress.h"

#include "InputBlocker.h"

#include <QApplication>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace {

// A book of a few hundred chapters is checked before the dialog would show.
constexpr int ProgressDelayMs = 500;
constexpr int ProgressRefreshMs = 100;

} // namespace

CheckWithProgress::CheckWithProgress(QWidget *window, QList<BookCheckItem> items, BookCheckOptions options)
    : QObject(window)
    , m_window(window)
    , m_checker(std::move(items), options)
{
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &CheckWithProgress::showDialog);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CheckWithProgress::refresh);
    connect(&m_checker, &BookChecker::finished, this, &CheckWithProgress::checked);
}

CheckWithProgress::~CheckWithProgress()
{
    // Only a run still under way has an override cursor left to restore; checked has already
    // undone it otherwise.
    if (m_blocker)
        QApplication::restoreOverrideCursor();
}

void CheckWithProgress::start()
{
    if (m_blocker)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_blocker = std::make_unique<InputBlocker>();
    m_checker.start();
    m_showTimer.start(ProgressDelayMs);
}

// Only asks the checker to stop: input stays blocked under the wait cursor until checked runs.
void CheckWithProgress::cancel()
{
    m_checker.cancel();
    if (m_dialog)
        m_dialog->hide();
    QApplication::changeOverrideCursor(Qt::WaitCursor);
}

void CheckWithProgress::showDialog()
{
    if (!m_checker.isRunning())
        return;
    m_dialog = m_blocker->makeDialog(m_window, tr("正在检查章节，请稍候……"), tr("取消"), tr("检查章节"),
                                     u"checkProgress"_s, m_checker.total());
    connect(m_dialog.get(), &QProgressDialog::canceled, this, &CheckWithProgress::cancel);
    refresh();
    m_refreshTimer.start(ProgressRefreshMs);
    m_dialog->show();
}

void CheckWithProgress::refresh()
{
    m_dialog->setValue(m_checker.done());
}

void CheckWithProgress::checked(const BookCheckResult &result)
{
    // The timers stop before the dialog goes, because refresh uses m_dialog without a null test.
    m_showTimer.stop();
    m_refreshTimer.stop();
    InputBlocker::dismiss(m_dialog);
    m_blocker.reset();
    QApplication::restoreOverrideCursor();
    emit finished(result);
}
