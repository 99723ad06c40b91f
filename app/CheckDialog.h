#pragma once

#include "BookCheck.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;

// The check's findings, one a line; choosing one shows its rows in the list
// (rowsChosen). Before a merge: "仍然合并" accepts, "返回修改" rejects; on
// demand only "关闭". Where some files are copies, "移除后面的副本" ends the
// dialog with RemoveCopies.
class CheckDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Purpose { BeforeMerge, OnDemand };
    enum Outcome { RemoveCopies = QDialog::Accepted + 1 };

    CheckDialog(const QList<BookFinding> &findings, const QStringList &names, Purpose purpose,
                QWidget *parent = nullptr);

signals:
    void rowsChosen(const QList<int> &rows);

private:
    void addButtons(Purpose purpose, bool copies);

    const QList<BookFinding> m_findings;
    QListWidget *m_list;
};
