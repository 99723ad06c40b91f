#pragma once

#include "MergeOptions.h"
#include "MergeResult.h"
#include "MergeRunState.h"
#include "TextReader.h"

#include <QStringList>

class QIODevice;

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
MergeResult mergeFiles(
    const QStringList &inputs, QIODevice *output, const MergeControl &control = {}, const MergeOptions &options = {});
