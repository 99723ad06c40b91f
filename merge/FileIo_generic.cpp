// The merge's file calls through QFile, for platforms without POSIX (Windows):
// no kernel copy; errors carry the system's code in errno terms (LastError)
// and its text.
#include "merge/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

#ifdef Q_OS_WIN
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#endif

namespace FileIo {

namespace {

#ifdef Q_OS_WIN
// Windows says "path not found" where POSIX tells a missing folder from a
// file standing where a folder should be.
bool partIsAFile(const QString &path)
{
    for (QFileInfo part(QFileInfo(path).absolutePath()); !part.isRoot(); part.setFile(part.absolutePath())) {
        if (part.exists())
            return part.isFile();
    }
    return false;
}

// Names are at most 255 UTF-16 units per part; past that Windows says only
// "not found" or "invalid name".
bool partTooLong(const QString &path)
{
    for (const QString &part : QDir::fromNativeSeparators(path).split(u'/')) {
        if (part.size() > 255)
            return true;
    }
    return false;
}
#endif

void setError(Error *error, const QFileDevice &file)
{
    error->code = LastError(file.fileName());
    error->text = file.errorString();
}

} // namespace

int LastError(const QString &path)
{
#ifdef Q_OS_WIN
    const DWORD code = GetLastError();
    if ((code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME)
        && partTooLong(path))
        return ENAMETOOLONG;
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return partIsAFile(path) ? ENOTDIR : ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
        // What opening a folder as a file gives.
        return QFileInfo(path).isDir() ? EISDIR : EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_GEN_FAILURE:
        return EIO;
    default:
        return 0;
    }
#else
    Q_UNUSED(path);
    return errno;
#endif
}

Input::Input() = default;
Input::~Input() = default;

bool Input::open(const QString &path, Error *error)
{
    m_file = std::make_unique<QFile>(path);
    if (QFileInfo(path).isDir()) {
        error->code = EISDIR;
        error->text.clear();
        return false;
    }
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setError(error, *m_file);
        return false;
    }
    return true;
}

qint64 Input::read(char *data, qint64 maxSize, Error *error)
{
    const qint64 n = m_file->read(data, maxSize);
    if (n < 0)
        setError(error, *m_file);
    return n;
}

void Input::waitForData(int ms)
{
    QThread::msleep(ms);
}

int OutputHandle(QFileDevice &)
{
    return -1;
}

bool WriteAll(int, const char *, qint64, Error *error)
{
    error->code = ENOSYS;
    error->text.clear();
    return false;
}

bool KernelCopyPossible(int)
{
    return false;
}

KernelCopy CopyInKernel(int, int, qint64, qint64 *)
{
    return KernelCopy::Unavailable;
}

bool SyncData(int, Error *)
{
    return true; // QSaveFile::commit() flushes to disk itself
}

qint64 SizeForProgress(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

} // namespace FileIo
