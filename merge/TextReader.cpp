#include "TextReader.h"

#include "EncodingDetection.h"
#include "FileIo.h"
#include "MergeRunState.h"
#include "MergeSink.h"
#include "TextSteps.h"
#include "TextTranscoder.h"

TextReader::TextReader(MergeRunState &state, TextChain &chain, OutputEncoding to)
    : m_state(state)
    , m_chain(chain)
    , m_to(to)
{ }

// Bytes from the input; -1 on failure.
qint64 TextReader::readInput(FileIo::InputFile &in, const QString &path, char *data, qint64 maxSize)
{
    FileIo::FileError error;
    const qint64 n = in.read(data, maxSize, &error);
    if (n < 0) {
        m_state.failFile(path, false, error);
        return -1;
    }
    m_state.addRead(n);
    return n;
}

// What detection looks at, read into the start of the buffer.
bool TextReader::readHead(FileIo::InputFile &in, const QString &path, qint64 *got, bool *atEnd)
{
    *got = 0;
    *atEnd = false;
    while (*got < TextDetectPrefixSize) {
        const qint64 n = readInput(in, path, m_readBuffer.data() + *got, TextDetectPrefixSize - *got);
        if (n < 0)
            return false;
        if (n == 0) {
            *atEnd = true;
            break;
        }
        *got += n;
    }
    return true;
}

bool TextReader::read(FileIo::InputFile &in, const QString &path, TextEncoding chosen, MergeSink &sink,
    const std::function<bool()> &beforeText, bool *produced)
{
    *produced = false;
    if (m_readBuffer.isEmpty())
        m_readBuffer.resize(MergeConvertReadSize);
    // The encoding is found in the bytes this open reads, now: a verdict from
    // an earlier look at the file could be stale, and a stale encoding can
    // garble text without any error (UTF-8 mostly passes as GB18030).
    qint64 got = 0;
    bool atEnd = false;
    if (!readHead(in, path, &got, &atEnd))
        return false;
    const QByteArrayView head(m_readBuffer.constData(), got);
    TextEncoding encoding = chosen;
    if (encoding == TextEncoding::Unknown) {
        const EncodingVerdict verdict = detectEncoding(head, atEnd);
        if (verdict.uncertain)
            return m_state.fail(MergeResult::uncertainEncoding(path, m_to, verdict.encoding));
        encoding = verdict.encoding; // Unknown: refused rather than guessed at, below
    }
    TextTranscoder transcoder(encoding);
    const auto failDecoding = [&] {
        return m_state.fail(MergeResult::conversionFailed(
            path, m_to, transcoder.encoding(), transcoder.error(), transcoder.errorOffset()));
    };
    if (transcoder.hasError())
        return failDecoding();
    m_chain.beginInput();
    QByteArrayView chunk = head;
    for (;;) {
        const bool last = chunk.isEmpty() && atEnd;
        m_decoded.resize(0); // keeps its capacity
        if (!(last ? transcoder.finish(m_decoded) : transcoder.feed(chunk, m_decoded)))
            return failDecoding();
        const QByteArrayView text = m_chain.feed(m_decoded, last);
        if (!text.isEmpty()) {
            if (!*produced && !beforeText())
                return false;
            *produced = true;
            if (!sink.text(text))
                return false;
        }
        if (last)
            return true;
        m_state.report();
        if (m_state.cancelled())
            return false;
        const qint64 n = atEnd ? 0 : readInput(in, path, m_readBuffer.data(), m_readBuffer.size());
        if (n < 0)
            return false;
        atEnd = n == 0;
        chunk = QByteArrayView(m_readBuffer.constData(), n);
    }
}
