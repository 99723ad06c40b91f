#pragma once

#include "Encodings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class LegacyDecoder;

// Converts one input, fed in chunks of any size, from its encoding to UTF-8
// without a byte-order mark. A leading byte-order mark is dropped; a character
// split between chunks is held back until it is complete. Undecodable input
// stops the conversion with its byte offset: nothing is ever replaced by U+FFFD.
// ASCII input is read as UTF-8, its superset, since only a prefix was looked at.
class TextTranscoder
{
public:
    explicit TextTranscoder(TextEncoding from);
    ~TextTranscoder();
    TextTranscoder(const TextTranscoder &) = delete;
    TextTranscoder &operator=(const TextTranscoder &) = delete;

    // Appends the UTF-8 of chunk to out. False once the input is found
    // undecodable; out then holds only what came before the bad bytes.
    bool feed(QByteArrayView chunk, QByteArray &out);
    // After the last chunk: false when the input ends inside a character.
    bool finish(QByteArray &out);
    // Before the first chunk: the input is fed from offset on, a character's
    // start (a leading byte-order mark is dropped only at offset 0), and
    // error offsets count from the input's start.
    void resumeAt(qint64 offset);

    enum class Error {
        None,
        UnknownEncoding, // nothing to convert from
        Unsupported,     // this system has no converter for the encoding
        Invalid,         // bytes that are not text in the encoding
        IncompleteAtEnd, // the input ends inside a character
    };
    bool hasError() const { return m_error != Error::None; }
    Error error() const { return m_error; }
    // Byte offset in the input of the first byte that could not be decoded
    // (0 for an encoding that cannot be converted at all); -1 when none.
    qint64 errorOffset() const { return m_errorOffset; }
    TextEncoding encoding() const { return m_from; }

    // Whether this system can convert from the encoding at all.
    static bool canConvert(TextEncoding from);

private:
    bool process(QByteArrayView chunk, QByteArray &out, bool last);
    // Each consumes the complete characters at the start of data and returns
    // their byte count, or -1 after fail() on an undecodable one.
    qsizetype decode(QByteArrayView data, QByteArray &out);
    qsizetype decodeUtf16(QByteArrayView data, QByteArray &out);
    qsizetype decodeLegacy(QByteArrayView data, QByteArray &out);
    void fail(qint64 offset, Error error);
    void failInvalid(qint64 offset);

    TextEncoding m_from;
    std::unique_ptr<LegacyDecoder> m_legacy;
    QByteArray m_carry;   // the start of a character the next chunk completes
    qint64 m_offset = 0;  // input offset of the first byte not yet consumed
    bool m_atStart = true;
    qint64 m_errorOffset = -1;
    Error m_error = Error::None;
};
