#pragma once

#include <QObject>
#include <QPointer>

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

    void setDialog(QWidget *dialog) { m_dialog = dialog; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_dialog;
};
