#pragma once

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

// Writes the bytes of every input, in order, to outputPath, which appears
// only when complete: on failure or cancellation a file already there stays
// as it was. The output may be one of the inputs.
MergeResult MergeFiles(const QStringList &inputs, const QString &outputPath, const MergeControl &control = {});

// The same into an open device; what it received before a failure stays there.
MergeResult MergeFiles(const QStringList &inputs, QIODevice *output, const MergeControl &control = {});
