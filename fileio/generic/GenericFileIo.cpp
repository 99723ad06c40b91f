// The generic back end: files through QFile, as on Windows, with no kernel
// copy. What Qt has no word for (the kind of an opened file, a rename that
// replaces, a flush to the disk, the error's code) comes from SystemCalls:
// windows/, or posix/ where this is built on Linux to try it.
#include "BackendSupport.h"
#include "SystemCalls.h"
#include "OutputFilePrivate.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace FileIo {

using Operation = FileError::Operation;

namespace {

// An error no system call reported, in errno terms.
void setPlainError(FileError *error, int code, Operation operation, const QString &path)
{
    *error = {};
    error->path = path;
    error->operation = operation;
    error->code = code;
    error->codeKind = FileError::CodeKind::Errno;
}

} // namespace

FileKind kindOf(const QString &path, qint64 *size, FileError *error)
{
    if (refuseUnusableName(path, error, Operation::Examine))
        return FileKind::Missing;
    const QFileInfo info(path);
    if (!info.exists()) {
        setPlainError(error, info.isSymbolicLink() ? ELOOP : ENOENT, Operation::Examine, path);
        error->missingRoot = System::missingRoot(path);
        return FileKind::Missing;
    }
    FileKind kind = FileKind::Regular;
    if (info.isDir()) {
        kind = FileKind::Folder;
    } else if (!info.isFile()) {
        kind = System::kindOfPath(path);
        if (kind == FileKind::Missing || kind == FileKind::Regular || kind == FileKind::Folder)
            kind = FileKind::Other;
    }
    if (kind == FileKind::Regular)
        *size = info.size();
    else
        setKindError(error, kind, Operation::Examine, path);
    return kind;
}

class InputFile::Private
{
public:
    QFile file;
    qint64 size = 0;
};

InputFile::InputFile()
    : d(std::make_unique<Private>())
{ }

InputFile::~InputFile() = default;

bool InputFile::open(const QString &path, FileError *error)
{
    const int fd = System::openForReading(path, error);
    if (fd < 0)
        return false;
    d->file.setFileName(path);
    if (!d->file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        System::setError(error, d->file, Operation::Open);
        System::closeFile(fd);
        return false;
    }
    return System::checkOpenFile(fd, path, &d->size, error);
}

qint64 InputFile::read(char *data, qint64 maxSize, FileError *error)
{
    const qint64 n = d->file.read(data, maxSize);
    if (n < 0)
        System::setError(error, d->file, Operation::Read);
    return n;
}

qint64 InputFile::readAt(qint64 offset, char *data, qint64 maxSize)
{
    return d->file.seek(offset) ? d->file.read(data, maxSize) : -1;
}

int InputFile::handle() const
{
    return -1; // nothing for the kernel to copy from
}

qint64 InputFile::size() const
{
    return d->size;
}

struct OutputFile::Private::Native
{
    std::unique_ptr<QFile> file;
    QFileDevice::Permissions permissions; // the replaced file's, for the new one
};

OutputFile::Private::Private()
    : native(std::make_unique<Native>())
{ }

OutputFile::Private::~Private()
{
    closeQuietly();
}

void OutputFile::Private::closeQuietly()
{
    if (native->file)
        native->file->close();
}

bool OutputFile::Private::close(FileError *)
{
    native->file->close();
    return true;
}

bool OutputFile::Private::resolve(const QString &path, FileError *error)
{
    // Said at once: nothing below has to find out the long way.
    if (const QString root = System::missingRoot(path); !root.isEmpty()) {
        setPlainError(error, ENOENT, Operation::Resolve, path);
        error->missingRoot = root;
        return false;
    }
    target = path;
    const QFileInfo link(path);
    // A loop may not say it is a link, but it has a target.
    if (link.isSymbolicLink() || !link.symLinkTarget().isEmpty()) {
        // The link stays; its target is what gets replaced. A dangling link
        // or a loop (whose target is a link again) is refused.
        if (!link.exists()) {
            setPlainError(
                error, QFileInfo(link.symLinkTarget()).isSymbolicLink() ? ELOOP : ENOENT, Operation::Resolve, path);
            return false;
        }
        target = link.canonicalFilePath();
    }
    const QFileInfo info(target);
    if (!info.exists())
        return true;
    if (!info.isFile()) {
        qint64 size = 0;
        kindOf(target, &size, error);
        error->operation = Operation::Resolve;
        return false;
    }
    if (!System::checkReplaceable(target, error))
        return false;
    targetExists = true;
    native->permissions = info.permissions();
    return true;
}

qint64 OutputFile::freeSpace() const
{
    const QStorageInfo volume(folderOf(d->target));
    return volume.isValid() && !volume.isReadOnly() ? volume.bytesAvailable() : -1;
}

bool OutputFile::Private::create(FileError *error)
{
    std::unique_ptr<QFile> &file = native->file;
    const QString name = QFileInfo(target).fileName();
    const QString folder = folderOf(target);
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        // At most 255 as the file system counts: UTF-16 units on Windows,
        // bytes on Linux (where this back end is tried).
        tempPath = folder + u'/' + temporaryName(name, 255, &System::nativeNameLength);
        if (const int code = injectedFailure(OutputCall::Create, tempPath)) {
            setPlainError(error, code, Operation::Create, tempPath);
            tempPath.clear();
            return false;
        }
        file = std::make_unique<QFile>(tempPath);
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (!System::holdTemporary(file->handle(), tempPath))
                file.reset(); // a merge cleaning up removes it: another name
            continue;
        }
        // Taken before the look below, which leaves a code of its own.
        System::setError(error, *file, Operation::Create);
        file.reset();
        if (!QFile::exists(tempPath)) {
            tempPath.clear();
            return false;
        }
    }
    if (!file) {
        setPlainError(error, EEXIST, Operation::Create, tempPath);
        tempPath.clear();
        return false;
    }
    System::hideFile(tempPath);
    if (targetExists)
        file->setPermissions(native->permissions);
    return true;
}

int OutputFile::handle() const
{
    return -1; // nothing for the kernel to copy into
}

bool OutputFile::write(const char *data, qint64 size, FileError *error)
{
    while (size > 0) {
        if (const int code = injectedFailure(OutputCall::Write, d->tempPath)) {
            setPlainError(error, code, Operation::Write, d->tempPath);
            return false;
        }
        const qint64 n = d->native->file->write(data, size);
        if (n <= 0) {
            System::setError(error, *d->native->file, Operation::Write);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void OutputFile::writeBehind(qint64, qint64)
{ }

void OutputFile::syncRange(qint64, qint64)
{
    if (testHooks().beforeSync)
        testHooks().beforeSync(); // finishSync() does it all at once
}

bool OutputFile::finishSync(FileError *error)
{
    if (System::flushToDisk(d->native->file->handle(), error))
        return true;
    error->path = d->tempPath;
    return false;
}

bool kernelCopyPossible(int)
{
    return false;
}

KernelCopy copyInKernel(int, int, qint64, qint64 *)
{
    return KernelCopy::Unavailable; // the copy hook is never called: there is no kernel copy
}

} // namespace FileIo
