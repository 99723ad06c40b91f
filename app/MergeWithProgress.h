#pragma once

#include "merge/MergeEngine.h"

class QWidget;

// Runs a merge off the UI thread with the busy cursor. A short merge shows
// nothing else; one that lasts longer than about a second shows a modal
// progress dialog whose cancel button stops it.
MergeResult mergeWithProgress(QWidget *parent, const QStringList &inputs, const QString &outputPath,
                              const MergeOptions &options = {});

// The warning for a merge that failed: which file, and why.
QString mergeFailureText(const MergeResult &result);
