#include "FileSize.h"

#include "TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <cerrno>
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

using namespace Qt::StringLiterals;

#ifdef Q_OS_WIN
namespace {

// The \\?\ form lifts the 260-character limit where the program's manifest
// cannot (the system's long-path switch is off by default); it must be
// absolute, with backslashes only.
std::wstring longPathForm(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    // Short paths and device or already prefixed ones (\\.\pipe\..., \\?\...) go as they are.
    if (path.size() < MAX_PATH - 12 || native.startsWith(u"\\\\?\\"_s) || native.startsWith(u"\\\\.\\"_s))
        return native.toStdWString();
    const QString p = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (p.startsWith(u"\\\\"_s))
        return QString(u"\\\\?\\UNC\\"_s + p.mid(2)).toStdWString();
    if (p.size() > 2 && p.at(1) == u':' && p.at(2) == u'\\')
        return QString(u"\\\\?\\"_s + p).toStdWString();
    return p.toStdWString();
}

} // namespace
#endif

qint64 QueryFileSize(const QString &path)
{
    return QueryFileSize(path, nullptr);
}

qint64 QueryFileSize(const QString &path, TextProperties *text)
{
    if (text)
        *text = {};
#ifdef Q_OS_WIN
    // Share everything: a file another program has open must still be measured.
    if (path.isEmpty())
        return -1;
    HANDLE h = CreateFileW(longPathForm(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    LARGE_INTEGER size;
    const bool ok = GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size);
    if (ok && text) {
        *text = detectTextProperties(size.QuadPart, [h](qint64 offset, char *data, qint64 maxSize) -> qint64 {
            OVERLAPPED at = {};
            at.Offset = DWORD(offset);
            at.OffsetHigh = DWORD(offset >> 32);
            DWORD got = 0;
            if (ReadFile(h, data, DWORD(maxSize), &got, &at))
                return got;
            return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
        });
    }
    CloseHandle(h);
    return ok ? size.QuadPart : -1;
#else
    // U+FFFD stands for bytes that were not UTF-8: this spelling may name
    // another file, which must not be measured in its place.
    if (path.isEmpty() || path.contains(QChar::ReplacementCharacter))
        return -1;
    // O_NONBLOCK: opening a FIFO must not hang the window; it is refused below anyway.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && text) {
        *text = detectTextProperties(st.st_size, [fd](qint64 offset, char *data, qint64 maxSize) -> qint64 {
            ssize_t n;
            do
                n = ::pread(fd, data, size_t(maxSize), off_t(offset));
            while (n < 0 && errno == EINTR);
            return n;
        });
    }
    ::close(fd);
    return ok ? qint64(st.st_size) : -1;
#endif
}

QString FormatByteCount(qint64 bytes, const QLocale &locale)
{
    const quint64 v = quint64(bytes);
    const double megabytes = double(v) / 1024.0 / 1024.0;
    if (megabytes > 1.0) {
        QLocale noGroups = locale;
        noGroups.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return noGroups.toString(megabytes, 'f', 2) + u" MB"_s;
    }
    if (v == 0)
        return u"0 KB"_s;
    if (v < 1024)
        return u"1 KB"_s;
    // Whole kilobytes, halves rounded up; integer arithmetic keeps it exact.
    QLocale groups = locale;
    groups.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return groups.toString((v + 512) / 1024) + u" KB"_s;
}

QString UnmeasurableSizeText()
{
    return u"无法读取"_s;
}

SizeProblem findSizeProblem(const QString &path)
{
#ifndef Q_OS_WIN
    if (path.contains(QChar::ReplacementCharacter))
        return SizeProblem::GarbledName;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return SizeProblem::Folder;
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return SizeProblem::Device;
        if (S_ISFIFO(st.st_mode))
            return SizeProblem::Pipe;
        if (S_ISSOCK(st.st_mode))
            return SizeProblem::Socket;
    }
#else
    if (QFileInfo(path).isDir())
        return SizeProblem::Folder;
    // No access asked: enough to learn what the name stands for ("NUL", "COM1", a pipe).
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        const DWORD type = GetFileType(h);
        CloseHandle(h);
        if (type == FILE_TYPE_CHAR)
            return SizeProblem::Device;
        if (type == FILE_TYPE_PIPE)
            return SizeProblem::Pipe;
    }
#endif
    return SizeProblem::Unreadable;
}

QString sizeProblemText(SizeProblem problem)
{
    switch (problem) {
    case SizeProblem::Folder:
        return u"文件夹，不能合并"_s;
    case SizeProblem::Device:
        return u"设备，不能合并"_s;
    case SizeProblem::Pipe:
        return u"管道，不能合并"_s;
    case SizeProblem::Socket:
        return u"套接字，不能合并"_s;
    case SizeProblem::GarbledName:
        return u"文件名乱码，不能合并"_s;
    case SizeProblem::Unreadable:
        break;
    }
    return UnmeasurableSizeText();
}

FileFacts readFileFacts(const QString &path)
{
    FileFacts facts;
    facts.size = QueryFileSize(path, &facts.text);
    if (facts.size < 0)
        facts.problem = findSizeProblem(path);
    return facts;
}

QString FormatFileSize(const QString &path, const QLocale &locale)
{
    const qint64 size = QueryFileSize(path);
    return size < 0 ? sizeProblemText(findSizeProblem(path)) : FormatByteCount(size, locale);
}
