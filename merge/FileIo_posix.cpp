#include "merge/FileIo.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileIo {

static void setError(Error *error, int code)
{
    error->code = code;
    error->text = qt_error_string(code);
}

Input::Input() = default;

Input::~Input()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Input::open(const QString &path, Error *error)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a pipe without a writer cannot hang the merge in
    // open(); regular files ignore the flag.
    do
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        setError(error, errno);
        return false;
    }
    return true;
}

qint64 Input::read(char *data, qint64 maxSize, Error *error)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size_t(maxSize));
        if (n >= 0)
            return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return WouldBlock;
        if (errno != EINTR) {
            setError(error, errno);
            return -1;
        }
    }
}

void Input::waitForData(int ms)
{
    pollfd p = { m_fd, POLLIN, 0 };
    ::poll(&p, 1, ms);
}

int OutputHandle(QFileDevice &file)
{
    return file.handle();
}

bool WriteAll(int fd, const char *data, qint64 size, Error *error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setError(error, errno);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool KernelCopyPossible(int in)
{
#ifdef Q_OS_LINUX
    // Only between regular files: some special files report a premature end.
    struct stat st;
    return in >= 0 && ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
#else
    Q_UNUSED(in);
    return false;
#endif
}

KernelCopy CopyInKernel(int in, int out, qint64 maxSize, qint64 *copied)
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

bool SyncData(int fd, Error *error)
{
    int r;
    do
#ifdef Q_OS_LINUX
        r = ::fdatasync(fd);
#else
        r = ::fsync(fd);
#endif
    while (r < 0 && errno == EINTR);
    // Some file systems cannot sync; that is no reason to fail the merge.
    if (r < 0 && errno != EINVAL && errno != ENOTSUP) {
        setError(error, errno);
        return false;
    }
    return true;
}

int LastError(const QString &)
{
    return errno;
}

qint64 SizeForProgress(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return st.st_size;
}

} // namespace FileIo
