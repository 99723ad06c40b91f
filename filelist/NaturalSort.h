#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Orders names as people expect: numbers by value wherever both names have one
// at the same place, in whatever form: digits of any script (第2章 before
// 第10章, full-width ２ and ASCII 2 alike) and Chinese numerals where they
// count a chapter (第十一章, 卷二, 廿一回, 壹佰回, 番外三; see numeralIsNumber()
// in the source for when they do), and 上 < 中 < 下 where they name parts
// (上卷, 第1章（下）). A book's front matter (序, 楔子…) comes before every
// other name and its back matter (后记, 番外…) after them (bookPlace() in the
// source has the words). The text between numbers goes case ignored, Chinese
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

// A number in a name as the sort reads it: where it stands, and its value
// (上, 中 and 下 as parts: 1, 2 and 3).
struct NameNumber
{
    qsizetype begin;
    qsizetype end;
    quint64 value;
    bool isPart;
};

// The numbers of a name that fit an integer, in order.
QList<NameNumber> numbersInName(QStringView name);
