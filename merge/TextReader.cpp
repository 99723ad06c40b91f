#include "TextReader.h"

#include "EncodingDetection.h"
#include "FileIo.h"
#include "MergeRunState.h"
#include "MergeSink.h"
#include "TextPieces.h"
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
    if (transcoder.hasError())
        return failDecoding(path, encoding, transcoder.error(), transcoder.errorOffset());
    m_chain.beginInput();
    Output output { path, sink, beforeText, produced };
    // A large input is converted in pieces on several threads.
    if (!atEnd && in.size() >= 2 * TextPieces::PieceSize && TextPieces::canSplit(encoding, m_chain))
        return readInPieces(in, encoding, head.toByteArray(), output);
    return readStream(in, transcoder, head, atEnd, output);
}

bool TextReader::failDecoding(const QString &path, TextEncoding encoding, TextTranscoder::Error error, qint64 offset)
{
    return m_state.fail(MergeResult::conversionFailed(path, m_to, encoding, error, offset));
}

bool TextReader::handOn(QByteArrayView text, Output &output)
{
    if (text.isEmpty())
        return true;
    if (!*output.produced && !output.beforeText())
        return false;
    *output.produced = true;
    return output.sink.text(text);
}

// The input from chunk on, in one stream through the transcoder and the chain.
bool TextReader::readStream(FileIo::InputFile &in, TextTranscoder &transcoder, QByteArrayView chunk, bool atEnd,
    Output &output)
{
    for (;;) {
        const bool last = chunk.isEmpty() && atEnd;
        m_decoded.resize(0); // keeps its capacity
        if (!(last ? transcoder.finish(m_decoded) : transcoder.feed(chunk, m_decoded)))
            return failDecoding(output.path, transcoder.encoding(), transcoder.error(), transcoder.errorOffset());
        const QByteArrayView text = m_chain.feed(m_decoded, last);
        if (m_chain.failed())
            return m_state.fail(m_chain.failure(output.path));
        if (!handOn(text, output))
            return false;
        if (last)
            return true;
        m_state.report();
        if (m_state.cancelled())
            return false;
        const qint64 n = atEnd ? 0 : readInput(in, output.path, m_readBuffer.data(), m_readBuffer.size());
        if (n < 0)
            return false;
        atEnd = n == 0;
        chunk = QByteArrayView(m_readBuffer.constData(), n);
    }
}

// Pieces cut at the last line feed of each mebibyte read, converted on
// several threads, handed on in order. A line too long for a piece sends the
// rest of the input down the stream, from that line's start.
bool TextReader::readInPieces(FileIo::InputFile &in, TextEncoding encoding, QByteArray pending, Output &output)
{
    TextPieces pieces(encoding, m_chain);
    qint64 offset = 0; // where pending starts in the input
    bool atEnd = false;
    const auto handOnOldest = [&] {
        const TextPieces::Converted piece = pieces.takeOldest();
        if (piece.error != TextTranscoder::Error::None)
            return failDecoding(output.path, encoding, piece.error, piece.errorOffset);
        m_state.report();
        return handOn(piece.text, output) && !m_state.cancelled();
    };
    const auto readMore = [&] {
        const qsizetype at = pending.size();
        pending.resize(at + TextPieces::PieceSize);
        const qint64 n = readInput(in, output.path, pending.data() + at, TextPieces::PieceSize);
        if (n < 0)
            return false;
        pending.truncate(at + n);
        atEnd = n == 0;
        return true;
    };
    for (;;) {
        while (!atEnd && pending.size() < TextPieces::PieceSize) {
            if (!readMore())
                return false;
        }
        const qsizetype cut = atEnd ? pending.size() : pending.lastIndexOf('\n') + 1;
        if (cut == 0 && !atEnd && pending.size() < TextPieces::LongestPiece) {
            if (!readMore())
                return false;
            continue;
        }
        if (cut == 0) {
            while (!pieces.isEmpty()) {
                if (!handOnOldest())
                    return false;
            }
            if (atEnd) // the last piece ended with the input
                return true;
            TextTranscoder transcoder(encoding);
            transcoder.resumeAt(offset);
            return readStream(in, transcoder, pending, atEnd, output);
        }
        const bool last = atEnd && cut == pending.size();
        pieces.add(pending.first(cut), offset, last);
        offset += cut;
        pending.remove(0, cut);
        while (pieces.isFull() || (last && !pieces.isEmpty())) {
            if (!handOnOldest())
                return false;
        }
        if (last)
            return true;
    }
}
