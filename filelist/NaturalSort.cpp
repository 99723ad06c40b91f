#include "filelist/NaturalSort.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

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

std::vector<int> NaturalOrder(const QStringList &names)
{
    std::vector<int> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&names](int a, int b) { return NaturalCompare(names.at(a), names.at(b)) < 0; });
    return order;
}
