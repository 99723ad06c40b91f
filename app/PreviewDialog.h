#pragma once

#include "FilePreview.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;

// A quick look at the start of a file, read on a thread of its own so that
// a huge or slow file never holds the window: "正在读取…" until it comes.
// Read-only; Esc or "关闭" closes it, also while the file is still being read
// (what comes later is then dropped).
class PreviewDialog : public QDialog
{
    Q_OBJECT

public:
    using ReadFunction = std::function<FilePreview()>;

    // name: as the list shows it; read: what to read (readFilePreview() of the file, as a rule).
    PreviewDialog(const QString &name, const QString &location, ReadFunction read, QWidget *parent = nullptr);

private:
    void showPreview(const FilePreview &preview);

    QLabel *m_encoding;
    QPlainTextEdit *m_text;
};
