/*
 * Walks a folder tree with an explicit stack instead of recursion, gathers the matching files,
 * then sorts them all at the end. The order of the walk therefore doesn't matter, and a cancelled
 * scan still returns a sorted, partial list.
 */
#include "FolderScan.h"

#include "NaturalSort.h"
#include "PathRules.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

struct Found
{
    QStringList parts; // the path inside the folder, one entry per level
    QString path;
};

} // namespace

FolderScan scanTextFiles(const QString &folder, bool recursive, const std::atomic<bool> *cancel)
{
    FolderScan scan;
    const QFileInfo root(folder);
    if (!root.isDir() || !root.isReadable()) {
        scan.readable = false;
        return scan;
    }
    // Canonical paths, so that a link and its target count as one folder; the root is in from the
    // start, in case a link leads back to it.
    QSet<QString> visited {root.canonicalFilePath()};
    std::vector<std::pair<QString, QStringList>> pending {{root.absoluteFilePath(), {}}};
    std::vector<Found> found;
    while (!pending.empty()) {
        // Looked at once per folder: a listing already begun is finished first.
        if (cancel && cancel->load(std::memory_order_relaxed))
            break;
        // A copy, not a reference: pop_back() destroys the element, and path and parts are used
        // after it.
        const auto [path, parts] = pending.back();
        pending.pop_back();
        const QDir dir(path);
        if (!dir.isReadable()) {
            ++scan.unreadableFolders;
            continue;
        }
        // Without QDir::Hidden: dot-files and dot-folders stay out.
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir()) {
                if (recursive && !visited.contains(entry.canonicalFilePath())) {
                    // Marked when queued, not when read, so two links to one folder side by side
                    // queue it once.
                    visited.insert(entry.canonicalFilePath());
                    pending.push_back({entry.absoluteFilePath(), parts + QStringList{entry.fileName()}});
                }
            } else if (isDroppableTextFile(entry.fileName())) {
                found.push_back({parts + QStringList{entry.fileName()},
                                 QDir::toNativeSeparators(entry.absoluteFilePath())});
            }
        }
    }

    // Level by level, so that a folder's files stay together.
    const NaturalComparator comparator;
    std::sort(found.begin(), found.end(), [&comparator](const Found &a, const Found &b) {
        const qsizetype n = std::min(a.parts.size(), b.parts.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (const int c = comparator.compare(a.parts.at(i), b.parts.at(i)))
                return c < 0;
        }
        // Reached when one path's levels all compare equal to the other's first ones: the
        // shallower goes first.
        if (a.parts.size() != b.parts.size())
            return a.parts.size() < b.parts.size();
        // "01.txt" and "1.txt" compare equal by number; the plain path comparison puts "01.txt"
        // first, whatever order the listing gave.
        return a.path < b.path; // equal but for case or how numbers are written: still one order
    });
    scan.files.reserve(qsizetype(found.size()));
    for (const Found &f : found)
        scan.files.append(f.path);
    return scan;
}
