#pragma once

#include "FileError.h"

#include <QString>

#include <memory>

// The program's file calls: the only code that knows how this platform
// tells what a path is, opens, reads, writes, copies, syncs and renames
// files. One back end is built, picked in CMake: posix/ talks to the kernel
// directly (per-file overhead decides the speed of merging or listing many
// small files, and Linux can copy between files without the data passing
// through us); generic/ does the same through QFile, with the few calls Qt
// has no word for from windows/ (or posix/, to try that code on Linux).
namespace FileIo {

// Whether a path can stand for its file: on POSIX, a name whose bytes are not
// valid in the locale's encoding reaches us with U+FFFD in their place, and
// that spelling may name another file or none.
bool nameIsUsable(const QString &path);

// What path names, following symbolic links, without opening it (opening a
// device can have effects of its own); sets *size for a regular file.
// Missing also when it cannot be told (error then says why).
FileKind kindOf(const QString &path, qint64 *size, FileError *error);

// A file opened for reading only; other programs may hold it open.
class InputFile
{
public:
    InputFile();
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Refuses anything but a regular file, checked on the opened file; a pipe
    // put in its place cannot hang the open. Where the open itself fails, the
    // error also says what the path names when that is no plain file (a
    // socket, a device one may not open).
    bool open(const QString &path, FileError *error);
    // Up to maxSize bytes from the current offset; 0 at the end, -1 on error.
    qint64 read(char *data, qint64 maxSize, FileError *error);
    // Up to maxSize bytes from offset, for a look at parts of the file; -1 on
    // error. Where read() continues afterwards is up to the back end: use one
    // or the other on a file.
    qint64 readAt(qint64 offset, char *data, qint64 maxSize);
    // The descriptor the kernel can copy from, or -1.
    int handle() const;
    // The file's size when it was opened.
    qint64 size() const;

    class Private;

private:
    std::unique_ptr<Private> d;
};

// The output: a temporary file beside the target that takes the target's
// name only when complete and on disk, so that a failure or a cancel leaves
// an existing file as it was. The temporary file is removed unless committed.
class OutputFile
{
public:
    OutputFile();
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Finds the file to replace (a symbolic link is followed and kept) and
    // refuses anything but a regular file or a name not yet taken.
    bool resolve(const QString &path, FileError *error);
    // Free bytes on the target's volume; -1 when unknown, and on a read-only
    // volume (which counts none free), so that creating the file says why.
    qint64 freeSpace() const;
    // Creates the temporary file: hidden, named after the target and never
    // longer than the target's name where that is near the limit, and held
    // so that another merge can tell it is in use (on POSIX an advisory lock,
    // on Windows a handle that does not share deletion). First removes the
    // temporary files that merges killed earlier left in the same folder:
    // only ours by name, and only where no running merge holds them.
    bool create(FileError *error);
    // The descriptor the kernel can copy into, or -1.
    int handle() const;
    bool write(const char *data, qint64 size, FileError *error);
    // Starts writing [offset, offset + size) to the disk without waiting.
    void writeBehind(qint64 offset, qint64 size);
    // Makes the bytes in [offset, offset + size) durable; called in pieces so
    // that a cancel is seen between them. Then finishSync() for the rest, which
    // also reports what the pieces met.
    void syncRange(qint64 offset, qint64 size);
    bool finishSync(FileError *error);
    // Renames the temporary file over the target and makes the new name
    // durable (on POSIX a sync of the folder, on Windows a rename written
    // through). Once the rename is done the target is the new file, even
    // where the folder's sync then fails (as a Sync error).
    bool commit(FileError *error);

    class Private;

private:
    std::unique_ptr<Private> d;
};

// Whether copyInKernel() can be tried from this input at all.
bool kernelCopyPossible(int in);

enum class KernelCopy { Copied, AtEnd, Unavailable };

// Copies up to maxSize bytes from in to out, each at its current offset,
// without the data passing through user space. Unavailable on any failure,
// with nothing copied: the caller's read/write loop takes over from the same
// offsets and either succeeds or names the side that fails. AtEnd only says
// that the kernel copied nothing: some file systems stop early, so the
// caller confirms the end by reading.
KernelCopy copyInKernel(int in, int out, qint64 maxSize, qint64 *copied);

// One call of the output's on its way to the disk, in the order they are
// made: what tests watch to see that nothing takes the target's name before
// it is durable, and where they make a call fail or end the process.
struct OutputCall
{
    enum Kind : quint8 {
        Create, // the temporary file
        Write, // one write into it
        SyncRange, // one piece of the flush (only where the system syncs in pieces)
        SyncData, // the last flush of the temporary file (fdatasync, FlushFileBuffers)
        Rename, // the temporary file over the target (rename, MoveFileExW)
        SyncFolder, // the target's folder, so that the new name is durable too
    };
    Kind kind;
    QString path; // the file or folder the call is about
    quint32 flags = 0; // the call's own flags, where it has any (MoveFileExW's)
};

// Tests imitate what they cannot make: a kernel copy that ends early (copy
// replaces the system call), a slow disk (beforeSync runs before each piece
// of the flush), a failing or interrupted disk (outputCall runs before each
// call of the output's; a code other than 0 fails the call with it instead:
// an errno value, or a Windows error code for the calls Windows makes).
// Null: the real thing.
struct TestHooks
{
    KernelCopy (*copy)(int in, int out, qint64 maxSize, qint64 *copied) = nullptr;
    void (*beforeSync)() = nullptr;
    int (*outputCall)(const OutputCall &call) = nullptr;
};
void setTestHooks(const TestHooks &hooks);

} // namespace FileIo
