#pragma once

#include "Encodings.h"
#include "RemovalRules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

// What rules for removing lines would remove from a list of inputs, without
// writing anything: per rule its count and the first few lines it takes, with
// their input. Each input is read as the merge reads it (its encoding
// detected from the same bytes, or the one a person chose); one that cannot
// be read as text is named among the skipped.
struct RemovalPreview
{
    struct Example
    {
        qsizetype input = 0;
        qint64 line = 0; // from one
        QString text;
    };
    struct PerRule
    {
        qint64 count = 0;
        QList<Example> examples;
    };

    QList<PerRule> rules; // in the rules' order
    QList<qsizetype> skipped; // inputs not read as text
    qsizetype failedRule = -1; // an expression that gave up, on failedInput's failedLine
    qsizetype failedInput = -1;
    qint64 failedLine = 0;
    bool cancelled = false;

    static constexpr qsizetype MaxExamples = 3;
};

// Runs on any thread; cancel may be set from another one.
RemovalPreview previewRemoval(const RemovalRules &rules, const QStringList &inputs,
    const QList<TextEncoding> &chosenEncodings, const std::atomic<bool> *cancel = nullptr);
