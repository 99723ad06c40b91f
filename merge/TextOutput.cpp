#include "TextOutput.h"

#include "FileIo.h"
#include "MergeRunState.h"
#include "OutputTarget.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Without a kernel copy (Windows) every byte passes through the buffer: a
// block still in the processor's cache when it is written back takes half the
// system time of a 1 MiB one (bench/bench_windows_merge.sh).
#ifdef Q_OS_WIN
constexpr qint64 BufferSize = 256 << 10;
#else
constexpr qint64 BufferSize = 1 << 20;
#endif
// An input that fills this much is large: the kernel copies the rest.
constexpr qint64 KernelCopyFrom = BufferSize;
// Per kernel call, so that progress and cancellation stay responsive.
constexpr qint64 KernelChunk = 16 << 20;

} // namespace

TextOutput::TextOutput(MergeRunState &state, OutputTarget &target, const MergeOptions &options)
    : m_state(state)
    , m_target(target)
    , m_encoding(options.encoding)
{
    if (options.converts())
        m_encoder = std::make_unique<OutputEncoder>(options.encoding, options.lineBreaks);
}

TextOutput::~TextOutput() = default;

bool TextOutput::start()
{
    m_buffer.resize(BufferSize);
    if (!m_encoder)
        return true;
    if (!m_encoder->isValid())
        return m_state.fail(MergeResult::outputUnsupported(m_encoding));
    return put(m_encoder->byteOrderMark());
}

bool TextOutput::beginInput(const MergeInput &input)
{
    m_input = &input;
    if (m_encoder)
        m_encoder->startInput();
    return true;
}

bool TextOutput::addedText(const QString &text)
{
    // Not decoding, it follows the input's byte-order mark, which copy() reads first.
    return putHeading(text, m_encoder ? textEncodingOf(m_encoding) : m_input->ownEncoding);
}

// Into the output when decoding, else held for copy().
bool TextOutput::putHeading(const QString &text, TextEncoding encoding)
{
    QByteArray &out = m_encoder ? m_encoded : m_heading;
    if (m_encoder)
        m_encoded.resize(0);
    switch (m_headings.encode(text, encoding, out)) {
    case HeadingEncoder::Outcome::Encoded:
        return !m_encoder || put(m_encoded);
    case HeadingEncoder::Outcome::Unencodable:
        return failUnencodable(m_headings.unencodable(), 0);
    case HeadingEncoder::Outcome::Unsupported:
        break;
    }
    return m_state.fail(
        MergeResult::conversionFailed(m_input->path, m_encoding, encoding, TextTranscoder::Error::Unsupported, 0));
}

bool TextOutput::text(QByteArrayView utf8)
{
    m_encoded.resize(0); // keeps its capacity
    if (!m_encoder->feed(utf8, m_encoded))
        return failUnencodable(m_encoder->unencodable(), m_encoder->unencodableLine());
    return put(m_encoded);
}

bool TextOutput::endInput(InputEnd *end)
{
    if (!m_encoder)
        return true;
    m_encoded.resize(0);
    if (!m_encoder->finishInput(m_encoded))
        return failUnencodable(m_encoder->unencodable(), m_encoder->unencodableLine());
    // The converted text itself tells how it ends and which break it uses most.
    end->endsWithLineBreak = m_encoder->endsWithLineBreak();
    end->commonLineBreak = m_encoder->commonLineBreak();
    return put(m_encoded);
}

bool TextOutput::failUnencodable(char32_t character, qint64 line)
{
    // Not converting, the output's encoding is the input's own.
    const TextEncoding own = m_encoder ? TextEncoding::Unknown : m_input->ownEncoding;
    return m_state.fail(
        MergeResult::unencodable(m_input->path, m_encoding, own, character, m_state.inputLine(line)));
}

bool TextOutput::copy(FileIo::InputFile &in)
{
    if (!m_heading.isEmpty() && !putAfterMark(in))
        return false;
    FileIo::FileError error;
    const int fd = m_target.kernelHandle();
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
            return m_state.failFile(m_input->path, false, error);
        m_fill += n;
        m_state.addRead(n);
        fromInput += n;
        // A short read that brings the file to its size at open is its end:
        // that saves a read per input, which shows with many small ones. An
        // input that grew since, or says 0 (procfs), is read until read() says so.
        if (n < wanted && fromInput == in.size())
            return true;
        if (fromInput >= KernelCopyFrom && !kernelTried && fd >= 0) {
            kernelTried = true;
            // Whatever the kernel leaves, reads take on from where it stopped,
            // and only a read tells the end.
            if (FileIo::kernelCopyPossible(in.handle()) && (!flush() || !copyRestInKernel(in)))
                return false;
        }
    }
}

// The mark stays first, where readers look for it, and the heading follows.
bool TextOutput::putAfterMark(FileIo::InputFile &in)
{
    const QByteArray heading = std::exchange(m_heading, {});
    const QByteArrayView mark = byteOrderMark(m_input->ownEncoding);
    if (mark.isEmpty())
        return put(heading);
    char prefix[4];
    qint64 got = 0;
    while (got < mark.size()) {
        const qint64 n = readInput(in, prefix + got, mark.size() - got);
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

// False only when stopped (cancelled); any other end goes back to reading.
bool TextOutput::copyRestInKernel(FileIo::InputFile &in)
{
    for (;;) {
        qint64 copied = 0;
        if (FileIo::copyInKernel(in.handle(), m_target.kernelHandle(), KernelChunk, &copied)
            != FileIo::KernelCopy::Copied)
            return true;
        m_state.addRead(copied);
        m_target.addWritten(copied);
        m_state.report();
        if (m_state.cancelled())
            return false;
    }
}

qint64 TextOutput::readInput(FileIo::InputFile &in, char *data, qint64 maxSize)
{
    FileIo::FileError error;
    const qint64 n = in.read(data, maxSize, &error);
    if (n < 0) {
        m_state.failFile(m_input->path, false, error);
        return -1;
    }
    m_state.addRead(n);
    return n;
}

bool TextOutput::finish()
{
    return flush();
}

bool TextOutput::put(QByteArrayView bytes)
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

bool TextOutput::flush()
{
    if (m_fill > 0 && !m_target.write(m_buffer.constData(), m_fill))
        return false;
    m_fill = 0;
    m_state.report();
    return !m_state.cancelled();
}
