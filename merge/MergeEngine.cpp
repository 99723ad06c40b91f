#include "merge/MergeEngine.h"

#include "merge/FileIo.h"
#include "text/TextEncoding.h"
#include "text/TextTranscoder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <utility>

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
// Detecting many inputs takes a while; look for a cancel this often.
constexpr int DetectBetweenChecks = 64;

// For an added line break when no input has any to follow.
#ifdef Q_OS_WIN
constexpr LineBreakStyle NativeLineBreak = LineBreakStyle::CrLf;
#else
constexpr LineBreakStyle NativeLineBreak = LineBreakStyle::Lf;
#endif

bool HoldsText(const TextProperties &text)
{
    return text.readable && text.encoding != TextEncoding::Unknown && text.hasText;
}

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

MergeResult ConversionFailure(const QString &path, const QString &why)
{
    MergeResult r;
    r.status = MergeResult::Failed;
    r.failedPath = path;
    r.failedOnConversion = true;
    r.reason = why;
    return r;
}

// One merge from start to end. The output is a descriptor where the
// platform has one (so that the kernel can copy into it), else the device.
class MergeRun
{
public:
    MergeRun(const QStringList &inputs, QIODevice *device, int fd, const MergeControl &control,
             const MergeOptions &options)
        : m_inputs(inputs)
        , m_device(device)
        , m_fd(fd)
        , m_control(control)
        , m_options(options)
        , m_buffer(BufferSize, Qt::Uninitialized)
    { }

    // False when failed or cancelled; result() says which.
    bool run();
    const MergeResult &result() const { return m_result; }

private:
    enum class Step { Done, Stopped, FallBack };

    bool detectInputs();
    bool copyInput(const QString &path);
    bool copyPlain(FileIo::Input &in, const QString &path);
    Step copyRestInKernel(FileIo::Input &in);
    bool copyConverted(FileIo::Input &in, const QString &path);
    qint64 readInput(FileIo::Input &in, const QString &path, char *data, qint64 maxSize);
    TextEncoding chosenEncoding() const;
    void oweLineBreak(bool endsWithBreak, LineBreakStyle style, TextEncoding encoding);
    bool putOwedLineBreak();
    bool put(QByteArrayView bytes);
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
    const MergeOptions &m_options;
    MergeResult m_result;
    QByteArray m_buffer;
    qint64 m_fill = 0;
    // Read from the inputs (what progress counts) and written to the output;
    // they differ only when converting or adding line breaks.
    qint64 m_done = 0;
    qint64 m_written = 0;
    // Only with line breaks on: each input's text as detected at the start.
    QList<TextProperties> m_text;
    LineBreakStyle m_defaultBreak = NativeLineBreak;
    // The break owed after a text, written only when another text follows:
    // converted inputs tell only at their turn whether they hold text.
    QByteArray m_owedBreak;
    qsizetype m_lastText = -1; // the last input that holds text, as detected at the start
    QByteArray m_readBuffer; // conversion reads here and writes to m_buffer
    QByteArray m_converted;
    qint64 m_doneBeforeInput = 0;
    qint64 m_total = -1;
    qsizetype m_index = 0;
    QElapsedTimer m_clock;
};

bool MergeRun::run()
{
    m_clock.start();
    if (m_options.addLineBreaks && !detectInputs())
        return false;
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
    m_result.bytesWritten = m_written;
    m_total = m_done;
    report();
    return true;
}

// Where each input's text ends and which break most inputs use, for the
// breaks added between them. Conversion does not rely on this pass: it
// detects each input again from the bytes it converts.
bool MergeRun::detectInputs()
{
    m_text.reserve(m_inputs.size());
    qint64 crLf = 0, lf = 0, cr = 0;
    for (const QString &path : m_inputs) {
        if (m_text.size() % DetectBetweenChecks == 0) {
            report();
            if (cancelled())
                return false;
        }
        m_text.append(DetectTextProperties(path, m_options.chosenEncodings.value(m_text.size())));
        switch (m_text.constLast().commonLineBreak) {
        case LineBreakStyle::CrLf:
            ++crLf;
            break;
        case LineBreakStyle::Lf:
            ++lf;
            break;
        case LineBreakStyle::Cr:
            ++cr;
            break;
        default:
            break;
        }
    }
    for (qsizetype i = m_text.size() - 1; i >= 0 && m_lastText < 0; --i) {
        if (HoldsText(m_text.at(i)))
            m_lastText = i;
    }
    if (crLf > 0 && crLf >= lf && crLf >= cr)
        m_defaultBreak = LineBreakStyle::CrLf;
    else if (lf > 0 && lf >= cr)
        m_defaultBreak = LineBreakStyle::Lf;
    else if (cr > 0)
        m_defaultBreak = LineBreakStyle::Cr;
    return true;
}

bool MergeRun::copyInput(const QString &path)
{
    FileIo::Input in;
    FileIo::Error error;
    if (!in.open(path, &error))
        return fail(path, false, error);
    if (m_options.convertToUtf8)
        return copyConverted(in, path);
    if (!m_options.addLineBreaks)
        return copyPlain(in, path);
    // Inputs not recognised as text get no break: neither their end nor the
    // form of a break is known. Nor does the last text, whatever follows it.
    if (!copyPlain(in, path))
        return false;
    const TextProperties &text = m_text.at(m_index);
    if (!HoldsText(text) || text.endsWithLineBreak || m_index >= m_lastText)
        return true;
    oweLineBreak(false, text.commonLineBreak, text.encoding);
    return putOwedLineBreak();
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
            m_written += copied;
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

TextEncoding MergeRun::chosenEncoding() const
{
    return m_options.chosenEncodings.value(m_index, TextEncoding::Unknown);
}

// Bytes from the input, waiting while a pipe has none; -1 on failure or cancel.
qint64 MergeRun::readInput(FileIo::Input &in, const QString &path, char *data, qint64 maxSize)
{
    FileIo::Error error;
    for (;;) {
        const qint64 n = in.read(data, maxSize, &error);
        if (n >= 0) {
            m_done += n;
            return n;
        }
        if (n != FileIo::Input::WouldBlock) {
            fail(path, false, error);
            return -1;
        }
        in.waitForData(PipeWaitMs);
        report();
        if (cancelled())
            return -1;
    }
}

bool MergeRun::copyConverted(FileIo::Input &in, const QString &path)
{
    if (m_readBuffer.isEmpty())
        m_readBuffer.resize(MergeConvertReadSize);
    // The encoding is found in the bytes this open reads, now: a verdict from
    // an earlier look at the file could be stale, and a stale encoding can
    // garble text without any error (UTF-8 mostly passes as GB18030).
    qint64 got = 0;
    bool atEnd = false;
    while (got < TextDetectPrefixSize) {
        const qint64 n = readInput(in, path, m_readBuffer.data() + got, TextDetectPrefixSize - got);
        if (n < 0)
            return false;
        if (n == 0) {
            atEnd = true;
            break;
        }
        got += n;
    }
    const QByteArrayView head(m_readBuffer.constData(), got);
    TextEncoding encoding = chosenEncoding();
    if (encoding == TextEncoding::Unknown) {
        const EncodingVerdict verdict = detectEncoding(head, atEnd);
        if (verdict.uncertain) {
            m_result = ConversionFailure(
                path, u"文字太少，无法可靠地判断它的编码（可能是%1），没有转换。请在文件列表的右键菜单“编码”中为它指定编码"_s
                              .arg(encodingName(verdict.encoding)));
            return false;
        }
        encoding = verdict.encoding; // Unknown: refused rather than guessed at, below
    }
    TextTranscoder transcoder(encoding);
    if (transcoder.hasError()) {
        m_result = ConversionFailure(path, transcoder.errorString());
        return false;
    }
    qint64 produced = 0;
    QByteArrayView chunk = head;
    for (;;) {
        m_converted.resize(0); // keeps its capacity
        const bool ok = chunk.isEmpty() && atEnd ? transcoder.finish(m_converted) : transcoder.feed(chunk, m_converted);
        if (!ok) {
            m_result = ConversionFailure(path, transcoder.errorString());
            return false;
        }
        if (!m_converted.isEmpty()) {
            if (produced == 0 && !putOwedLineBreak())
                return false;
            if (!put(m_converted))
                return false;
            produced += m_converted.size();
        }
        if (chunk.isEmpty() && atEnd)
            break;
        report();
        if (cancelled())
            return false;
        const qint64 n = atEnd ? 0 : readInput(in, path, m_readBuffer.data(), m_readBuffer.size());
        if (n < 0)
            return false;
        atEnd = n == 0;
        chunk = QByteArrayView(m_readBuffer.constData(), n);
    }
    // The converted text itself tells how it ends and which break it uses most.
    if (produced > 0) {
        const LineBreakScanner &lines = transcoder.lineBreaks();
        oweLineBreak(lines.endsWithLineBreak(), lines.commonStyle(), TextEncoding::Utf8);
    }
    return true;
}

// After a text: the break the next text needs before it, if any.
void MergeRun::oweLineBreak(bool endsWithBreak, LineBreakStyle style, TextEncoding encoding)
{
    m_owedBreak.clear();
    if (!m_options.addLineBreaks || endsWithBreak)
        return;
    if (style == LineBreakStyle::None || style == LineBreakStyle::Mixed)
        style = m_defaultBreak;
    m_owedBreak = EncodedLineBreak(style, encoding);
}

bool MergeRun::putOwedLineBreak()
{
    if (m_owedBreak.isEmpty())
        return true;
    const QByteArray lineBreak = std::exchange(m_owedBreak, {});
    return put(lineBreak);
}

bool MergeRun::put(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        if (m_fill == BufferSize && !flush())
            return false;
        const qsizetype n = qsizetype(std::min<qint64>(bytes.size(), BufferSize - m_fill));
        std::memcpy(m_buffer.data() + m_fill, bytes.data(), size_t(n));
        m_fill += n;
        bytes = bytes.sliced(n);
    }
    return true;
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
        if (!FileIo::WriteAll(m_fd, data, size, &error))
            return fail(QString(), true, error);
        m_written += size;
        return true;
    }
    while (size > 0) {
        const qint64 n = m_device->write(data, size);
        if (n <= 0) {
            // A file's failure has a system reason; another device's has only its text.
            const auto *file = qobject_cast<QFileDevice *>(m_device);
            return fail(QString(), true, { file ? FileIo::LastError(file->fileName()) : 0, m_device->errorString() });
        }
        data += n;
        size -= n;
        m_written += n;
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

MergeResult MergeFiles(const QStringList &inputs, const QString &outputPath, const MergeControl &control,
                       const MergeOptions &options)
{
    // A temporary file beside the target, renamed over it only when complete.
    QSaveFile out(outputPath);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        FileIo::Error error { FileIo::LastError(outputPath), out.errorString() };
        if (QFileInfo(outputPath).isDir())
            error.code = EISDIR;
        return Failure(outputPath, true, error);
    }
    const int fd = FileIo::OutputHandle(out);
    MergeRun merge(inputs, &out, fd, control, options);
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
        return Failure(outputPath, true, { FileIo::LastError(outputPath), out.errorString() });
    return merge.result();
}

MergeResult MergeFiles(const QStringList &inputs, QIODevice *output, const MergeControl &control,
                       const MergeOptions &options)
{
    MergeRun merge(inputs, output, -1, control, options);
    merge.run();
    return merge.result();
}
