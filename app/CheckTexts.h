#pragma once

#include "BookCheck.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The check's findings in plain words, for the window and the command line
// alike; rows are named as names give them (the list's shown names, or the
// paths the command line was given).
class CheckTexts
{
    Q_DECLARE_TR_FUNCTIONS(CheckTexts)

public:
    static QString finding(const BookFinding &finding, const QStringList &names);
    // "发现 3 处问题：" above the findings.
    static QString summary(int findings);
};
