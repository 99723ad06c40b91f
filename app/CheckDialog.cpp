/*
 * Lists findings one per row and reports the rows a finding concerns through rowsChosen when it is
 * selected or activated. Row i of m_list stands for m_findings[i], so the list must not be sorted
 * or filtered on its own. The dialog changes nothing itself: the caller learns from the result
 * code whether to merge, go back or remove copies.
 */
#include "CheckDialog.h"

#include "CheckTexts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CheckDialog::CheckDialog(const QList<BookFinding> &findings, const QStringList &names, Purpose purpose,
                         QWidget *parent)
    : QDialog(parent)
    , m_findings(findings)
    , m_list(new QListWidget(this))
{
    setObjectName(u"checkDialog"_s);
    setWindowTitle(tr("检查章节"));
    auto *summary = new QLabel(CheckTexts::summary(int(findings.size())), this);
    summary->setObjectName(u"checkSummary"_s);
    m_list->setObjectName(u"findingList"_s);
    // One line each, all alike, so that thousands of them lay out at once.
    m_list->setUniformItemSizes(true);
    for (const BookFinding &finding : findings) {
        auto *item = new QListWidgetItem(CheckTexts::finding(finding, names), m_list);
        item->setToolTip(item->text());
    }
    const auto choose = [this](int row) {
        // The current row is -1 when the list has none.
        if (row >= 0 && row < m_findings.size())
            emit rowsChosen(m_findings.at(row).rows);
    };
    // Connected after the list is filled, so building it emits nothing.
    connect(m_list, &QListWidget::currentRowChanged, this, choose);
    // Activating the row that is already current changes no row, so this is what reports it again.
    connect(m_list, &QListWidget::itemActivated, this, [this, choose](QListWidgetItem *item) { choose(m_list->row(item)); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(m_list);
    // Needs the layout made above, as addButtons() appends to layout().
    addButtons(purpose, !laterCopies(findings).isEmpty());
    resize(560, 360);
}

void CheckDialog::addButtons(Purpose purpose, bool copies)
{
    auto *buttons = new QDialogButtonBox(this);
    if (copies) {
        QPushButton *remove = buttons->addButton(tr("移除后面的副本"), QDialogButtonBox::ActionRole);
        remove->setObjectName(u"removeCopiesButton"_s);
        // An ActionRole button triggers neither accepted nor rejected, so it closes the dialog
        // itself, with a result of its own.
        connect(remove, &QPushButton::clicked, this, [this] { done(RemoveCopies); });
    }
    if (purpose == Purpose::BeforeMerge) {
        QPushButton *merge = buttons->addButton(tr("仍然合并"), QDialogButtonBox::AcceptRole);
        merge->setObjectName(u"mergeAnywayButton"_s);
        QPushButton *back = buttons->addButton(tr("返回修改"), QDialogButtonBox::RejectRole);
        back->setObjectName(u"backButton"_s);
        // The default button goes back, so merging despite the findings takes a deliberate choice.
        back->setDefault(true);
    } else {
        QPushButton *close = buttons->addButton(tr("关闭"), QDialogButtonBox::RejectRole);
        close->setObjectName(u"closeButton"_s);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}
