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
    m_dialog = std::make_unique<QProgressDialog>(tr("正在检查章节，请稍候……"), tr("取消"), 0, m_checker.total(),
                                                 m_window);
    m_dialog->setObjectName(u"checkProgress"_s);
    m_dialog->setWindowTitle(tr("检查章节"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(0);
    connect(m_dialog.get(), &QProgressDialog::canceled, this, &CheckWithProgress::cancel);
    m_blocker->setDialog(m_dialog.get());
    refresh();
    m_refreshTimer.start(ProgressRefreshMs);
    // The cancel button must look clickable under the busy cursor.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
    m_dialog->show();
}

void CheckWithProgress::refresh()
{
    m_dialog->setValue(m_checker.done());
}

void CheckWithProgress::checked(const BookCheckResult &result)
{
    m_showTimer.stop();
    m_refreshTimer.stop();
    // This can run inside the dialog's own setValue(), which processes events
    // while the dialog is modal: deleted now, it would be pulled out from under itself.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog.release()->deleteLater();
    }
    m_blocker.reset();
    QApplication::restoreOverrideCursor();
    emit finished(result);
}
