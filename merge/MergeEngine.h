#pragma once

#include "text/Encodings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QIODevice;

struct MergeResult
{
    enum Status { Succeeded, Cancelled, Failed };

    Status status = Succeeded;
    // On failure: the file that failed as it was given (empty for an output
    // device), which side it was, and why, in words for the user.
    QString failedPath;
    bool failedOnOutput = false;
    bool failedOnConversion = false; // an input that could not be converted to UTF-8
    QString reason;
    qint64 bytesWritten = 0;

    bool ok() const { return status == Succeeded; }
};

struct MergeControl
{
    // Called on the merging thread after each input and every few MiB.
    // total is -1 while unknown: the inputs are measured only once a merge
    // has run for most of a second, so that short merges do not pay for it.
    std::function<void(qint64 done, qint64 total)> progress;
    // May be set from any thread; the merge stops soon after and writes nothing.
    const std::atomic<bool> *cancel = nullptr;
};

// What a merge does to the text besides joining it. Both off: the inputs'
// bytes, unchanged.
struct MergeOptions
{
    // Each input decoded from its encoding, written as UTF-8 without
    // byte-order marks. The encoding is detected at the input's turn from the
    // same open that reads it. An input not recognised as text, recognised
    // only uncertainly, or not valid in its encoding fails the merge.
    bool convertToUtf8 = false;
    // Between an input that holds text and does not end with a line break and
    // the next input that holds text: one break in the style of the first one's
    // breaks (the style most inputs use when it has none), in its encoding.
    // Never after the last text, whatever empty or unrecognised inputs follow.
    bool addLineBreaks = false;
    // Per input, in order: the encoding a person chose for it, used instead of
    // detection. Unknown, or no entry: detected.
    QList<TextEncoding> chosenEncodings;
};

// Inputs being converted are read in pieces of this size.
inline constexpr qint64 MergeConvertReadSize = 256 * 1024;

// Writes the bytes of every input, in order, to outputPath, which appears
// only when complete: on failure or cancellation a file already there stays
// as it was. The output may be one of the inputs.
MergeResult MergeFiles(const QStringList &inputs, const QString &outputPath, const MergeControl &control = {},
                       const MergeOptions &options = {});

// The same into an open device; what it received before a failure stays there.
MergeResult MergeFiles(const QStringList &inputs, QIODevice *output, const MergeControl &control = {},
                       const MergeOptions &options = {});
