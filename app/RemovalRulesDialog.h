#pragma once

#include "Encodings.h"
#include "RemovalPreview.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QThread;
class QTreeWidget;

// The rules for removing lines, one a line, as a person writes them: plain
// text, or an expression between slashes. OK refuses a rule that is not an
// expression, naming it and its line; an empty list turns removal off. The
// preview (at once, after each pause in typing, or by its button) reads the
// listed files on a thread of its own (the window goes on answering) and
// shows what the rules would remove from them, a few lines per rule with
// their files; nothing is written.
class RemovalRulesDialog : public QDialog
{
    Q_OBJECT

public:
    // files: the list's paths, the names it shows and the encodings chosen by hand.
    RemovalRulesDialog(const QString &rules, const QStringList &paths, const QStringList &names,
        const QList<TextEncoding> &chosenEncodings, QWidget *parent);
    ~RemovalRulesDialog() override;

    QString rules() const;

public slots:
    void accept() override;
    void preview();

signals:
    // A preview's results are in the tree.
    void previewShown();

private:
    void showPreview(const RemovalRules &rules, const RemovalPreview &preview);
    void stopPreview();

    QPlainTextEdit *m_edit;
    QLabel *m_problem;
    QTreeWidget *m_preview;
    const QStringList m_paths;
    const QStringList m_names;
    const QList<TextEncoding> m_chosenEncodings;
    QTimer m_typing;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel { false };
};
