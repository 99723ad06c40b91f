#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Orders names as people expect: numbers by value wherever both names have one
// at the same place, in whatever form: digits of any script (第2章 before
// 第10章, full-width ２ and ASCII 2 alike) and Chinese numerals where they
// count a chapter (第十一章, 卷二, 廿一回, 壹佰回; see numeralIsNumber() in the
// source for when they do). The text between numbers goes case ignored, Chinese
// by pinyin. A strict weak order for every input: names that differ only in
// how their numbers are written (第1章, 第一章, 第01章) or in case are equal.
class NaturalComparator
{
public:
    NaturalComparator();
    // <0, 0 or >0.
    int compare(const QString &a, const QString &b) const;

private:
    friend std::vector<int> naturalOrder(const QStringList &names);
    int collate(QStringView a, QStringView b) const { return m_collator.compare(a, b); }

    // One collator must not be used by two threads at once: one per comparator.
    QCollator m_collator;
};

int naturalCompare(const QString &a, const QString &b);

// The indices of names in that order; equal names keep theirs. Each name is
// read once, and each distinct run of text collated once.
std::vector<int> naturalOrder(const QStringList &names);
