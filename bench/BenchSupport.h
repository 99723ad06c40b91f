#pragma once

#include "filelist/FileEntry.h"
#include "filelist/FileSize.h"
#include "filelist/PathRules.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <vector>

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Entries as adding made them before text detection: name and size text only.
inline QList<FileEntry> sizesOnly(const QStringList &paths)
{
    const QLocale locale;
    QList<FileEntry> entries;
    entries.reserve(paths.size());
    for (const QString &p : paths)
        entries.append({FileNamePart(p), FormatFileSize(p, locale), p, 0});
    return entries;
}
