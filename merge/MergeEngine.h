#pragma once

#include "Encodings.h"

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
    // total: the inputs' sizes when the merge started (done may pass it if
    // they grow meanwhile).
    std::function<void(qint64 done, qint64 total)> progress;
    // Called on the merging thread once every byte is written, while the
    // output is being made durable (synced of total bytes so far), before it
    // takes its name. Not called for a merge into a device.
    std::function<void(qint64 synced, qint64 total)> flushing;
    // May be set from any thread, until the output takes its name (during
    // the flush too); the merge stops soon after and writes nothing.
    const std::atomic<bool> *cancel = nullptr;
};

// What a merge does to the text besides joining it. All off: the inputs'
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
    // When not empty, one per input: written before the input's content on a
    // line of its own, then an empty line; in UTF-8 when converting, else in
    // the input's encoding (after its byte-order mark), with the line breaks
    // an added break would have. A heading also needs the text before it to
    // end with a line break, so one is added there as addLineBreaks would.
    QStringList headings;
};

// The heading of an input shown under this name: without a ".txt" suffix
// (in any case), and on one line.
QString mergeHeading(const QString &shownName);

// Inputs being converted are read in pieces of this size.
inline constexpr qint64 MergeConvertReadSize = 256 * 1024;

// Writes the bytes of every input, in order, to outputPath, which appears
// only when complete and on the disk: on failure or cancellation a file
// already there stays as it was. The output may be one of the inputs.
// Inputs must be regular files, and the output a regular file or a new name
// (a symbolic link to a regular file is followed and kept); anything else,
// like a name that did not survive decoding, fails before a byte is written,
// as does an output volume without room for the inputs' total.
MergeResult mergeFiles(const QStringList &inputs, const QString &outputPath, const MergeControl &control = {},
                       const MergeOptions &options = {});

// The same into an open device; what it received before a failure stays there.
// Inputs are checked as above.
MergeResult mergeFiles(const QStringList &inputs, QIODevice *output, const MergeControl &control = {},
                       const MergeOptions &options = {});
