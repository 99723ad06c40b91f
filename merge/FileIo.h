#pragma once

#include <QString>

#include <memory>

class QFile;

// The merge's file calls: the only code that knows how this platform opens,
// reads, writes, copies, syncs and renames files. FileIo_posix.cpp talks to
// the kernel directly (per-file overhead decides the speed of merging many
// small files, and Linux can copy between files without the data passing
// through us); FileIo_generic.cpp does the same through QFile and, on
// Windows, the few calls Qt has no word for.
namespace FileIo {

// What a path names, for the inputs and the output; only Regular is merged.
enum class FileKind { Missing, Regular, Folder, Device, Fifo, Socket, Other };

struct Error
{
    int code = 0; // an errno value when known, else 0
    QString text; // the system's own wording, as a fallback
    // Set when the file exists but is no plain file (code is then 0), or its
    // name could not be read back from the disk.
    FileKind kind = FileKind::Regular;
    bool unusableName = false;
};

// Whether a path can stand for its file: on POSIX, a name whose bytes are not
// valid in the locale's encoding reaches us with U+FFFD in their place, and
// that spelling may name another file or none.
bool NameIsUsable(const QString &path);

// What path names, following symbolic links; sets *size for a regular file.
// Missing also when it cannot be told (error then says why).
FileKind KindOf(const QString &path, qint64 *size, Error *error);

// An input file, opened for reading only.
class Input
{
public:
    Input();
    ~Input();
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    // Refuses anything but a regular file, checked on the opened descriptor
    // (the merge looks at every path with KindOf() before it opens any).
    bool open(const QString &path, Error *error);
    // Up to maxSize bytes; 0 at the end, -1 on error.
    qint64 read(char *data, qint64 maxSize, Error *error);
    // The descriptor the kernel can copy from, or -1.
    int handle() const { return m_fd; }
    // The file's size when it was opened.
    qint64 size() const { return m_size; }

private:
    int m_fd = -1;
    qint64 m_size = 0;
    std::unique_ptr<QFile> m_file;
};

// The output: a temporary file beside the target that takes the target's
// name only when complete and on disk, so that a failure or a cancel leaves
// an existing file as it was. The temporary file is removed unless committed.
class Output
{
public:
    Output();
    ~Output();
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    // Finds the file to replace (a symbolic link is followed and kept) and
    // refuses anything but a regular file or a name not yet taken.
    bool resolve(const QString &path, Error *error);
    // Free bytes on the target's volume; -1 when unknown, and on a read-only
    // volume (which counts none free), so that creating the file says why.
    qint64 freeSpace() const;
    // Creates the temporary file: hidden, named after the target and never
    // longer than the target's name where that is near the limit.
    bool create(Error *error);
    // The descriptor the kernel can copy into, or -1.
    int handle() const { return m_fd; }
    bool write(const char *data, qint64 size, Error *error);
    // Starts writing [offset, offset + size) to the disk without waiting.
    void writeBehind(qint64 offset, qint64 size);
    // Makes the bytes in [offset, offset + size) durable; called in pieces so
    // that a cancel is seen between them. Then finishSync() for the rest, which
    // also reports what the pieces met.
    void syncRange(qint64 offset, qint64 size);
    bool finishSync(Error *error);
    // Renames the temporary file over the target.
    bool commit(Error *error);

private:
    void discard();

    QString m_target;
    QString m_tempPath;
    int m_fd = -1;
    std::unique_ptr<QFile> m_file;
    bool m_targetExists = false;
    bool m_committed = false;
    // The replaced file's permissions and owner, for the new one.
    unsigned m_mode = 0, m_owner = 0, m_group = 0;
};

// Shared by the platform files. An error from an errno value, with the
// system's wording; an error for a path that names no plain file; and, for a
// name that cannot stand for its file, true with the error set.
void SetSystemError(Error *error, int code);
void SetKindError(Error *error, FileKind kind);
bool RefuseUnusableName(const QString &path, Error *error);
// The folder a path is in ("." for a bare name), worked out from the string.
QString FolderOf(const QString &path);

// The temporary file's name for a target called name: hidden, recognisable,
// random, and at most room long as nativeLength counts (the target's name is
// cut short where needed, so that it fits wherever the target fits).
QString TemporaryName(const QString &name, qsizetype room, qsizetype (*nativeLength)(const QString &));

// Whether CopyInKernel can be tried from this input at all.
bool KernelCopyPossible(int in);

enum class KernelCopy { Copied, AtEnd, Unavailable };

// Copies up to maxSize bytes from in to out, each at its current offset,
// without the data passing through user space. Unavailable on any failure,
// with nothing copied: the caller's read/write loop takes over from the same
// offsets and either succeeds or names the side that fails. AtEnd only says
// that the kernel copied nothing: some file systems stop early, so the
// caller confirms the end by reading.
KernelCopy CopyInKernel(int in, int out, qint64 maxSize, qint64 *copied);

// Tests imitate what they cannot make: a kernel copy that ends early (copy
// replaces the system call), a slow disk (beforeSync runs before each piece
// of the flush). Null: the real thing.
struct TestHooks
{
    KernelCopy (*copy)(int in, int out, qint64 maxSize, qint64 *copied) = nullptr;
    void (*beforeSync)() = nullptr;
};
void SetTestHooks(const TestHooks &hooks);

} // namespace FileIo
