// The merge's file calls through QFile, for platforms without POSIX (Windows):
// no kernel copy, and errors carry the system's text (taken by Qt where the
// call failed) instead of an errno. Windows' own calls fill the gaps: the
// kind of an opened file, a rename that replaces, a flush to the disk.
#include "FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#  define WIN32_LEAN_AND_MEAN
#  include <io.h>
#  include <windows.h>
#else
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace FileIo {

namespace {

#ifdef Q_OS_WIN
void setWindowsError(Error *error, DWORD code, const QString &path = QString());
#endif

void setError(Error *error, const QFileDevice &file)
{
    *error = {};
#ifdef Q_OS_WIN
    // Qt's Windows file engine leaves the failed call's GetLastError().
    setWindowsError(error, GetLastError(), file.fileName());
#else
    // Qt's file engine leaves the failed call's errno (this build is tried
    // on Linux).
    error->code = errno;
#endif
    error->text = file.errorString();
}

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

// GetLastError() in errno terms, so that Windows gives the same reasons as POSIX.
int errnoFor(DWORD code, const QString &path)
{
    if ((code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME)
        && !path.isEmpty() && partTooLong(path))
        return ENAMETOOLONG;
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return !path.isEmpty() && partIsAFile(path) ? ENOTDIR : ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
        // What opening a folder as a file gives.
        return !path.isEmpty() && QFileInfo(path).isDir() ? EISDIR : EACCES;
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
}

void setWindowsError(Error *error, DWORD code, const QString &path)
{
    *error = {};
    error->code = errnoFor(code, path);
    error->text = qt_error_string(int(code));
}

// Names such as NUL or COM1 open a device, whatever folder they are in.
FileKind KindOfHandle(const QFile &file)
{
    switch (GetFileType(HANDLE(_get_osfhandle(file.handle())))) {
    case FILE_TYPE_DISK:
        return FileKind::Regular;
    case FILE_TYPE_CHAR:
        return FileKind::Device;
    case FILE_TYPE_PIPE:
        return FileKind::Fifo;
    default:
        return FileKind::Other;
    }
}
#endif

TestHooks s_hooks;

} // namespace

bool NameIsUsable(const QString &path)
{
#ifdef Q_OS_WIN
    return !path.isEmpty(); // names are UTF-16 on both sides
#else
    return !path.isEmpty() && !path.contains(QChar::ReplacementCharacter);
#endif
}

FileKind KindOf(const QString &path, qint64 *size, Error *error)
{
    if (RefuseUnusableName(path, error))
        return FileKind::Missing;
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = {};
        error->code = info.isSymbolicLink() ? ELOOP : ENOENT;
        return FileKind::Missing;
    }
    FileKind kind = info.isDir() ? FileKind::Folder : info.isFile() ? FileKind::Regular : FileKind::Other;
#ifndef Q_OS_WIN
    struct stat st;
    if (kind == FileKind::Other && ::stat(QFile::encodeName(path).constData(), &st) == 0)
        kind = S_ISFIFO(st.st_mode) ? FileKind::Fifo : S_ISSOCK(st.st_mode) ? FileKind::Socket : FileKind::Device;
#endif
    if (kind == FileKind::Regular)
        *size = info.size();
    else
        SetKindError(error, kind);
    return kind;
}

Input::Input() = default;
Input::~Input() = default;

bool Input::open(const QString &path, Error *error)
{
    qint64 size = 0;
    if (KindOf(path, &size, error) != FileKind::Regular)
        return false;
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setError(error, *m_file);
        return false;
    }
    m_size = m_file->size();
#ifdef Q_OS_WIN
    if (const FileKind kind = KindOfHandle(*m_file); kind != FileKind::Regular) {
        SetKindError(error, kind);
        return false;
    }
#endif
    return true;
}

qint64 Input::read(char *data, qint64 maxSize, Error *error)
{
    const qint64 n = m_file->read(data, maxSize);
    if (n < 0)
        setError(error, *m_file);
    return n;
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
    m_target = path;
    const QFileInfo link(path);
    // A loop may not say it is a link, but it has a target.
    if (link.isSymbolicLink() || !link.symLinkTarget().isEmpty()) {
        // The link stays; its target is what gets replaced. A dangling link
        // or a loop (whose target is a link again) is refused.
        if (!link.exists()) {
            *error = {};
            error->code = QFileInfo(link.symLinkTarget()).isSymbolicLink() ? ELOOP : ENOENT;
            return false;
        }
        m_target = link.canonicalFilePath();
    }
    const QFileInfo info(m_target);
    if (!info.exists())
        return true;
    if (!info.isFile()) {
        qint64 size = 0;
        KindOf(m_target, &size, error);
        return false;
    }
    m_targetExists = true;
    m_mode = unsigned(info.permissions().toInt());
    return true;
}

qint64 Output::freeSpace() const
{
    const QStorageInfo volume(FolderOf(m_target));
    return volume.isValid() && !volume.isReadOnly() ? volume.bytesAvailable() : -1;
}

bool Output::create(Error *error)
{
    const QFileInfo target(m_target);
    const QString folder = FolderOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Windows counts a name's length in UTF-16 units, 255 at most; Linux
        // (where this build is tried) in bytes.
        m_tempPath = folder + u'/' + TemporaryName(target.fileName(), 255, [](const QString &s) -> qsizetype {
#ifdef Q_OS_WIN
            return s.size();
#else
            return QFile::encodeName(s).size();
#endif
        });
        m_file = std::make_unique<QFile>(m_tempPath);
        if (m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (!QFile::exists(m_tempPath)) {
            setError(error, *m_file);
            m_file.reset();
            m_tempPath.clear();
            return false;
        }
        m_file.reset();
    }
    if (!m_file) {
        *error = {};
        error->code = EEXIST;
        m_tempPath.clear();
        return false;
    }
#ifdef Q_OS_WIN
    // A leading dot hides nothing on Windows.
    SetFileAttributesW(reinterpret_cast<const wchar_t *>(m_tempPath.utf16()), FILE_ATTRIBUTE_HIDDEN);
#endif
    if (m_targetExists)
        m_file->setPermissions(QFileDevice::Permissions(int(m_mode)));
    return true;
}

bool Output::write(const char *data, qint64 size, Error *error)
{
    while (size > 0) {
        const qint64 n = m_file->write(data, size);
        if (n <= 0) {
            setError(error, *m_file);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void Output::writeBehind(qint64, qint64) { }

void Output::syncRange(qint64, qint64)
{
    if (s_hooks.beforeSync)
        s_hooks.beforeSync(); // finishSync() does it all at once
}

bool Output::finishSync(Error *error)
{
#ifdef Q_OS_WIN
    if (!FlushFileBuffers(HANDLE(_get_osfhandle(m_file->handle())))) {
        setWindowsError(error, GetLastError());
        return false;
    }
#else
    if (::fsync(m_file->handle()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        SetSystemError(error, errno);
        return false;
    }
#endif
    return true;
}

bool Output::commit(Error *error)
{
    m_file->close();
#ifdef Q_OS_WIN
    const auto *temp = reinterpret_cast<const wchar_t *>(m_tempPath.utf16());
    SetFileAttributesW(temp, FILE_ATTRIBUTE_NORMAL); // or the result stays hidden
    if (!MoveFileExW(temp, reinterpret_cast<const wchar_t *>(m_target.utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        setWindowsError(error, GetLastError());
        return false;
    }
#else
    if (std::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_target).constData()) != 0) {
        SetSystemError(error, errno);
        return false;
    }
#endif
    m_committed = true;
    return true;
}

void Output::discard()
{
    if (m_file)
        m_file->close();
    if (!m_committed && !m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
}

bool KernelCopyPossible(int)
{
    return false;
}

KernelCopy CopyInKernel(int, int, qint64, qint64 *)
{
    return KernelCopy::Unavailable;
}

void SetTestHooks(const TestHooks &hooks)
{
    s_hooks = hooks; // the copy hook is never called here: there is no kernel copy
}

} // namespace FileIo
