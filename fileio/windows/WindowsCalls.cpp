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

// Where a native path's root ends: C:\ or C: (a drive), \ (the current
// drive's), \\server\share\, \\?\C:\, \\?\UNC\server\share\, \\.\name\ (a device
// or a volume); 0 for a relative path. A walk up a path stops there: to Qt, a
// root that does not exist is its own parent.
qsizetype rootLength(const QString &p)
{
    // Past `parts` more names from `from`, each with its backslash where it has one.
    const auto past = [&p](qsizetype from, int parts) {
        for (; parts > 0 && from < p.size(); --parts) {
            const qsizetype separator = p.indexOf(u'\\', from);
            from = separator < 0 ? p.size() : separator + 1;
        }
        return from;
    };
    if (p.startsWith(u"\\\\?\\UNC\\"_s, Qt::CaseInsensitive))
        return past(8, 2);
    if (p.startsWith(u"\\\\?\\"_s) || p.startsWith(u"\\\\.\\"_s))
        return past(4, 1);
    if (p.startsWith(u"\\\\"_s))
        return past(2, 2);
    if (p.size() >= 2 && p.at(1) == u':')
        return p.size() > 2 && p.at(2) == u'\\' ? 3 : 2;
    return p.startsWith(u'\\') ? 1 : 0;
}

// The path made absolute as Windows does it: "Q:out.txt" is in drive Q's
// current folder, \out.txt on the current drive.
QString fullPath(const QString &path)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD size = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD n = size > 0 ? GetFullPathNameW(native.c_str(), size, full.data(), nullptr) : 0;
    if (n == 0 || n >= size)
        return QDir::toNativeSeparators(path);
    full.resize(n);
    return QString::fromStdWString(full);
}

bool meansNotFound(DWORD code)
{
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_DRIVE
        || code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME;
}

// The drive (Q:) or share (\\server\share) path is on, where that does not
// exist. Devices and volumes (\\.\COM1, \\?\Volume{…}) are not judged here.
QString missingRootOf(const QString &path)
{
    const QString full = fullPath(path);
    QString root = full.left(rootLength(full));
    QString drive = root;
    if (drive.startsWith(u"\\\\?\\"_s) || drive.startsWith(u"\\\\.\\"_s))
        drive = drive.mid(4);
    if (drive.size() >= 2 && drive.size() <= 3 && drive.at(1) == u':' && (drive.size() == 2 || drive.at(2) == u'\\')) {
        // The system's list of drives: no disk is asked, so an empty card reader counts as there.
        const int letter = drive.at(0).toUpper().unicode() - u'A';
        if (letter >= 0 && letter < 26 && !(GetLogicalDrives() & (1u << letter)))
            return drive.left(2).toUpper();
        return QString();
    }
    if (root.startsWith(u"\\\\?\\UNC\\"_s, Qt::CaseInsensitive))
        root = u"\\\\"_s + root.mid(8);
    else if (root.startsWith(u"\\\\?\\"_s) || root.startsWith(u"\\\\.\\"_s) || !root.startsWith(u"\\\\"_s))
        return QString();
    if (root.endsWith(u'\\'))
        root.chop(1);
    if (GetFileAttributesW(QString(root + u'\\').toStdWString().c_str()) != INVALID_FILE_ATTRIBUTES)
        return QString();
    // Wine answers a share it cannot find with ERROR_BAD_DEV_TYPE.
    const DWORD code = GetLastError();
    return meansNotFound(code) || code == ERROR_NETWORK_UNREACHABLE || code == ERROR_BAD_DEV_TYPE ? root : QString();
}

// Windows says "path not found" where POSIX tells a missing folder from a
// file standing where a folder should be. Each step is shorter and none goes
// into the root, so the walk ends wherever the path is.
bool partIsAFile(const QString &path)
{
    QString part = fullPath(path);
    const qsizetype root = rootLength(part);
    for (qsizetype cut = part.lastIndexOf(u'\\'); cut >= root && cut > 0; cut = part.lastIndexOf(u'\\')) {
        part.truncate(cut);
        const DWORD attributes = GetFileAttributesW(longPathForm(part).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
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
        else if (meansNotFound(code) && !(error->missingRoot = missingRootOf(path)).isEmpty())
            code = ERROR_PATH_NOT_FOUND;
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
    // Read front to back, which the cache takes as a hint to read further ahead.
    const HANDLE h
        = CreateFileW(longPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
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
    DWORD code = DWORD(injectedFailure(OutputCall::SyncData, QString()));
    if (code == 0 && !FlushFileBuffers(osHandle(fd)))
        code = GetLastError();
    if (code == 0)
        return true;
    setWindowsError(error, code, Operation::Sync, QString(), false);
    return false;
}

bool replaceFile(const QString &from, const QString &to, FileError *error)
{
    const auto *temp = reinterpret_cast<const wchar_t *>(from.utf16());
    SetFileAttributesW(temp, FILE_ATTRIBUTE_NORMAL); // or the result stays hidden
    // Written through: the call returns once the new name is on the disk, as
    // a folder's sync after the rename does on POSIX.
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    DWORD code = DWORD(injectedFailure(OutputCall::Rename, to, flags));
    if (code == 0 && MoveFileExW(temp, reinterpret_cast<const wchar_t *>(to.utf16()), flags))
        return true;
    if (code == 0)
        code = GetLastError();
    // Windows says only "access denied" where the target was made read-only
    // or opened by another program since the merge began.
    if (code != ERROR_ACCESS_DENIED || checkReplaceable(to, error)) {
        setWindowsError(error, code, Operation::Rename, to, false);
        return false;
    }
    error->operation = Operation::Rename;
    return false;
}

bool syncFolder(const QString &, FileError *)
{
    return true; // the rename was written through
}

bool holdTemporary(int, const QString &)
{
    // QFile opens it sharing reading and writing but not deletion, so while
    // it is open no one can open it to delete it; a killed process's handles
    // close with it.
    return true;
}

void removeIfStale(const QString &path)
{
    // Opening for deletion fails while a running merge has the file open;
    // the file goes when this handle closes. A link is not followed.
    const HANDLE h = CreateFileW(longPathForm(path).c_str(), DELETE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
}

bool checkReplaceable(const QString &path, FileError *error)
{
    const std::wstring native = longPathForm(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        *error = {};
        error->path = path;
        error->operation = Operation::Resolve;
        error->readOnly = true;
        return false;
    }
    // The rename takes the right to delete the file, which a program holding
    // it open without sharing that (an editor, a spreadsheet) keeps from us:
    // asked now, rather than after the whole merge.
    const HANDLE h = CreateFileW(native.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return true;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_SHARING_VIOLATION && code != ERROR_LOCK_VIOLATION && code != ERROR_ACCESS_DENIED)
        return true; // anything else shows where it matters, with its own words
    setWindowsError(error, code, Operation::Resolve, path, false);
    return false;
}

QString missingRoot(const QString &path)
{
    return missingRootOf(path);
}

void closeFile(int fd)
{
    _close(fd);
}

} // namespace System

} // namespace FileIo
