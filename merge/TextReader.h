#pragma once

#include "Encodings.h"
#include "OutputEncoder.h"
#include "TextTranscoder.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace FileIo {
class InputFile;
}
class MergeRunState;
class MergeSink;
class TextChain;

// Inputs being converted are read in pieces of this size.
inline constexpr qint64 MergeConvertReadSize = 256 * 1024;

// Reads one input as text: its encoding found in the bytes this open reads
// (or the one a person chose), decoded to UTF-8, put through the text steps
// and handed to the sink a piece at a time, so memory stays flat whatever
// the input's size.
class TextReader
{
public:
    // to: what the output is written in, for the facts of a failure.
    TextReader(MergeRunState &state, TextChain &chain, OutputEncoding to);

    // False when failed or cancelled. beforeText runs before the first piece
    // of text reaches the sink (not at all for an input without any);
    // *produced says whether it did.
    bool read(FileIo::InputFile &in, const QString &path, TextEncoding chosen, MergeSink &sink,
        const std::function<bool()> &beforeText, bool *produced);

private:
    // Where the text of the input being read goes.
    struct Output
    {
        const QString &path;
        MergeSink &sink;
        const std::function<bool()> &beforeText;
        bool *produced;
    };
    bool readStream(FileIo::InputFile &in, TextTranscoder &transcoder, QByteArrayView chunk, bool atEnd,
        Output &output);
    bool readInPieces(FileIo::InputFile &in, TextEncoding encoding, QByteArray pending, Output &output);
    bool handOn(QByteArrayView text, Output &output);
    bool failDecoding(const QString &path, TextEncoding encoding, TextTranscoder::Error error, qint64 offset);
    qint64 readInput(FileIo::InputFile &in, const QString &path, char *data, qint64 maxSize);
    bool readHead(FileIo::InputFile &in, const QString &path, qint64 *got, bool *atEnd);

    MergeRunState &m_state;
    TextChain &m_chain;
    const OutputEncoding m_to;
    QByteArray m_readBuffer;
    QByteArray m_decoded;
};
