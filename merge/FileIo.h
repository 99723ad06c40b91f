#pragma once

#include <QString>

#include <memory>

class QFile;
class QFileDevice;

// The merge's file calls: the only code that knows how this platform opens,
// reads, writes and copies files. FileIo_posix.cpp talks to the kernel
// directly (per-file overhead decides the speed of merging many small files,
// and Linux can copy between files without the data passing through us);
// FileIo_generic.cpp does the same through QFile where there is no POSIX.
namespace FileIo {

struct Error
{
    int code = 0; // an errno value when known, else 0
    QString text; // the system's own wording, as a fallback
};

// An input file, opened for reading only.
class Input
{
public:
    // read() result while a pipe has no data yet: wait, then read again.
    static constexpr qint64 WouldBlock = -2;

    Input();
    ~Input();
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    bool open(const QString &path, Error *error);
    // Up to maxSize bytes; 0 at the end, -1 on error, WouldBlock (see above).
    qint64 read(char *data, qint64 maxSize, Error *error);
    // Waits at most ms for data after WouldBlock.
    void waitForData(int ms);
    // The descriptor the kernel can copy from, or -1.
    int handle() const { return m_fd; }

private:
    int m_fd = -1;
    std::unique_ptr<QFile> m_file;
};

// The descriptor for WriteAll, CopyInKernel and SyncData, or -1: write through the device.
int OutputHandle(QFileDevice &file);

bool WriteAll(int fd, const char *data, qint64 size, Error *error);

// Whether CopyInKernel can be tried from this input at all.
bool KernelCopyPossible(int in);

enum class KernelCopy { Copied, AtEnd, Unavailable };

// Copies up to maxSize bytes from in to out, each at its current offset,
// without the data passing through user space. Unavailable on any failure,
// with nothing copied: the caller's read/write loop takes over from the same
// offsets and either succeeds or names the side that fails.
KernelCopy CopyInKernel(int in, int out, qint64 maxSize, qint64 *copied);

// Makes the written data durable; reports what the device may only report here.
bool SyncData(int fd, Error *error);

// The errno value for the file call on path that has just failed, read
// before anything else runs: errno here; on Windows, GetLastError() in errno
// terms, so that every platform gives the same reasons. 0 when unknown.
int LastError(const QString &path);

// Size in bytes for the progress total; 0 when unknown (missing, pipe).
qint64 SizeForProgress(const QString &path);

} // namespace FileIo
