#pragma once

#include <QString>
#include <QStringList>

// "BCA" -> {"B", "C", "A"}: one entry per letter keeps the tables readable.
inline QStringList letters(const char *names)
{
    QStringList result;
    for (const char *c = names; *c; ++c)
        result.append(QString(QLatin1Char(*c)));
    return result;
}
