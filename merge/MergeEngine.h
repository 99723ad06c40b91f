#pragma once

#include "ChineseConverter.h"
#include "Encodings.h"
#include "FileError.h"
#include "OutputEncoder.h"
#include "TextTranscoder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QIODevice;

struct MergeResult
{
    enum Status { Succeeded, Cancelled, Failed };
    // What stopped a failed merge; the fields below it say the rest.
    enum class Problem {
        None,
        File,              // a file call failed: fileError
        UncertainEncoding, // too little text to be sure of an input's encoding: encoding is the guess
        Conversion,        // an input could not be converted: conversionError at errorOffset, in encoding
        Unencodable,       // outputEncoding has no code for character, on line of the input (0: in its heading)
        NoRoom,            // the output's volume has bytesAvailable, the result needs bytesNeeded
        Dictionaries,      // the Chinese conversion's dictionaries did not load: dictionaryError
    };

    Status status = Succeeded;
    // On failure: the file that failed as it was given (empty for an output
    // device), which side it was, and why.
    QString failedPath;
    bool failedOnOutput = false;
    Problem problem = Problem::None;
    FileIo::FileError fileError;
    TextEncoding encoding = TextEncoding::Unknown;
    TextTranscoder::Error conversionError = TextTranscoder::Error::None;
    qint64 errorOffset = -1;
    OutputEncoding outputEncoding = OutputEncoding::Utf8; // what the inputs were being converted to
    char32_t character = 0;
    qint64 line = 0;
    QString dictionaryError;
    qint64 bytesNeeded = 0;
    qint64 bytesAvailable = 0;
    qint64 bytesWritten = 0;

    bool ok() const { return status == Succeeded; }
    // An input that could not be converted to the output's encoding.
    bool failedOnConversion() const
    {
        return problem == Problem::UncertainEncoding || problem == Problem::Conversion
            || problem == Problem::Unencodable;
    }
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
    // Anything but Unchanged converts: each input is decoded from its
    // encoding, its byte-order mark dropped, and written in this one (a
    // byte-order mark only at the start of the output). The encoding is
    // detected at the input's turn from the same open that reads it. An input
    // not recognised as text, recognised only uncertainly, not valid in its
    // encoding, or holding a character the output's encoding cannot hold
    // fails the merge.
    OutputEncoding encoding = OutputEncoding::Unchanged;
    // Other than Keep: every line break of the inputs and every one added
    // becomes this style. That needs the text decoded, so it converts too,
    // to UTF-8 when encoding is Unchanged.
    OutputLineBreaks lineBreaks = OutputLineBreaks::Keep;
    // Between an input that holds text and does not end with a line break and
    // the next input that holds text: one break in the style of the first one's
    // breaks (the style most inputs use when it has none; the style lineBreaks
    // names, if any), in its encoding. Never after the last text, whatever
    // empty or unrecognised inputs follow.
    bool addLineBreaks = false;
    // Per input, in order: the encoding a person chose for it, used instead of
    // detection. Unknown, or no entry: detected.
    QList<TextEncoding> chosenEncodings;
    // When not empty, one per input: written before the input's content on a
    // line of its own, then an empty line; in the output's encoding when
    // converting, else in the input's encoding (after its byte-order mark),
    // with the line breaks an added break would have. A heading also needs the
    // text before it to end with a line break, so one is added there as
    // addLineBreaks would.
    QStringList headings;
    // Other than None: the decoded text, headings included, converted between
    // Simplified and Traditional Chinese a line at a time; it converts too, to
    // UTF-8 when encoding is Unchanged.
    ChineseConversion chinese = ChineseConversion::None;

    bool converts() const
    {
        return encoding != OutputEncoding::Unchanged || lineBreaks != OutputLineBreaks::Keep
            || chinese != ChineseConversion::None;
    }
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
