#pragma once

#include "FileEntry.h"
#include "FileFactsReader.h"
#include "FileSize.h"
#include "PathRules.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <vector>

#ifdef Q_OS_WIN
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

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
        entries.append({fileNamePart(p), p, QueryFileSize(p)});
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

// The baseline adding is measured against: open, measure, close; with
// readStart, also the read the facts reader makes (up to 64 KiB from the start).
// Returns the bytes seen, so the compiler keeps the work.
inline long long bareOpenLoop(const QStringList &paths, bool readStart = false)
{
    std::vector<char> buffer(readStart ? 64 * 1024 : 0);
    long long total = 0;
    for (const QString &p : paths) {
#ifdef Q_OS_WIN
        const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(p.utf16()), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        LARGE_INTEGER size;
        if (GetFileSizeEx(h, &size))
            total += size.QuadPart;
        DWORD got = 0;
        if (readStart && ReadFile(h, buffer.data(), DWORD(buffer.size()), &got, nullptr))
            total += got;
        CloseHandle(h);
#else
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0)
            total += st.st_size;
        if (readStart)
            total += ::pread(fd, buffer.data(), buffer.size(), 0);
        ::close(fd);
#endif
    }
    return total;
}
