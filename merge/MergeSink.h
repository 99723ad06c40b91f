#pragma once

#include "Encodings.h"
#include "LineBreaks.h"

#include <QByteArrayView>
#include <QString>

namespace FileIo {
class InputFile;
}

// One input as a sink sees it; it stays valid until the input's endInput().
struct MergeInput
{
    qsizetype index = 0;
    const QString &title; // its heading (the name shown without ".txt"); empty without headings
    const QString &path; // as given
    // What text the merge adds to it is written in when it is not decoded:
    // its own encoding (see MergeJoins::ownEncoding()).
    TextEncoding ownEncoding = TextEncoding::Utf8;
};

// How an input's text ended, as the sink wrote it, for the break the next
// input may need before it.
struct InputEnd
{
    bool endsWithLineBreak = true;
    LineBreakStyle commonLineBreak = LineBreakStyle::None;
};

// Where a merge's output goes: one class per kind of output, fed by the same
// loop (MergeEngine.cpp). For each input, in order: beginInput(), then either
// its decoded text (addedText() and text()) or, when no input needs decoding,
// its bytes (bytes() and copy()), then endInput(); finish() after the last.
// Each call returns false once the merge failed or was cancelled, having said
// why in the run's state.
class MergeSink
{
public:
    virtual ~MergeSink() = default;

    // Whether every input must be decoded even where the options would join
    // the bytes as they are (a book, say). The loop then decodes to UTF-8.
    virtual bool needsText() const = 0;
    // Before the first input.
    virtual bool start() = 0;
    virtual bool beginInput(const MergeInput &input) = 0;
    // Text the merge adds before the input's content: a line break the text
    // before it lacks, a heading with its breaks. Decoded inputs: UTF-8, the
    // text steps applied. Inputs not decoded: written in the input's own
    // encoding, after the byte-order mark the input starts with.
    virtual bool addedText(const QString &text) = 0;
    // The input's decoded text after the text steps, in pieces cut anywhere.
    virtual bool text(QByteArrayView utf8) = 0;
    // Bytes written as they are: a break added after an input that is not
    // decoded, in its encoding.
    virtual bool bytes(QByteArrayView bytes) = 0;
    // The rest of an input that is not decoded, its bytes as they are.
    virtual bool copy(FileIo::InputFile &in) = 0;
    // After the input's content; end says how its decoded text ended.
    virtual bool endInput(InputEnd *end) = 0;
    // After the last input: everything is written.
    virtual bool finish() = 0;
};
