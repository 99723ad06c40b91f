// The POSIX side of the system calls: for the POSIX back end, and for the
// generic one where it is built on Linux to try the code Windows runs.
#include "posix/PosixCalls.h"

#include "BackendSupport.h"
#include "SystemCalls.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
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
    // Some file systems cannot sync; that is no reason to fail the merge.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        setErrnoError(error, errno, Operation::Sync);
        return false;
    }
    return true;
}

bool replaceFile(const QString &from, const QString &to, FileError *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        setErrnoError(error, errno, Operation::Rename, to);
        return false;
    }
    return true;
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
