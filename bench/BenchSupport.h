#pragma once

#include "filelist/FileEntry.h"
#include "filelist/FileFactsReader.h"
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
    QList<FileEntry> entries;
    entries.reserve(paths.size());
    for (const QString &p : paths)
        entries.append({FileNamePart(p), p, QueryFileSize(p)});
    return entries;
}

// Entries with the facts the background reader finds (size and text
// properties from one open), read here on the calling thread.
inline QList<FileEntry> withFacts(const QStringList &paths)
{
    QList<FileEntry> entries;
    entries.reserve(paths.size());
    for (const QString &p : paths) {
        FileEntry e = FileEntry::fromPath(p);
        e.setFacts(readFileFacts(p));
        entries.append(e);
    }
    return entries;
}
