// The POSIX back end: straight to the kernel, which on Linux can also copy
// between files and start writeback early.
#include "BackendSupport.h"
#include "SystemCalls.h"
#include "posix/PosixCalls.h"
#include "OutputFilePrivate.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace FileIo {

using Operation = FileError::Operation;

namespace {

// Null offsets make the kernel read and write at both descriptors' own positions and move them on,
// so the next call goes on where this one ended. One call may copy less than maxSize, and *copied
// is set only with Copied.
KernelCopy realCopyInKernel(int in, int out, qint64 maxSize, qint64 *copied)
{
#ifdef Q_OS_LINUX
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(maxSize), 0);
        if (n > 0) {
            *copied = n;
            return KernelCopy::Copied;
        }
        if (n == 0)
            return KernelCopy::AtEnd;
        // An interrupted call is tried again. Other errors become Unavailable without their code,
        // so the caller learns only that this way is closed.
        if (errno != EINTR)
            return KernelCopy::Unavailable;
    }
#else
    Q_UNUSED(in);
    Q_UNUSED(out);
    Q_UNUSED(maxSize);
    Q_UNUSED(copied);
    return KernelCopy::Unavailable;
#endif
}

} // namespace

// stat() follows links, so a link is judged by what it points to. Missing stands for any failed
// examination, with the reason in error; *size is written only for a regular file.
FileKind kindOf(const QString &path, qint64 *size, FileError *error)
{
    if (refuseUnusableName(path, error, Operation::Examine))
        return FileKind::Missing;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        setErrnoError(error, errno, Operation::Examine, path);
        return FileKind::Missing;
    }
    const FileKind kind = kindOfMode(st.st_mode);
    if (kind == FileKind::Regular)
        *size = st.st_size;
    else
        setKindError(error, kind, Operation::Examine, path);
    return kind;
}

// Owns the descriptor: it is closed with the object, also when open() got one and then refused the
// file.
class InputFile::Private
{
public:
    ~Private()
    {
        if (fd >= 0)
            ::close(fd);
    }

    QString path;
    int fd = -1;
    qint64 size = 0;
};

InputFile::InputFile()
    : d(std::make_unique<Private>())
{ }

InputFile::~InputFile() = default;

bool InputFile::open(const QString &path, FileError *error)
{
    d->path = path;
    d->fd = System::openForReading(path, error);
    return d->fd >= 0 && System::checkOpenFile(d->fd, path, &d->size, error);
}

// May return fewer bytes than asked; 0 is the end of the file and -1 a failure described in error.
qint64 InputFile::read(char *data, qint64 maxSize, FileError *error)
{
    for (;;) {
        const ssize_t n = ::read(d->fd, data, size_t(maxSize));
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            setErrnoError(error, errno, Operation::Read, d->path);
            return -1;
        }
    }
}

// pread() leaves the file position alone, so this does not disturb a front-to-back read(). A
// failure is only a negative result, with the reason left in errno.
qint64 InputFile::readAt(qint64 offset, char *data, qint64 maxSize)
{
    ssize_t n;
    do
        n = ::pread(d->fd, data, size_t(maxSize), off_t(offset));
    while (n < 0 && errno == EINTR);
    return n;
}

int InputFile::handle() const
{
    return d->fd;
}

qint64 InputFile::size() const
{
    return d->size;
}

// mode, owner and group are filled by resolve() and mean something only while targetExists is
// true.
struct OutputFile::Private::Native
{
    int fd = -1;
    // The replaced file's permissions and owner, for the new one.
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

OutputFile::Private::Private()
    : native(std::make_unique<Native>())
{ }

OutputFile::Private::~Private()
{
    closeQuietly();
}

// Setting fd back to -1 keeps the destructor from closing it twice and lets the loop in create()
// try another name.
void OutputFile::Private::closeQuietly()
{
    if (native->fd >= 0) {
        ::close(native->fd);
        native->fd = -1;
    }
}

// The descriptor is given up whatever close() answers: Linux frees the number even on an error,
// and a second close could hit a file opened since. EINTR therefore counts as closed.
bool OutputFile::Private::close(FileError *error)
{
    const int r = ::close(native->fd);
    native->fd = -1;
    if (r != 0 && errno != EINTR) {
        setErrnoError(error, errno, Operation::Close, tempPath);
        return false;
    }
    return true;
}

// lstat() looks at the link itself. With stat(), a dangling link would give ENOENT and pass for a
// new file.
bool OutputFile::Private::resolve(const QString &path, FileError *error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT) {
            setErrnoError(error, errno, Operation::Resolve, path);
            return false;
        }
        target = path; // a new file; a missing folder shows when it is created
        return true;
    }
    target = path;
    if (S_ISLNK(st.st_mode)) {
        // The link stays; its target is what gets replaced. A loop or a
        // dangling link fails here, before anything is written.
        char *real = ::realpath(name.constData(), nullptr);
        if (!real) {
            setErrnoError(error, errno, Operation::Resolve, path);
            return false;
        }
        target = QFile::decodeName(real);
        std::free(real);
        // st still describes the link, so it is filled again from the real file before its kind,
        // permissions and owner are used.
        if (::stat(QFile::encodeName(target).constData(), &st) != 0) {
            setErrnoError(error, errno, Operation::Resolve, target);
            return false;
        }
    }
    const FileKind kind = kindOfMode(st.st_mode);
    if (kind != FileKind::Regular) {
        setKindError(error, kind, Operation::Resolve, target);
        return false;
    }
    if (!System::checkReplaceable(target, error))
        return false;
    targetExists = true;
    // Drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes 0644.
    native->mode = st.st_mode & 07777;
    native->owner = st.st_uid;
    native->group = st.st_gid;
    return true;
}

// Asks about the folder, since the target itself may not exist yet. -1 means the space is unknown
// or the file system is read-only; f_bavail counts only blocks open to ordinary users.
qint64 OutputFile::freeSpace() const
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folderOf(d->target)).constData(), &fs) != 0 || (fs.f_flag & ST_RDONLY))
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

// Needs target, and for an existing file its mode and owner, from resolve(). The temporary file
// goes into the target's own folder, as a rename cannot cross file systems.
bool OutputFile::Private::create(FileError *error)
{
    int &fd = native->fd;
    const QString folder = folderOf(target);
    const QString name = QFileInfo(target).fileName();
    const QByteArray nativeFolder = QFile::encodeName(folder);
    // pathconf() gives -1 for no fixed limit as well as for failure; the compile-time constants
    // then serve.
    long nameMax = ::pathconf(nativeFolder.constData(), _PC_NAME_MAX);
    long pathMax = ::pathconf(nativeFolder.constData(), _PC_PATH_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    if (pathMax <= 0)
        pathMax = PATH_MAX;
    const qsizetype prefixBytes = target.contains(u'/') ? nativeFolder.size() + 1 : 0;
    // Bytes left for the temporary name, with one kept for the closing null. With limits of 255
    // and 4096, a folder of 4000 bytes leaves min(255, 4096 - 1 - 4001) = 94.
    const qsizetype room = std::min<qsizetype>(nameMax, pathMax - 1 - prefixBytes);

    int code = EEXIST;
    // Only a name already taken, or a file that could not be held, leads to another attempt; other
    // errors end the loop.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const QString tempName = temporaryName(name, room, &System::nativeNameLength);
        tempPath = prefixBytes > 0 ? (folder == u'/' ? folder : folder + u'/') + tempName : tempName;
        // The new file starts with no more access than the one it replaces. Set-ID and sticky bits
        // wait for the fchmod() below, after the owner is settled.
        const mode_t newMode = targetExists ? mode_t(native->mode & 0777) : 0666;
        if ((code = injectedFailure(OutputCall::Create, tempPath)) != 0)
            break;
        do
            fd = ::open(QFile::encodeName(tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                newMode);
        while (fd < 0 && errno == EINTR);
        code = fd < 0 ? errno : 0;
        if (fd < 0 && code != EEXIST)
            break;
        if (fd >= 0 && !System::holdTemporary(fd, tempPath))
            closeQuietly(); // a merge cleaning up removes it: another name
    }
    if (fd < 0) {
        setErrnoError(error, code, Operation::Create, tempPath);
        // No file was made, so no name is left behind that could be taken for one of ours.
        tempPath.clear();
        return false;
    }
    if (targetExists) {
        // The replaced file's owner and permissions carry over where we may
        // set them (the owner only for root); the umask does not apply.
        const bool owned
            = ::fchown(fd, native->owner, native->group) == 0 || ::fchown(fd, uid_t(-1), native->group) == 0;
        // Failing to set either is accepted. The mode must come after the owner, because changing
        // the owner can clear the set-ID bits.
        Q_UNUSED(owned);
        ::fchmod(fd, native->mode);
    }
    return true;
}

int OutputFile::handle() const
{
    return d->native->fd;
}

// The kernel may take only part: if 60 of 100 bytes go out, the next round writes the other 40
// from data + 60. A size of 0 succeeds without a call.
bool OutputFile::write(const char *data, qint64 size, FileError *error)
{
    while (size > 0) {
        ssize_t n = -1;
        if (const int injected = injectedFailure(OutputCall::Write, d->tempPath))
            errno = injected;
        else
            n = ::write(d->native->fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setErrnoError(error, errno, Operation::Write, d->tempPath);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Starts writeback of the range without waiting for it to finish; it is only a head start, so its
// result is not looked at.
void OutputFile::writeBehind(qint64 offset, qint64 size)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(d->native->fd, offset, size, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(offset);
    Q_UNUSED(size);
#endif
}

// Waits until the range's pages are written out. This covers neither the file's metadata nor the
// disk's own cache, so finishSync() is still needed.
void OutputFile::syncRange(qint64 offset, qint64 size)
{
    if (testHooks().beforeSync)
        testHooks().beforeSync();
#ifdef Q_OS_LINUX
    injectedFailure(OutputCall::SyncRange, d->tempPath);
    // Errors show in finishSync(): fdatasync reports what writeback met.
    ::sync_file_range(
        d->native->fd, offset, size, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
#else
    Q_UNUSED(offset);
    Q_UNUSED(size);
#endif
}

bool OutputFile::finishSync(FileError *error)
{
    int code = injectedFailure(OutputCall::SyncData, d->tempPath);
    if (code == 0)
        code = syncDescriptor(d->native->fd, true);
    if (code != 0) {
        setErrnoError(error, code, Operation::Sync, d->tempPath);
        return false;
    }
    return true;
}

// Tells only whether the system has such a call and in is open. Whether two given files can use it
// shows when copyInKernel() returns Unavailable.
bool kernelCopyPossible(int in)
{
#ifdef Q_OS_LINUX
    return in >= 0;
#else
    Q_UNUSED(in);
    return false;
#endif
}

KernelCopy copyInKernel(int in, int out, qint64 maxSize, qint64 *copied)
{
    return (testHooks().copy ? testHooks().copy : &realCopyInKernel)(in, out, maxSize, copied);
}

} // namespace FileIo
