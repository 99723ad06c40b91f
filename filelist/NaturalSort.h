#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

#include <vector>

// Orders names as people expect: digits by value (第2章 before 第10章) in any
// script (full-width ２, Arabic-Indic ٢ and ASCII 2 alike), case ignored,
// Chinese by pinyin. A strict weak order for every input: names that differ
// only in the script of their digits or in case are equal.
class NaturalComparator
{
public:
    NaturalComparator();
    // <0, 0 or >0.
    int compare(const QString &a, const QString &b) const;
    // The name as it is compared: each decimal digit as its ASCII one. Sorting
    // many names makes each key once and compares the keys.
    static QString sortKey(const QString &name);
    int compareKeys(const QString &a, const QString &b) const { return m_collator.compare(a, b); }

private:
    // One collator must not be used by two threads at once: one per comparator.
    QCollator m_collator;
};

int naturalCompare(const QString &a, const QString &b);

// The indices of names in that order; equal names keep theirs.
std::vector<int> naturalOrder(const QStringList &names);
