/*
 * Filters the whole application's events for as long as the object lives and swallows user input
 * sent to widgets. The one exception is the dialog from makeDialog() and its children, once
 * visible. The work's owner fills in that dialog and later gives it to dismiss().
 */
#include "InputBlocker.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QWidget>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

InputBlocker::InputBlocker(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    qApp->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    // Objects that are not widgets, such as the native window, get their events untouched; the
    // input is stopped when it reaches the widget.
    if (!isUserInput(event->type()) || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    return !(m_dialog && m_dialog->isVisible() && (widget == m_dialog || m_dialog->isAncestorOf(widget)));
}

std::unique_ptr<QProgressDialog> InputBlocker::makeDialog(QWidget *window, const QString &label, const QString &cancel,
                                                          const QString &title, const QString &objectName,
                                                          int maximum)
{
    auto dialog = std::make_unique<QProgressDialog>(label, cancel, 0, maximum, window);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Reaching the maximum neither resets nor hides the dialog; it stays until dismissed.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setMinimumDuration(0);
    m_dialog = dialog.get();
    // Replaces the top override cursor and pushes none, so the caller's own override cursor must
    // already be set, and restoring it stays with the caller.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
    return dialog;
}

void InputBlocker::dismiss(std::unique_ptr<QProgressDialog> &dialog)
{
    if (dialog) {
        dialog->hide();
        // release() leaves the caller's pointer null, so a second dismiss does nothing.
        dialog.release()->deleteLater();
    }
}
