#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

#include <vector>

// Orders names as people expect: digits by value (第2章 before 第10章), case
// ignored, Chinese by pinyin. Returns <0, 0 or >0.
int NaturalCompare(const QString &a, const QString &b);

// The indices of names in that order; equal names keep theirs.
std::vector<int> NaturalOrder(const QStringList &names);

// A collator that orders as NaturalCompare does, for a thread of its own
// (one collator must not be used by two threads at once).
QCollator NaturalCollator();
