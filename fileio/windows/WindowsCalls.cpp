// Windows' side of the system calls, for the generic back end: what Qt has
// no word for, and the error codes, made as precise as POSIX's where the
// disk can tell more than Windows says.
#include "BackendSupport.h"
#include "SystemCalls.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

using namespace Qt::StringLiterals;

namespace FileIo {

using Operation = FileError::Operation;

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

bool meansNotFound(DWORD code)
{
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_DRIVE
        || code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME;
}

// code as the failed call gave it, where path (when given) lets the disk say
// more: a name too long, a file in a folder's place, a folder.
void setWindowsError(FileError *error, DWORD code, Operation operation, const QString &path, bool refine)
{
    *error = {};
    error->path = path;
    error->operation = operation;
    error->codeKind = FileError::CodeKind::Windows;
    error->systemText = qt_error_string(int(code));
    if (refine && !path.isEmpty()) {
        if ((meansNotFound(code) || code == ERROR_INVALID_NAME) && partTooLong(path))
            code = ERROR_FILENAME_EXCED_RANGE;
        else if (meansNotFound(code) && partIsAFile(path))
            code = ERROR_DIRECTORY;
        else if (code == ERROR_ACCESS_DENIED && QFileInfo(path).isDir())
            error->kind = FileKind::Folder; // what opening a folder as a file gives
    }
    error->code = int(code);
}

HANDLE osHandle(int fd)
{
    return HANDLE(_get_osfhandle(fd));
}

} // namespace

bool nameIsUsable(const QString &path)
{
    return !path.isEmpty(); // names are UTF-16 on both sides
}

namespace System {

int openForReading(const QString &path, FileError *error)
{
    if (refuseUnusableName(path, error, Operation::Open))
        return -1;
    // Share everything: a file another program has open must still be read.
    const HANDLE h = CreateFileW(longPathForm(path).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        setWindowsError(error, GetLastError(), Operation::Open, path, true);
        if (const FileKind kind = kindOfPath(path); kind != FileKind::Missing && kind != FileKind::Regular)
            error->kind = kind;
        return -1;
    }
    const int fd = _open_osfhandle(intptr_t(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        setWindowsError(error, ERROR_TOO_MANY_OPEN_FILES, Operation::Open, path, false);
        CloseHandle(h);
    }
    return fd;
}

bool checkOpenFile(int fd, const QString &path, qint64 *size, FileError *error)
{
    // Names such as NUL or COM1 open a device, whatever folder they are in.
    switch (GetFileType(osHandle(fd))) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_CHAR:
        setKindError(error, FileKind::Device, Operation::Open, path);
        return false;
    case FILE_TYPE_PIPE:
        setKindError(error, FileKind::Fifo, Operation::Open, path);
        return false;
    default:
        setKindError(error, FileKind::Other, Operation::Open, path);
        return false;
    }
    LARGE_INTEGER bytes;
    if (!GetFileSizeEx(osHandle(fd), &bytes)) {
        setWindowsError(error, GetLastError(), Operation::Examine, path, false);
        return false;
    }
    *size = bytes.QuadPart;
    return true;
}

FileKind kindOfPath(const QString &path)
{
    if (QFileInfo(path).isDir())
        return FileKind::Folder;
    // No access asked: enough to learn what the name stands for ("NUL", "COM1", a pipe).
    const HANDLE h = CreateFileW(longPathForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FileKind::Missing;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    switch (type) {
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

void setError(FileError *error, const QFileDevice &file, FileError::Operation operation)
{
    // Qt's Windows file engine leaves the failed call's GetLastError().
    const DWORD code = GetLastError();
    setWindowsError(error, code, operation, file.fileName(), true);
    error->systemText = file.errorString();
}

qsizetype nativeNameLength(const QString &name)
{
    return name.size();
}

void hideFile(const QString &path)
{
    // A leading dot hides nothing here.
    SetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16()), FILE_ATTRIBUTE_HIDDEN);
}

bool flushToDisk(int fd, FileError *error)
{
    if (FlushFileBuffers(osHandle(fd)))
        return true;
    setWindowsError(error, GetLastError(), Operation::Sync, QString(), false);
    return false;
}

bool replaceFile(const QString &from, const QString &to, FileError *error)
{
    const auto *temp = reinterpret_cast<const wchar_t *>(from.utf16());
    SetFileAttributesW(temp, FILE_ATTRIBUTE_NORMAL); // or the result stays hidden
    if (MoveFileExW(
            temp, reinterpret_cast<const wchar_t *>(to.utf16()), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    setWindowsError(error, GetLastError(), Operation::Rename, to, false);
    return false;
}

void closeFile(int fd)
{
    _close(fd);
}

} // namespace System

} // namespace FileIo
