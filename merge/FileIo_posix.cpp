#include "FileIo.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace FileIo {

namespace {

FileKind KindOfMode(mode_t mode)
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

KernelCopy RealCopyInKernel(int in, int out, qint64 maxSize, qint64 *copied)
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

TestHooks s_hooks;

} // namespace

bool NameIsUsable(const QString &path)
{
    return !path.isEmpty() && !path.contains(QChar::ReplacementCharacter);
}

FileKind KindOf(const QString &path, qint64 *size, Error *error)
{
    if (RefuseUnusableName(path, error))
        return FileKind::Missing;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        SetSystemError(error, errno);
        return FileKind::Missing;
    }
    const FileKind kind = KindOfMode(st.st_mode);
    if (kind == FileKind::Regular)
        *size = st.st_size;
    else
        SetKindError(error, kind);
    return kind;
}

Input::Input() = default;

Input::~Input()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Input::open(const QString &path, Error *error)
{
    if (RefuseUnusableName(path, error))
        return false;
    // The merge looked at every input before it began (opening a device can
    // have effects of its own); what counts is the descriptor, below.
    // Non-blocking, so that a pipe put in the file's place since cannot hang
    // the merge in open(); regular files ignore the flag.
    do
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        SetSystemError(error, errno);
        return false;
    }
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        SetSystemError(error, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        SetKindError(error, KindOfMode(st.st_mode));
        return false;
    }
    m_size = st.st_size;
    return true;
}

qint64 Input::read(char *data, qint64 maxSize, Error *error)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size_t(maxSize));
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            SetSystemError(error, errno);
            return -1;
        }
    }
}

Output::Output() = default;

Output::~Output()
{
    discard();
}

bool Output::resolve(const QString &path, Error *error)
{
    if (RefuseUnusableName(path, error))
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT) {
            SetSystemError(error, errno);
            return false;
        }
        m_target = path; // a new file; a missing folder shows when it is created
        return true;
    }
    m_target = path;
    if (S_ISLNK(st.st_mode)) {
        // The link stays; its target is what gets replaced. A loop or a
        // dangling link fails here, before anything is written.
        char *real = ::realpath(name.constData(), nullptr);
        if (!real) {
            SetSystemError(error, errno);
            return false;
        }
        m_target = QFile::decodeName(real);
        std::free(real);
        if (::stat(QFile::encodeName(m_target).constData(), &st) != 0) {
            SetSystemError(error, errno);
            return false;
        }
    }
    const FileKind kind = KindOfMode(st.st_mode);
    if (kind != FileKind::Regular) {
        SetKindError(error, kind);
        return false;
    }
    m_targetExists = true;
    m_mode = st.st_mode & 07777;
    m_owner = st.st_uid;
    m_group = st.st_gid;
    return true;
}

qint64 Output::freeSpace() const
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(FolderOf(m_target)).constData(), &fs) != 0 || (fs.f_flag & ST_RDONLY))
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

bool Output::create(Error *error)
{
    const QString folder = FolderOf(m_target);
    const QString name = QFileInfo(m_target).fileName();
    const QByteArray nativeFolder = QFile::encodeName(folder);
    long nameMax = ::pathconf(nativeFolder.constData(), _PC_NAME_MAX);
    long pathMax = ::pathconf(nativeFolder.constData(), _PC_PATH_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    if (pathMax <= 0)
        pathMax = PATH_MAX;
    const qsizetype prefixBytes = m_target.contains(u'/') ? nativeFolder.size() + 1 : 0;
    const qsizetype room = std::min<qsizetype>(nameMax, pathMax - 1 - prefixBytes);
    const auto nativeLength = [](const QString &s) -> qsizetype { return QFile::encodeName(s).size(); };

    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString tempName = TemporaryName(name, room, nativeLength);
        m_tempPath = prefixBytes > 0 ? (folder == u'/' ? folder : folder + u'/') + tempName : tempName;
        const mode_t mode = m_targetExists ? mode_t(m_mode & 0777) : 0666;
        do
            m_fd = ::open(QFile::encodeName(m_tempPath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST) {
            SetSystemError(error, errno);
            m_tempPath.clear();
            return false;
        }
    }
    if (m_fd < 0) {
        SetSystemError(error, EEXIST);
        m_tempPath.clear();
        return false;
    }
    if (m_targetExists) {
        // The replaced file's owner and permissions carry over where we may
        // set them (the owner only for root); the umask does not apply.
        const bool owned = ::fchown(m_fd, m_owner, m_group) == 0 || ::fchown(m_fd, uid_t(-1), m_group) == 0;
        Q_UNUSED(owned);
        ::fchmod(m_fd, mode_t(m_mode));
    }
    return true;
}

bool Output::write(const char *data, qint64 size, Error *error)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetSystemError(error, errno);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void Output::writeBehind(qint64 offset, qint64 size)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(m_fd, offset, size, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(offset);
    Q_UNUSED(size);
#endif
}

void Output::syncRange(qint64 offset, qint64 size)
{
    if (s_hooks.beforeSync)
        s_hooks.beforeSync();
#ifdef Q_OS_LINUX
    // Errors show in finishSync(): fdatasync reports what writeback met.
    ::sync_file_range(m_fd, offset, size,
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
#else
    Q_UNUSED(offset);
    Q_UNUSED(size);
#endif
}

bool Output::finishSync(Error *error)
{
    int r;
    do
#ifdef Q_OS_LINUX
        r = ::fdatasync(m_fd);
#else
        r = ::fsync(m_fd);
#endif
    while (r < 0 && errno == EINTR);
    // Some file systems cannot sync; that is no reason to fail the merge.
    if (r < 0 && errno != EINVAL && errno != ENOTSUP) {
        SetSystemError(error, errno);
        return false;
    }
    return true;
}

bool Output::commit(Error *error)
{
    if (::close(m_fd) != 0 && errno != EINTR) {
        m_fd = -1;
        SetSystemError(error, errno);
        return false;
    }
    m_fd = -1;
    if (::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_target).constData()) != 0) {
        SetSystemError(error, errno);
        return false;
    }
    // The folder is not synced: the data was on the disk before it took the
    // name, so a crash leaves the old file or the new one, never part of one;
    // the new name itself comes with the file system's next commit (seconds),
    // and syncing the folder would cost a second journal commit per merge.
    m_committed = true;
    return true;
}

void Output::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_committed && !m_tempPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_tempPath).constData());
        m_tempPath.clear();
    }
}

bool KernelCopyPossible(int in)
{
#ifdef Q_OS_LINUX
    return in >= 0;
#else
    Q_UNUSED(in);
    return false;
#endif
}

KernelCopy CopyInKernel(int in, int out, qint64 maxSize, qint64 *copied)
{
    return (s_hooks.copy ? s_hooks.copy : &RealCopyInKernel)(in, out, maxSize, copied);
}

void SetTestHooks(const TestHooks &hooks)
{
    s_hooks = hooks;
}

} // namespace FileIo
