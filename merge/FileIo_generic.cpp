// The merge's file calls through QFile, for platforms without POSIX (Windows):
// no kernel copy, and errors carry the system's text instead of an errno.
#include "merge/FileIo.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

namespace FileIo {

static void setError(Error *error, const QFileDevice &file)
{
    error->code = 0;
    error->text = file.errorString();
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
        if (!m_file->exists())
            error->code = ENOENT;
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
