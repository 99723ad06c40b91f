#pragma once

#include "BookInfo.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asked before a book is written: 书名, 作者 and an optional 封面, each
// prefilled. Cancelled (Esc, 取消, closing it), nothing is to be written.
class BookInfoDialog : public QDialog
{
    Q_OBJECT

public:
    // coverFolder: where "选择…" starts when there is no cover yet.
    BookInfoDialog(const BookInfo &proposed, const QString &coverFolder, QWidget *parent = nullptr);

    // What the dialog shows, title and author without surrounding spaces.
    BookInfo bookInfo() const;

private slots:
    void chooseCover();
    void clearCover();

private:
    void createFields();
    void setCover(const QString &path);
    void updateAcceptable();

    BookInfo m_proposed;
    QString m_coverFolder;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_author = nullptr;
    QLineEdit *m_cover = nullptr;
    QLabel *m_preview = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
