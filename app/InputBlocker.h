#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QProgressDialog;
class QWidget;

// While long work runs behind a busy cursor, clicks and keys meant for the
// program's windows are dropped, as if the work ran on the window's thread;
// only the dialog that shows the work (its cancel button) still answers.
class InputBlocker : public QObject
{
    Q_OBJECT

public:
    explicit InputBlocker(QObject *parent = nullptr);
    ~InputBlocker() override;

    // The dialog that shows the work, modal, shown once filled in: it alone
    // answers from then on, and the cursor over it is the busy one, so that
    // its cancel button looks clickable.
    std::unique_ptr<QProgressDialog> makeDialog(QWidget *window, const QString &label, const QString &cancel,
                                                const QString &title, const QString &objectName, int maximum);
    // Hides it and deletes it later: the work can end inside the dialog's
    // own setValue(), which processes events while the dialog is modal and
    // reads its bar afterwards; deleted at once, it would be pulled out from under itself.
    static void dismiss(std::unique_ptr<QProgressDialog> &dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_dialog;
};
