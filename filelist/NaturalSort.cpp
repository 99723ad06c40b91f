#include "filelist/NaturalSort.h"

#include <QCollator>

QCollator NaturalCollator()
{
    // The interface is Chinese, and so are most names it lists: pinyin order
    // regardless of the system locale.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

int NaturalCompare(const QString &a, const QString &b)
{
    static const QCollator collator = NaturalCollator();
    return collator.compare(a, b);
}
