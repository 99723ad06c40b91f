#include "merge/MergeEngine.h"

#include "merge/FileIo.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// Small inputs are gathered in one buffer and written together, which saves
// a write per input; memory stays at this size whatever the inputs are.
constexpr qint64 BufferSize = 1 << 20;
// An input that fills this much is large: the kernel copies the rest.
constexpr qint64 KernelCopyFrom = BufferSize;
// Per kernel call, so that progress and cancellation stay responsive.
constexpr qint64 KernelChunk = 16 << 20;
// Measuring costs a stat per input, so only merges that last are measured;
// a window showing progress after a second has the total by then.
constexpr int MeasureAfterMs = 800;
constexpr int PipeWaitMs = 100;

QString ReasonText(const FileIo::Error &error)
{
    switch (error.code) {
    case ENOENT:
        return u"找不到该文件或其所在的文件夹"_s;
    case ENOTDIR:
        return u"路径中有一部分不是文件夹"_s;
    case EISDIR:
        return u"这是一个文件夹，不是文件"_s;
    case EACCES:
    case EPERM:
        return u"没有访问权限"_s;
    case ENOSPC:
        return u"磁盘空间不足"_s;
#ifdef EDQUOT
    case EDQUOT:
        return u"超出了磁盘配额"_s;
#endif
    case EFBIG:
        return u"文件太大，超出了允许的大小"_s;
    case EROFS:
        return u"磁盘是只读的"_s;
    case EIO:
        return u"读写磁盘时出错"_s;
    case ENAMETOOLONG:
        return u"文件名太长"_s;
    case ELOOP:
        return u"符号链接的层次太多"_s;
    case EMFILE:
    case ENFILE:
        return u"打开的文件太多"_s;
    case ENOMEM:
        return u"内存不足"_s;
    case EBUSY:
    case ETXTBSY:
        return u"文件正被其他程序使用"_s;
    }
    if (!error.text.isEmpty())
        return u"系统提示：%1"_s.arg(error.text);
    return u"未知错误（%1）"_s.arg(error.code);
}

MergeResult Failure(const QString &path, bool onOutput, const FileIo::Error &error)
{
    MergeResult r;
    r.status = MergeResult::Failed;
    r.failedPath = path;
    r.failedOnOutput = onOutput;
    r.reason = ReasonText(error);
    return r;
}

// One merge from start to end. The output is a descriptor where the
// platform has one (so that the kernel can copy into it), else the device.
class MergeRun
{
public:
    MergeRun(const QStringList &inputs, QIODevice *device, int fd, const MergeControl &control)
        : m_inputs(inputs)
        , m_device(device)
        , m_fd(fd)
        , m_control(control)
        , m_buffer(BufferSize, Qt::Uninitialized)
    { }

    // False when failed or cancelled; result() says which.
    bool run();
    const MergeResult &result() const { return m_result; }

private:
    enum class Step { Done, Stopped, FallBack };

    bool copyInput(const QString &path);
    bool copyPlain(FileIo::Input &in, const QString &path);
    Step copyRestInKernel(FileIo::Input &in);
    bool flush();
    bool writeOut(const char *data, qint64 size);
    bool cancelled();
    void report();
    void measureTotal();
    bool fail(const QString &path, bool onOutput, const FileIo::Error &error);

    const QStringList &m_inputs;
    QIODevice *m_device;
    const int m_fd;
    const MergeControl &m_control;
    MergeResult m_result;
    QByteArray m_buffer;
    qint64 m_fill = 0;
    qint64 m_done = 0;
    qint64 m_doneBeforeInput = 0;
    qint64 m_total = -1;
    qsizetype m_index = 0;
    QElapsedTimer m_clock;
};

bool MergeRun::run()
{
    m_clock.start();
    for (m_index = 0; m_index < m_inputs.size(); ++m_index) {
        if (cancelled())
            return false;
        m_doneBeforeInput = m_done;
        if (!copyInput(m_inputs.at(m_index)))
            return false;
        report();
    }
    if (!flush())
        return false;
    m_result.bytesWritten = m_done;
    m_total = m_done;
    report();
    return true;
}

// A per-input transform (read, convert, write) would be chosen here, beside
// the plain copy.
bool MergeRun::copyInput(const QString &path)
{
    FileIo::Input in;
    FileIo::Error error;
    if (!in.open(path, &error))
        return fail(path, false, error);
    return copyPlain(in, path);
}

bool MergeRun::copyPlain(FileIo::Input &in, const QString &path)
{
    FileIo::Error error;
    qint64 fromInput = 0;
    bool kernelTried = false;
    for (;;) {
        if (m_fill == BufferSize && !flush())
            return false;
        const qint64 n = in.read(m_buffer.data() + m_fill, BufferSize - m_fill, &error);
        if (n == 0)
            return true;
        if (n == FileIo::Input::WouldBlock) {
            in.waitForData(PipeWaitMs);
            report();
            if (cancelled())
                return false;
            continue;
        }
        if (n < 0)
            return fail(path, false, error);
        m_fill += n;
        m_done += n;
        fromInput += n;
        if (fromInput >= KernelCopyFrom && !kernelTried && m_fd >= 0) {
            kernelTried = true;
            if (FileIo::KernelCopyPossible(in.handle())) {
                if (!flush())
                    return false;
                switch (copyRestInKernel(in)) {
                case Step::Done:
                    return true;
                case Step::Stopped:
                    return false;
                case Step::FallBack:
                    break;
                }
            }
        }
    }
}

MergeRun::Step MergeRun::copyRestInKernel(FileIo::Input &in)
{
    for (;;) {
        qint64 copied = 0;
        switch (FileIo::CopyInKernel(in.handle(), m_fd, KernelChunk, &copied)) {
        case FileIo::KernelCopy::Copied:
            m_done += copied;
            report();
            if (cancelled())
                return Step::Stopped;
            break;
        case FileIo::KernelCopy::AtEnd:
            return Step::Done;
        case FileIo::KernelCopy::Unavailable:
            return Step::FallBack;
        }
    }
}

bool MergeRun::flush()
{
    if (m_fill > 0 && !writeOut(m_buffer.constData(), m_fill))
        return false;
    m_fill = 0;
    report();
    return !cancelled();
}

bool MergeRun::writeOut(const char *data, qint64 size)
{
    if (m_fd >= 0) {
        FileIo::Error error;
        return FileIo::WriteAll(m_fd, data, size, &error) || fail(QString(), true, error);
    }
    while (size > 0) {
        const qint64 n = m_device->write(data, size);
        if (n <= 0)
            return fail(QString(), true, { 0, m_device->errorString() });
        data += n;
        size -= n;
    }
    return true;
}

bool MergeRun::cancelled()
{
    if (!m_control.cancel || !m_control.cancel->load(std::memory_order_relaxed))
        return false;
    m_result.status = MergeResult::Cancelled;
    return true;
}

void MergeRun::report()
{
    if (!m_control.progress)
        return;
    if (m_total < 0 && m_clock.elapsed() >= MeasureAfterMs)
        measureTotal();
    m_control.progress(m_done, m_total);
}

void MergeRun::measureTotal()
{
    qint64 total = m_doneBeforeInput;
    for (qsizetype i = m_index; i < m_inputs.size(); ++i)
        total += FileIo::SizeForProgress(m_inputs.at(i));
    m_total = std::max(total, m_done);
}

bool MergeRun::fail(const QString &path, bool onOutput, const FileIo::Error &error)
{
    m_result = Failure(path, onOutput, error);
    return false;
}

} // namespace

MergeResult MergeFiles(const QStringList &inputs, const QString &outputPath, const MergeControl &control)
{
    // A temporary file beside the target, renamed over it only when complete.
    QSaveFile out(outputPath);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        FileIo::Error error { errno, out.errorString() };
        if (QFileInfo(outputPath).isDir())
            error.code = EISDIR;
        return Failure(outputPath, true, error);
    }
    const int fd = FileIo::OutputHandle(out);
    MergeRun merge(inputs, &out, fd, control);
    if (!merge.run()) {
        MergeResult r = merge.result();
        if (r.failedOnOutput)
            r.failedPath = outputPath;
        return r; // the temporary file goes with `out`
    }
    FileIo::Error error;
    if (fd >= 0 && !FileIo::SyncData(fd, &error))
        return Failure(outputPath, true, error);
    errno = 0;
    if (!out.commit())
        return Failure(outputPath, true, { errno, out.errorString() });
    return merge.result();
}

MergeResult MergeFiles(const QStringList &inputs, QIODevice *output, const MergeControl &control)
{
    MergeRun merge(inputs, output, -1, control);
    merge.run();
    return merge.result();
}
