#include "MergeEngine.h"

#include "EncodingDetection.h"
#include "FileIo.h"
#include "LegacyEncoder.h"
#include "TextTranscoder.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Small inputs are gathered in one buffer and written together, which saves
// a write per input; memory stays at this size whatever the inputs are.
// Without a kernel copy (Windows) every byte passes through it: a block still
// in the processor's cache when it is written back takes half the system time
// of a 1 MiB one (bench/bench_windows_merge.sh).
#ifdef Q_OS_WIN
constexpr qint64 BufferSize = 256 << 10;
#else
constexpr qint64 BufferSize = 1 << 20;
#endif
// An input that fills this much is large: the kernel copies the rest.
constexpr qint64 KernelCopyFrom = BufferSize;
// Per kernel call, so that progress and cancellation stay responsive.
constexpr qint64 KernelChunk = 16 << 20;
// The flush at the end waits for the disk in pieces of this size, so that a
// cancel is seen in between.
constexpr qint64 SyncStep = 64 << 20;
// Detecting many inputs takes a while; look for a cancel this often.
constexpr int DetectBetweenChecks = 64;

// For an added line break when no input has any to follow.
#ifdef Q_OS_WIN
constexpr LineBreakStyle NativeLineBreak = LineBreakStyle::CrLf;
#else
constexpr LineBreakStyle NativeLineBreak = LineBreakStyle::Lf;
#endif

bool holdsText(const TextProperties &text)
{
    return text.readable && text.encoding != TextEncoding::Unknown && text.hasText;
}

// A heading line and the empty line after it.
QString headingLines(const QString &heading, LineBreakStyle style)
{
    return heading + QString::fromLatin1(encodedLineBreak(style, TextEncoding::Utf8).repeated(2));
}

// The same in the given encoding.
QByteArray encodedHeading(const QString &heading, LineBreakStyle style, TextEncoding encoding)
{
    const QString text = headingLines(heading, style);
    const EncodingInfo &info = encodingInfo(encoding);
    if (info.structure == ByteStructure::Utf16LE)
        return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    if (info.structure == ByteStructure::Utf16BE)
        return QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    // A name the encoding cannot hold, or a system without that converter:
    // UTF-8 rather than question marks or no heading.
    const QByteArray legacy = encodeLegacy(encoding, text);
    return legacy.isEmpty() ? text.toUtf8() : legacy;
}

MergeResult failure(const QString &path, bool onOutput, const FileIo::FileError &error)
{
    MergeResult r;
    r.status = MergeResult::Failed;
    r.failedPath = path;
    r.failedOnOutput = onOutput;
    r.problem = MergeResult::Problem::File;
    r.fileError = error;
    return r;
}

MergeResult conversionFailure(const QString &path, MergeResult::Problem problem, OutputEncoding to,
                              TextEncoding encoding, TextTranscoder::Error error = TextTranscoder::Error::None,
                              qint64 offset = -1)
{
    MergeResult r;
    r.status = MergeResult::Failed;
    r.failedPath = path;
    r.problem = problem;
    r.outputEncoding = to;
    r.encoding = encoding;
    r.conversionError = error;
    r.errorOffset = offset;
    return r;
}

// One merge from start to end, into the temporary output file where there is
// one (so that the kernel can copy into it), else into the device.
class MergeRun
{
public:
    MergeRun(const QStringList &inputs, FileIo::OutputFile *output, QIODevice *device,
             const MergeControl &control, const MergeOptions &options)
        : m_inputs(inputs)
        , m_output(output)
        , m_device(device)
        , m_control(control)
        , m_options(options)
    { }

    // Refuses missing inputs and anything but regular files before a byte
    // is written; the sizes found make the total.
    bool checkInputs();
    qint64 total() const { return m_total; }
    // False when failed or cancelled; result() says which.
    bool run();
    // Waits until the output is on the disk; a cancel is still honoured.
    bool flushToDisk();
    const MergeResult &result() const { return m_result; }

private:
    bool detectInputs();
    bool copyInput(const QString &path);
    bool copyPlain(FileIo::InputFile &in, const QString &path);
    bool copyRestInKernel(FileIo::InputFile &in);
    bool copyConverted(FileIo::InputFile &in, const QString &path);
    const QByteArray &chineseText(const QByteArray &decoded, bool last);
    bool failConversion(const QString &path, MergeResult::Problem problem, TextEncoding encoding,
                        TextTranscoder::Error error = TextTranscoder::Error::None, qint64 offset = -1);
    bool failUnencodable(const QString &path);
    qint64 readInput(FileIo::InputFile &in, const QString &path, char *data, qint64 maxSize);
    TextEncoding chosenEncoding() const;
    LineBreakStyle breakOrDefault(LineBreakStyle style) const;
    void oweLineBreak(bool endsWithBreak, LineBreakStyle style, TextEncoding encoding);
    bool putOwedLineBreak();
    bool putHeading(FileIo::InputFile &in, const QString &path);
    bool breaksBetween() const { return m_options.addLineBreaks || !m_options.headings.isEmpty(); }
    bool put(QByteArrayView bytes);
    bool flush();
    bool writeOut(const char *data, qint64 size);
    bool cancelled();
    void report();
    bool fail(const QString &path, bool onOutput, const FileIo::FileError &error);

    const QStringList &m_inputs;
    FileIo::OutputFile *m_output;
    QIODevice *m_device;
    int m_fd = -1; // the output's descriptor, once it is created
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
    // Headings of ASCII inputs: the encoding most other inputs use, as an
    // ASCII file says nothing about which one the reader will choose.
    TextEncoding m_asciiHeadingEncoding = TextEncoding::Utf8;
    // The break owed after a text, written only when another text follows:
    // converted inputs tell only at their turn whether they hold text.
    QByteArray m_owedBreak;
    qsizetype m_lastText = -1; // the last input that holds text, as detected at the start
    // Converting: each input's bytes are read here, decoded to UTF-8 (the
    // transcoder's), turned Simplified or Traditional if asked (m_chinese's),
    // then written in the output's encoding (m_encoder's).
    QByteArray m_readBuffer;
    QByteArray m_converted;
    std::unique_ptr<ChineseConverter> m_chinese;
    QByteArray m_chineseText;
    std::unique_ptr<OutputEncoder> m_encoder;
    QByteArray m_encoded;
    qint64 m_total = -1;
    qsizetype m_index = 0;
};

bool MergeRun::checkInputs()
{
    qint64 total = 0;
    for (qsizetype i = 0; i < m_inputs.size(); ++i) {
        if (i % DetectBetweenChecks == 0 && cancelled())
            return false;
        qint64 size = 0;
        FileIo::FileError error;
        if (FileIo::kindOf(m_inputs.at(i), &size, &error) != FileIo::FileKind::Regular)
            return fail(m_inputs.at(i), false, error);
        total += size;
    }
    m_total = total;
    return true;
}

bool MergeRun::run()
{
    m_buffer.resize(BufferSize);
    m_fd = m_output ? m_output->handle() : -1;
    Q_ASSERT(m_options.headings.isEmpty() || m_options.headings.size() == m_inputs.size());
    if (m_options.converts()) {
        m_encoder = std::make_unique<OutputEncoder>(m_options.encoding, m_options.lineBreaks);
        if (!m_encoder->isValid()) {
            m_result = conversionFailure(QString(), MergeResult::Problem::Conversion, m_encoder->encoding(),
                                         TextEncoding::Unknown, TextTranscoder::Error::Unsupported, 0);
            m_result.failedOnOutput = true;
            return false;
        }
        if (m_options.chinese != ChineseConversion::None) {
            m_chinese = std::make_unique<ChineseConverter>(m_options.chinese);
            if (!m_chinese->isValid()) {
                m_result.status = MergeResult::Failed;
                m_result.problem = MergeResult::Problem::Dictionaries;
                m_result.dictionaryError = m_chinese->errorString();
                return false;
            }
        }
        if (!put(m_encoder->byteOrderMark()))
            return false;
    }
    if (breaksBetween() && !detectInputs())
        return false;
    for (m_index = 0; m_index < m_inputs.size(); ++m_index) {
        if (cancelled())
            return false;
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

bool MergeRun::flushToDisk()
{
    FileIo::FileError error;
    for (qint64 synced = 0; synced < m_written;) {
        if (m_control.flushing)
            m_control.flushing(synced, m_written);
        if (cancelled())
            return false;
        // The next piece is started before this one is waited for, so that
        // the disk never runs dry between them.
        const qint64 n = std::min(SyncStep, m_written - synced);
        if (synced + n < m_written)
            m_output->writeBehind(synced + n, std::min(SyncStep, m_written - synced - n));
        m_output->syncRange(synced, n);
        synced += n;
    }
    if (m_control.flushing)
        m_control.flushing(m_written, m_written);
    if (cancelled() || !m_output->finishSync(&error))
        return cancelled() ? false : fail(QString(), true, error);
    // A cancel that came during the last wait still wins: the name is not taken yet.
    return !cancelled();
}

// Where each input's text ends and which break most inputs use, for the
// breaks added between them. Conversion does not rely on this pass: it
// detects each input again from the bytes it converts.
bool MergeRun::detectInputs()
{
    m_text.reserve(m_inputs.size());
    qint64 crLf = 0, lf = 0, cr = 0;
    QHash<TextEncoding, qint64> encodings;
    for (const QString &path : m_inputs) {
        if (m_text.size() % DetectBetweenChecks == 0) {
            report();
            if (cancelled())
                return false;
        }
        m_text.append(detectTextProperties(path, m_options.chosenEncodings.value(m_text.size())));
        const TextEncoding encoding = m_text.constLast().encoding;
        if (encoding != TextEncoding::Unknown && encoding != TextEncoding::Ascii && !isUtf16(encoding))
            ++encodings[encoding == TextEncoding::Utf8Bom ? TextEncoding::Utf8 : encoding];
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
        if (holdsText(m_text.at(i)))
            m_lastText = i;
    }
    if (crLf > 0 && crLf >= lf && crLf >= cr)
        m_defaultBreak = LineBreakStyle::CrLf;
    else if (lf > 0 && lf >= cr)
        m_defaultBreak = LineBreakStyle::Lf;
    else if (cr > 0)
        m_defaultBreak = LineBreakStyle::Cr;
    qint64 most = encodings.value(TextEncoding::Utf8); // UTF-8 on a tie
    for (auto it = encodings.cbegin(); it != encodings.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            m_asciiHeadingEncoding = it.key();
        }
    }
    return true;
}

bool MergeRun::copyInput(const QString &path)
{
    FileIo::InputFile in;
    FileIo::FileError error;
    if (!in.open(path, &error))
        return fail(path, false, error);
    if (!m_options.headings.isEmpty() && !putHeading(in, path))
        return false;
    if (m_encoder)
        return copyConverted(in, path);
    if (!breaksBetween())
        return copyPlain(in, path);
    // Inputs not recognised as text get no break: neither their end nor the
    // form of a break is known. Nor does the last text, whatever follows it,
    // unless a heading follows.
    if (!copyPlain(in, path))
        return false;
    const TextProperties &text = m_text.at(m_index);
    if (!holdsText(text) || text.endsWithLineBreak)
        return true;
    if (!m_options.headings.isEmpty()) {
        oweLineBreak(false, text.commonLineBreak, text.encoding); // put before the next heading, if any
        return true;
    }
    if (m_index >= m_lastText)
        return true;
    oweLineBreak(false, text.commonLineBreak, text.encoding);
    return putOwedLineBreak();
}

bool MergeRun::copyPlain(FileIo::InputFile &in, const QString &path)
{
    FileIo::FileError error;
    qint64 fromInput = 0;
    bool kernelTried = false;
    for (;;) {
        if (m_fill == BufferSize && !flush())
            return false;
        const qint64 wanted = BufferSize - m_fill;
        const qint64 n = in.read(m_buffer.data() + m_fill, wanted, &error);
        if (n == 0)
            return true;
        if (n < 0)
            return fail(path, false, error);
        m_fill += n;
        m_done += n;
        fromInput += n;
        // A short read that brings the file to its size at open is its end:
        // that saves a read per input, which shows with many small ones. An
        // input that grew since, or says 0 (procfs), is read until read() says so.
        if (n < wanted && fromInput == in.size())
            return true;
        if (fromInput >= KernelCopyFrom && !kernelTried && m_fd >= 0) {
            kernelTried = true;
            // Whatever the kernel leaves, reads take on from where it stopped,
            // and only a read tells the end.
            if (FileIo::kernelCopyPossible(in.handle()) && (!flush() || !copyRestInKernel(in)))
                return false;
        }
    }
}

// False only when stopped (cancelled); any other end goes back to reading.
bool MergeRun::copyRestInKernel(FileIo::InputFile &in)
{
    for (;;) {
        qint64 copied = 0;
        if (FileIo::copyInKernel(in.handle(), m_fd, KernelChunk, &copied) != FileIo::KernelCopy::Copied)
            return true;
        m_done += copied;
        m_written += copied;
        report();
        if (cancelled())
            return false;
    }
}

TextEncoding MergeRun::chosenEncoding() const
{
    return m_options.chosenEncodings.value(m_index, TextEncoding::Unknown);
}

// Bytes from the input, waiting while a pipe has none; -1 on failure or cancel.
qint64 MergeRun::readInput(FileIo::InputFile &in, const QString &path, char *data, qint64 maxSize)
{
    FileIo::FileError error;
    const qint64 n = in.read(data, maxSize, &error);
    if (n < 0) {
        fail(path, false, error);
        return -1;
    }
    m_done += n;
    return n;
}

bool MergeRun::copyConverted(FileIo::InputFile &in, const QString &path)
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
        if (verdict.uncertain)
            return failConversion(path, MergeResult::Problem::UncertainEncoding, verdict.encoding);
        encoding = verdict.encoding; // Unknown: refused rather than guessed at, below
    }
    TextTranscoder transcoder(encoding);
    if (transcoder.hasError())
        return failConversion(path, MergeResult::Problem::Conversion, transcoder.encoding(), transcoder.error(),
                              transcoder.errorOffset());
    m_encoder->startInput();
    qint64 produced = 0;
    QByteArrayView chunk = head;
    for (;;) {
        const bool last = chunk.isEmpty() && atEnd;
        m_converted.resize(0); // keeps its capacity
        if (!(last ? transcoder.finish(m_converted) : transcoder.feed(chunk, m_converted)))
            return failConversion(path, MergeResult::Problem::Conversion, transcoder.encoding(), transcoder.error(),
                                  transcoder.errorOffset());
        const QByteArray &text = chineseText(m_converted, last);
        m_encoded.resize(0);
        if (!m_encoder->feed(text, m_encoded) || (last && !m_encoder->finishInput(m_encoded)))
            return failUnencodable(path);
        if (!m_encoded.isEmpty()) {
            if (produced == 0 && !putOwedLineBreak())
                return false;
            if (!put(m_encoded))
                return false;
            produced += m_encoded.size();
        }
        if (last)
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
    // The converted text itself tells how it ends and which break it uses
    // most. Every output encoding writes breaks as ASCII does.
    if (produced > 0)
        oweLineBreak(m_encoder->endsWithLineBreak(), m_encoder->commonLineBreak(), TextEncoding::Utf8);
    return true;
}

// The decoded text as the output gets it: the Chinese converter holds back an
// unfinished line until the next piece, or the input's end, completes it.
const QByteArray &MergeRun::chineseText(const QByteArray &decoded, bool last)
{
    if (!m_chinese)
        return decoded;
    m_chineseText.resize(0);
    m_chinese->feed(decoded, m_chineseText);
    if (last)
        m_chinese->finish(m_chineseText);
    return m_chineseText;
}

bool MergeRun::failConversion(const QString &path, MergeResult::Problem problem, TextEncoding encoding,
                              TextTranscoder::Error error, qint64 offset)
{
    m_result = conversionFailure(path, problem, m_encoder->encoding(), encoding, error, offset);
    return false;
}

bool MergeRun::failUnencodable(const QString &path)
{
    m_result = conversionFailure(path, MergeResult::Problem::Unencodable, m_encoder->encoding(),
                                 TextEncoding::Unknown);
    m_result.character = m_encoder->unencodable();
    m_result.line = m_encoder->unencodableLine();
    return false;
}

// The chosen style; else a file's own line break, or the merge's where the
// file has no single one.
LineBreakStyle MergeRun::breakOrDefault(LineBreakStyle style) const
{
    if (const LineBreakStyle uniform = uniformLineBreak(m_options.lineBreaks); uniform != LineBreakStyle::None)
        return uniform;
    return style == LineBreakStyle::None || style == LineBreakStyle::Mixed ? m_defaultBreak : style;
}

// After a text: the break the next text needs before it, if any.
void MergeRun::oweLineBreak(bool endsWithBreak, LineBreakStyle style, TextEncoding encoding)
{
    m_owedBreak.clear();
    if (!breaksBetween() || endsWithBreak)
        return;
    m_owedBreak = encodedLineBreak(breakOrDefault(style), encoding);
}

bool MergeRun::putOwedLineBreak()
{
    if (m_owedBreak.isEmpty())
        return true;
    const QByteArray lineBreak = std::exchange(m_owedBreak, {});
    return put(lineBreak);
}

bool MergeRun::putHeading(FileIo::InputFile &in, const QString &path)
{
    if (!putOwedLineBreak())
        return false;
    const TextProperties &text = m_text.at(m_index);
    const LineBreakStyle style = breakOrDefault(text.readable ? text.commonLineBreak : LineBreakStyle::None);
    if (m_encoder) {
        m_encoded.resize(0);
        QString heading = headingLines(m_options.headings.value(m_index), style);
        if (m_chinese) {
            const QByteArray utf8 = heading.toUtf8();
            m_chinese->feed(utf8, m_chineseText);
            m_chinese->finish(m_chineseText);
            heading = QString::fromUtf8(std::exchange(m_chineseText, {}));
        }
        if (!m_encoder->encodeAdded(heading, m_encoded))
            return failUnencodable(path);
        return put(m_encoded);
    }
    TextEncoding encoding = text.readable ? text.encoding : TextEncoding::Unknown;
    if (encoding == TextEncoding::Unknown)
        encoding = TextEncoding::Utf8;
    else if (encoding == TextEncoding::Ascii)
        encoding = m_asciiHeadingEncoding;
    const QByteArray heading = encodedHeading(m_options.headings.value(m_index), style, encoding);
    const QByteArrayView mark = byteOrderMark(encoding);
    if (mark.isEmpty())
        return put(heading);
    // The mark stays first, where readers look for it, and the heading follows.
    char prefix[4];
    qint64 got = 0;
    while (got < mark.size()) {
        const qint64 n = readInput(in, path, prefix + got, mark.size() - got);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    const QByteArrayView read(prefix, got);
    if (read == mark)
        return put(read) && put(heading);
    return put(heading) && put(read); // the file changed since it was detected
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
    if (m_output) {
        FileIo::FileError error;
        if (!m_output->write(data, size, &error))
            return fail(QString(), true, error);
        m_written += size;
        return true;
    }
    while (size > 0) {
        const qint64 n = m_device->write(data, size);
        if (n <= 0) {
            FileIo::FileError error;
            error.operation = FileIo::FileError::Operation::Write;
            error.systemText = m_device->errorString();
            return fail(QString(), true, error);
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
    if (m_control.progress)
        m_control.progress(m_done, m_total);
}

bool MergeRun::fail(const QString &path, bool onOutput, const FileIo::FileError &error)
{
    m_result = failure(path, onOutput, error);
    return false;
}

} // namespace

MergeResult mergeFiles(const QStringList &inputs, const QString &outputPath, const MergeControl &control,
                       const MergeOptions &options)
{
    // A temporary file beside the target, renamed over it only when complete
    // and on the disk; it goes with `out` on every other way out.
    FileIo::OutputFile out;
    FileIo::FileError error;
    if (!out.resolve(outputPath, &error))
        return failure(outputPath, true, error);
    MergeRun merge(inputs, &out, nullptr, control, options);
    if (!merge.checkInputs())
        return merge.result();
    // A courtesy, so that a full disk shows now and not after minutes; the
    // old file keeps its room until the new one replaces it, so the whole
    // result must fit beside it. Write errors stay the last word.
    const qint64 room = out.freeSpace();
    if (room >= 0 && merge.total() > room) {
        MergeResult r;
        r.status = MergeResult::Failed;
        r.failedPath = outputPath;
        r.failedOnOutput = true;
        r.problem = MergeResult::Problem::NoRoom;
        r.bytesNeeded = merge.total();
        r.bytesAvailable = room;
        return r;
    }
    if (!out.create(&error))
        return failure(outputPath, true, error);
    if (!merge.run() || !merge.flushToDisk()) {
        MergeResult r = merge.result();
        if (r.failedOnOutput)
            r.failedPath = outputPath;
        return r;
    }
    if (!out.commit(&error))
        return failure(outputPath, true, error);
    return merge.result();
}

MergeResult mergeFiles(const QStringList &inputs, QIODevice *output, const MergeControl &control,
                       const MergeOptions &options)
{
    MergeRun merge(inputs, nullptr, output, control, options);
    if (merge.checkInputs())
        merge.run();
    return merge.result();
}

QString mergeHeading(const QString &shownName)
{
    QString heading = shownName;
    if (heading.endsWith(u".txt"_s, Qt::CaseInsensitive))
        heading.chop(4);
    // A line break in a name (possible in file names here) would split the heading.
    for (QChar &c : heading) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return heading;
}
