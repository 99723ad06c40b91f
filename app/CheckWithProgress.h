#pragma once

#include "BookChecker.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class InputBlocker;
class QProgressDialog;
class QWidget;

// One check of the list as the window shows it, the way a merge is shown:
// the busy cursor, the window deaf to clicks and keys, and once it has lasted
// a moment a dialog with its progress and a cancel button. finished comes
// once, after the cursor is restored (cancelled when cancelled).
class CheckWithProgress : public QObject
{
    Q_OBJECT

public:
    CheckWithProgress(QWidget *window, QList<BookCheckItem> items, BookCheckOptions options);
    ~CheckWithProgress() override;

    void start();
    void cancel();

signals:
    void finished(const BookCheckResult &result);

private:
    void showDialog();
    void refresh();
    void checked(const BookCheckResult &result);

    QPointer<QWidget> m_window;
    BookChecker m_checker;
    std::unique_ptr<InputBlocker> m_blocker;
    std::unique_ptr<QProgressDialog> m_dialog;
    QTimer m_showTimer;
    QTimer m_refreshTimer;
};
