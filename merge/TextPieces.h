#pragma once

#include "Encodings.h"
#include "TextTranscoder.h"

#include <QByteArray>
#include <QThreadPool>

#include <deque>
#include <memory>

class TextChain;

// One input's text converted in pieces on several threads and handed on in
// order. A piece starts after a line feed (or at the input's start) and ends
// with one (or at the input's end), so each is decoded on its own (no
// character spans a line feed in a byte-oriented encoding) and put through
// its own copy of steps that work line by line: the result is byte for byte
// the one the input gives read in one stream. Memory is bounded by the
// pieces in flight.
class TextPieces
{
public:
    // Whether an input in encoding is worth cutting so and can be: steps to
    // run (decoding alone goes as fast as the output is written, and pieces
    // only add copies), all working line by line, a byte-oriented encoding
    // (UTF-16's line feed is two bytes, either way round), and cores to spare.
    static bool canSplit(TextEncoding encoding, const TextChain &chain);

    TextPieces(TextEncoding encoding, const TextChain &chain);
    ~TextPieces();
    TextPieces(const TextPieces &) = delete;
    TextPieces &operator=(const TextPieces &) = delete;

    // The size a piece is cut at (the line feed before it), and the most a
    // line may hold before the input is read in one stream instead.
    static constexpr qsizetype PieceSize = 1024 * 1024;
    static constexpr qsizetype LongestPiece = 8 * 1024 * 1024;

    // Starts converting raw, which begins offset bytes into the input; last
    // for the input's last piece.
    void add(QByteArray raw, qint64 offset, bool last);
    bool isFull() const { return qsizetype(m_inFlight.size()) >= m_maxInFlight; }
    bool isEmpty() const { return m_inFlight.empty(); }

    struct Converted
    {
        QByteArray text;
        TextTranscoder::Error error = TextTranscoder::Error::None;
        qint64 errorOffset = -1; // in the input
    };
    // Waits for the oldest piece added and takes its result.
    Converted takeOldest();

private:
    struct Job;

    TextEncoding m_encoding;
    const TextChain &m_chain;
    QThreadPool m_pool;
    qsizetype m_maxInFlight;
    std::deque<std::shared_ptr<Job>> m_inFlight;
};
