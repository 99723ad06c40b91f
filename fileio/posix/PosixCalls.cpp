// The POSIX side of the system calls: for the POSIX back end, and for the
// generic one where it is built on Linux to try the code Windows runs.
#include "posix/PosixCalls.h"

#include "BackendSupport.h"
#include "SystemCalls.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileIo {

using Operation = FileError::Operation;

FileKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

int syncDescriptor(int fd, bool dataOnly)
{
#ifdef Q_OS_LINUX
    const auto sync = dataOnly ? &::fdatasync : &::fsync;
#else
    Q_UNUSED(dataOnly);
    const auto sync = &::fsync;
#endif
    int r;
    do
        r = sync(fd);
    while (r < 0 && errno == EINTR);
    return r == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
}

bool nameIsUsable(const QString &path)
{
    return !path.isEmpty() && !path.contains(QChar::ReplacementCharacter);
}

namespace System {

int openForReading(const QString &path, FileError *error)
{
    if (refuseUnusableName(path, error, Operation::Open))
        return -1;
    // Non-blocking, so that a FIFO cannot hang the open; regular files
    // ignore the flag.
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        setErrnoError(error, errno, Operation::Open, path);
        // A socket cannot be opened at all, a device perhaps not by us.
        if (const FileKind kind = kindOfPath(path); kind != FileKind::Missing && kind != FileKind::Regular)
            error->kind = kind;
    }
    return fd;
}

bool checkOpenFile(int fd, const QString &path, qint64 *size, FileError *error)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        setErrnoError(error, errno, Operation::Examine, path);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        setKindError(error, kindOfMode(st.st_mode), Operation::Open, path);
        return false;
    }
    *size = st.st_size;
    return true;
}

FileKind kindOfPath(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::Missing;
    return kindOfMode(st.st_mode);
}

void setError(FileError *error, const QFileDevice &file, FileError::Operation operation)
{
    // Qt's file engine leaves the failed call's errno.
    const int code = errno;
    setErrnoError(error, code, operation, file.fileName());
    error->systemText = file.errorString();
}

qsizetype nativeNameLength(const QString &name)
{
    return QFile::encodeName(name).size();
}

void hideFile(const QString &)
{
    // The leading dot does it.
}

bool flushToDisk(int fd, FileError *error)
{
    int code = injectedFailure(OutputCall::SyncData, QString());
    if (code == 0)
        code = syncDescriptor(fd, false);
    if (code != 0) {
        setErrnoError(error, code, Operation::Sync);
        return false;
    }
    return true;
}

bool replaceFile(const QString &from, const QString &to, FileError *error)
{
    int code = injectedFailure(OutputCall::Rename, to);
    if (code == 0 && std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        code = errno;
    if (code != 0) {
        setErrnoError(error, code, Operation::Rename, to);
        return false;
    }
    return true;
}

bool syncFolder(const QString &folder, FileError *error)
{
    int code = injectedFailure(OutputCall::SyncFolder, folder);
    if (code == 0) {
        int fd;
        do
            fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && (errno == EACCES || errno == EPERM))
            return true;
        code = fd < 0 ? errno : syncDescriptor(fd, false);
        if (fd >= 0)
            ::close(fd);
    }
    if (code != 0) {
        setErrnoError(error, code, Operation::Sync, folder);
        return false;
    }
    return true;
}

bool holdTemporary(int fd, const QString &path)
{
    // A lock goes with the descriptor, so a killed merge leaves none. Where the
    // file system has no locks the file is simply not marked: nobody can then
    // tell it stale either (removeIfStale() needs the lock).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    // A merge cleaning up may have locked and removed it between our create
    // and our lock; then the name is gone, or another file's.
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void removeIfStale(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    struct stat held, named;
    // The lock is free only when no process holds the file open with it; the
    // name is checked again after taking it, in case it changed hands.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(name.constData());
    ::close(fd);
}

void closeFile(int fd)
{
    ::close(fd);
}

bool checkReplaceable(const QString &path, FileError *error)
{
    // Renaming over a file asks only the folder's permission. A file the user
    // may not write, or that no one may (chmod a-w, the counterpart of Windows'
    // read-only attribute, which root is held to as well), is refused rather
    // than replaced; a read-only disk is left to say so when the file is created.
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return true; // gone since it was looked at: it is created
    const bool noWriteBits = (st.st_mode & 0222) == 0;
    const bool denied
        = ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
    if (!noWriteBits && !denied)
        return true;
    *error = {};
    error->path = path;
    error->operation = Operation::Resolve;
    error->readOnly = true;
    return false;
}

QString missingRoot(const QString &)
{
    return QString(); // one root, always there
}

} // namespace System

} // namespace FileIo
