/*
 * Edits the rules for removing lines and previews what they would remove from the listed files. An
 * edit restarts a timer, whose end, like the button, runs preview(); this parses the text, stops
 * the preview before it and reads the files on a new thread. The result returns to the UI thread
 * and showPreview() turns it into a tree. Paths and names are parallel lists, so an input's index
 * in the result finds its name.
 */
#include "RemovalRulesDialog.h"

#include "UserTexts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RemovalRulesDialog::RemovalRulesDialog(const QString &rules, const QStringList &paths, const QStringList &names,
    const QList<TextEncoding> &chosenEncodings, QWidget *parent)
    : QDialog(parent)
    , m_edit(new QPlainTextEdit(rules, this))
    , m_problem(new QLabel(this))
    , m_preview(new QTreeWidget(this))
    , m_paths(paths)
    , m_names(names)
    , m_chosenEncodings(chosenEncodings)
{
    setObjectName(u"removalRulesDialog"_s);
    setWindowTitle(tr("净化规则"));
    auto *help = new QLabel(tr("合并时删除含有这些内容的行，每行一条规则。普通文字删除含有它的行；"
                               "写在两个斜杠之间（如 /^求.*票$/）是正则表达式，删除与之匹配的行。"
                               "空行不算规则；没有规则时不删除任何行。"),
        this);
    help->setWordWrap(true);
    m_edit->setObjectName(u"removalRulesEdit"_s);
    m_edit->setPlaceholderText(tr("本章未完\n请点击下一页继续阅读\n/^求.*票$/"));
    m_problem->setObjectName(u"removalRulesProblem"_s);
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(u"color: #b00020"_s);
    m_problem->hide();
    m_preview->setObjectName(u"removalPreview"_s);
    m_preview->setHeaderHidden(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The action role keeps the dialog open when the button is clicked.
    QPushButton *previewButton = buttons->addButton(tr("预览"), QDialogButtonBox::ActionRole);
    previewButton->setObjectName(u"previewButton"_s);
    previewButton->setEnabled(!m_paths.isEmpty());
    previewButton->setToolTip(
        m_paths.isEmpty() ? tr("列表中没有文件") : tr("看看这些规则会从列表中的文件里删除哪些行"));
    connect(buttons, &QDialogButtonBox::accepted, this, &RemovalRulesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RemovalRulesDialog::reject);
    connect(previewButton, &QPushButton::clicked, this, &RemovalRulesDialog::preview);
    // The preview follows the rules as they are written, once typing pauses.
    m_typing.setSingleShot(true);
    m_typing.setInterval(600);
    connect(&m_typing, &QTimer::timeout, this, &RemovalRulesDialog::preview);
    if (!m_paths.isEmpty()) {
        // Each edit starts the 600 ms again, so the files are not read for every key.
        connect(m_edit, &QPlainTextEdit::textChanged, &m_typing, qOverload<>(&QTimer::start));
        // The first preview waits for the event loop, so the caller can finish setting up the
        // dialog and connect to previewShown.
        QTimer::singleShot(0, this, &RemovalRulesDialog::preview);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addWidget(m_edit, 2);
    layout->addWidget(m_problem);
    layout->addWidget(m_preview, 3);
    layout->addWidget(buttons);
    resize(560, 480);
}

RemovalRulesDialog::~RemovalRulesDialog()
{
    // The worker reads m_cancel, a member, through a plain pointer, so it must have ended before
    // the members are destroyed.
    stopPreview();
}

QString RemovalRulesDialog::rules() const
{
    return m_edit->toPlainText();
}

void RemovalRulesDialog::accept()
{
    const RemovalRules rules = RemovalRules::fromText(this->rules());
    // Invalid rules keep the dialog open with the reason shown, so an accepted dialog has rules
    // that parse. Cancelling checks nothing.
    if (!rules.isValid()) {
        m_problem->setText(UserTexts::rulesError(rules.error()));
        m_problem->show();
        return;
    }
    QDialog::accept();
}

void RemovalRulesDialog::preview()
{
    // A click on the button may come while the timer still runs; stopping it avoids a second
    // preview of the same text.
    m_typing.stop();
    const RemovalRules rules = RemovalRules::fromText(this->rules());
    m_problem->setVisible(!rules.isValid());
    m_preview->clear();
    if (!rules.isValid()) {
        m_problem->setText(UserTexts::rulesError(rules.error()));
        return;
    }
    // Must come before m_cancel is set back to false: the old worker could otherwise miss its
    // cancellation, and it shares the flag with the new one.
    stopPreview();
    m_preview->addTopLevelItem(new QTreeWidgetItem({ tr("正在读取列表中的文件…") }));
    m_cancel = false;
    QPointer<RemovalRulesDialog> self(this);
    // The worker gets copies of the rules, paths and encodings, so typing on does not disturb it.
    // Only m_cancel is reached through this, which holds because the destructor waits.
    m_thread.reset(QThread::create([self, this, rules, paths = m_paths, chosen = m_chosenEncodings] {
        const RemovalPreview preview = previewRemoval(rules, paths, chosen, &m_cancel);
        // Back on the window's thread; the dialog may be gone by then.
        QMetaObject::invokeMethod(qApp, [self, rules, preview] {
            // A cancelled run has only part of the counts, so it is not shown. self is tested
            // here, on the thread that destroys the dialog.
            if (self && !preview.cancelled)
                self->showPreview(rules, preview);
        });
    }));
    m_thread->start();
}

void RemovalRulesDialog::stopPreview()
{
    if (!m_thread)
        return;
    m_cancel = true;
    // Blocks the window until previewRemoval() notices the flag. The worker cannot be stuck
    // waiting for the window in turn, as its result is queued, not delivered directly.
    m_thread->wait();
    m_thread.reset();
}

// Takes the rules the result was made with, not those in the editor, which may have changed since;
// the indexes in the result fit only these.
void RemovalRulesDialog::showPreview(const RemovalRules &rules, const RemovalPreview &preview)
{
    m_preview->clear();
    for (qsizetype i = 0; i < rules.size(); ++i) {
        // value() gives an empty entry for a rule the result does not cover, where at() would be
        // out of range.
        const RemovalPreview::PerRule &found = preview.rules.value(i);
        auto *rule = new QTreeWidgetItem({ tr("%1：%2 行").arg(rules.at(i).text).arg(found.count) });
        for (const RemovalPreview::Example &example : found.examples) {
            rule->addChild(new QTreeWidgetItem(
                { tr("%1 第%2行：%3")
                        .arg(m_names.value(example.input), QString::number(example.line), example.text) }));
        }
        m_preview->addTopLevelItem(rule);
    }
    // Negative when no rule failed. The message gives the rule's own line rather than its index,
    // since blank lines are not rules and the two can differ.
    if (preview.failedRule >= 0) {
        m_preview->addTopLevelItem(new QTreeWidgetItem(
            { tr("净化规则第%1行的“%2”在 %3 的第%4行上匹配不完（正则表达式回溯过多）")
                    .arg(QString::number(rules.at(preview.failedRule).line), rules.at(preview.failedRule).text,
                        m_names.value(preview.failedInput), QString::number(preview.failedLine)) }));
    }
    if (!preview.skipped.isEmpty()) {
        QStringList names;
        for (const qsizetype i : preview.skipped)
            names.append(m_names.value(i));
        m_preview->addTopLevelItem(new QTreeWidgetItem({ tr("未能作为文本读取：%1").arg(names.join(u"、"_s)) }));
    }
    if (rules.isEmpty())
        m_preview->addTopLevelItem(new QTreeWidgetItem({ tr("没有规则，不删除任何行") }));
    // New items start collapsed, so the examples would be hidden under their rules.
    m_preview->expandAll();
    // Sent only for a result that is shown: invalid rules and cancelled runs do not get here.
    emit previewShown();
}
