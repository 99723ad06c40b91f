/*
 * Shows the start of a file in a dialog that opens before the file is read. The constructor hands
 * the read function to a detached thread, and the result comes back through the application's
 * event loop to showPreview(), which fills in either a message or the encoding and the text. The
 * thread holds the dialog only through a QPointer, so closing it needs no waiting.
 */
#include "PreviewDialog.h"

#include "FileListTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <thread>

using namespace Qt::StringLiterals;

PreviewDialog::PreviewDialog(const QString &name, const QString &location, ReadFunction read, QWidget *parent)
    : QDialog(parent)
    , m_encoding(new QLabel(tr("正在读取…"), this))
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(u"previewDialog"_s);
    setWindowTitle(tr("预览：%1").arg(name));
    auto *path = new QLabel(QDir::toNativeSeparators(location), this);
    path->setObjectName(u"previewPath"_s);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_encoding->setObjectName(u"previewEncoding"_s);
    m_text->setObjectName(u"previewText"_s);
    m_text->setReadOnly(true);
    m_text->setPlaceholderText(tr("正在读取…"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(tr("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(path);
    layout->addWidget(m_encoding);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(560, 400);

    // Not waited for: a file that hangs must not hold the window when the
    // dialog closes, nor the program when it ends.
    std::thread([read = std::move(read), dialog = QPointer<PreviewDialog>(this)] {
        const FilePreview preview = read();
        // The result goes to the application object, not the dialog, which may be gone. The
        // pointer is tested on the UI thread, where the dialog is also destroyed, so it cannot
        // vanish between test and call.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, [dialog, preview] {
                if (dialog)
                    dialog->showPreview(preview);
            });
        }
    }).detach();
}

void PreviewDialog::showPreview(const FilePreview &preview)
{
    // Without this the empty text box would go on saying that the file is being read in the cases
    // that return early.
    m_text->setPlaceholderText(QString());
    switch (preview.status) {
    case FilePreview::Status::Unreadable:
        m_encoding->setText(preview.problem == SizeProblem::Unreadable
                                    ? tr("无法读取此文件。")
                                    : tr("无法读取此文件：%1").arg(FileListTexts::sizeProblemText(preview.problem)));
        return;
    case FilePreview::Status::NotText:
        m_encoding->setText(tr("这不是文本文件（无法识别编码），无法预览。"));
        return;
    case FilePreview::Status::Empty:
        m_encoding->setText(tr("此文件是空的，没有文字。"));
        return;
    case FilePreview::Status::Text:
        break;
    }
    QString line = FileListTexts::encodingLine(preview.properties, preview.chosen);
    // An invalid byte takes precedence over the size limit, since the text ends there. The offset
    // counts from 0 and the message from 1: 99 is shown as byte 100.
    if (preview.invalidAt >= 0)
        line += tr("（第 %1 字节起不是这种编码的文字，只显示到那里）").arg(preview.invalidAt + 1);
    else if (preview.cut)
        line += tr("（只显示开头 %1 KB）").arg(PreviewSize / 1024);
    m_encoding->setText(line);
    m_text->setPlainText(preview.text);
}
