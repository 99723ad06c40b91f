#include "NaturalSort.h"

#include <algorithm>
#include <numeric>

NaturalComparator::NaturalComparator()
    // The interface is Chinese, and so are most names it lists: pinyin order
    // regardless of the system locale.
    : m_collator(QLocale(QLocale::Chinese, QLocale::China))
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

QString NaturalComparator::sortKey(const QString &name)
{
    // The collator's numeric mode takes only some scripts' digits by value, and
    // mixing them with others' breaks transitivity (第１章 < 第５章 < 第１３章, yet
    // 第１章 > 第１３章), which lets a sort put names in any order.
    QString out;
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = name.at(i);
        char32_t code = c.unicode();
        qsizetype units = 1;
        if (c.isHighSurrogate() && i + 1 < size && name.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, name.at(i + 1));
            units = 2;
        }
        const bool foreignDigit = code > 0x7F && QChar::category(code) == QChar::Number_DecimalDigit;
        if (foreignDigit && out.isNull())
            out = name.first(i);
        if (foreignDigit)
            out.append(QChar(u'0' + QChar::digitValue(code)));
        else if (!out.isNull())
            out.append(name.sliced(i, units));
        i += units - 1;
    }
    return out.isNull() ? name : out;
}

int NaturalComparator::compare(const QString &a, const QString &b) const
{
    return compareKeys(sortKey(a), sortKey(b));
}

int naturalCompare(const QString &a, const QString &b)
{
    static const NaturalComparator comparator;
    return comparator.compare(a, b);
}

std::vector<int> naturalOrder(const QStringList &names)
{
    QStringList keys;
    keys.reserve(names.size());
    for (const QString &name : names)
        keys.append(NaturalComparator::sortKey(name));
    const NaturalComparator comparator;
    std::vector<int> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return comparator.compareKeys(keys.at(a), keys.at(b)) < 0; });
    return order;
}
