#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

struct FolderScan
{
    bool readable = true;     // false: the folder itself could not be listed
    int unreadableFolders = 0; // subfolders skipped because they could not be listed
    // The ".txt" files found, in natural order of their paths inside the
    // folder, with the platform's separators.
    QStringList files;
};

// The files a folder gives to the list: names ending exactly in ".txt", as
// for dropped files; hidden files and folders left out; subfolders only when
// recursive. A folder reached twice (a symbolic link back up the tree) is
// read once. Runs on any thread; returns early, with what it found, once
// *cancel is set.
FolderScan scanTextFiles(const QString &folder, bool recursive, const std::atomic<bool> *cancel = nullptr);
