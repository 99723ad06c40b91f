/*
 * Sets up a save dialog's two filters, then turns an accepted dialog into one path. Both steps
 * recognise the book filter by comparing its translated text, so the program's language must not
 * change between them.
 */
#include "SaveFormats.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString textFilter()
{
    return QCoreApplication::translate("SaveFormats", "文本文档(*.txt)");
}

QString bookFilter()
{
    return QCoreApplication::translate("SaveFormats", "EPUB 电子书(*.epub)");
}

} // namespace

void SaveFormats::offer(QFileDialog *dialog)
{
    dialog->setNameFilters({textFilter(), bookFilter()});
    dialog->selectNameFilter(textFilter());
    dialog->setDefaultSuffix(u"txt"_s);
    // The dialog is both sender and context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString &filter) {
        dialog->setDefaultSuffix(filter == bookFilter() ? u"epub"_s : u"txt"_s);
    });
}

QString SaveFormats::chosenPath(const QFileDialog &dialog)
{
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return {};
    QString path = chosen.constFirst();
    if (dialog.selectedNameFilter() == bookFilter() && outputFormatForPath(path) == OutputFormat::Text
        && !path.endsWith(u".txt"_s, Qt::CaseInsensitive))
        path += u".epub"_s;
    return path;
}
