#include "filelist/NaturalSort.h"

#include <QCollator>

namespace {

QCollator makeCollator()
{
    // The interface is Chinese, and so are most names it lists: pinyin order
    // regardless of the system locale.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

int NaturalCompare(const QString &a, const QString &b)
{
    static const QCollator collator = makeCollator();
    return collator.compare(a, b);
}
