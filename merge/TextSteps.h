#pragma once

#include "MergeResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class MergeRunState;
struct MergeOptions;

// One step on the decoded text of each input, between decoding and the
// output: fed UTF-8 in pieces of any size, producing UTF-8. A step that works
// on lines holds back an incomplete one until the next piece or the input's
// end completes it.
class TextStep
{
public:
    virtual ~TextStep() = default;

    virtual void beginInput() { }
    // Appends what the next piece becomes to out.
    virtual void feed(QByteArrayView utf8, QByteArray &out) = 0;
    // After the input's last piece: what the step still held.
    virtual void endInput(QByteArray &out) = 0;
    // Whether text the merge adds (headings) passes through this step too.
    virtual bool appliesToAddedText() const { return false; }
    // Such text, whole: its first line a heading, then its breaks.
    virtual void added(QByteArrayView utf8, QByteArray &out)
    {
        feed(utf8, out);
        endInput(out);
    }

    // A step that can fail says so after the piece that failed; the merge
    // then stops with what failure() says.
    virtual bool failed() const { return false; }
    virtual MergeResult failure(const QString &path) const { return MergeResult::fileFailed(path, false, {}); }

    // The line of the current input that line (from one) of the step's
    // output came from; a step that drops lines moves them.
    virtual qint64 inputLine(qint64 line) const { return line; }

    // A fresh step of the same kind for a piece of an input that starts and
    // ends at line ends, where what the step makes of a line depends on that
    // line alone (so pieces may be converted apart, on several threads); null
    // for a step that carries anything from line to line.
    virtual std::unique_ptr<TextStep> copyForPiece() const { return nullptr; }
};

// The steps a merge's options ask for, in the order they apply.
class TextChain
{
public:
    TextChain();
    ~TextChain();
    TextChain(const TextChain &) = delete;
    TextChain &operator=(const TextChain &) = delete;

    // Builds the chain for the options; false (the run's state says why) when
    // a step cannot work, before anything is written.
    bool build(const MergeOptions &options, MergeRunState &state);
    void append(std::unique_ptr<TextStep> step);

    void beginInput();
    // The piece after every step (last: the input's last piece); valid until
    // the next call.
    QByteArrayView feed(QByteArrayView utf8, bool last);
    // Added text through the steps that apply to it, as a whole.
    QString added(const QString &text);

    // After feed(): whether a step failed, and how, for the input at path.
    bool failed() const { return m_failed != nullptr; }
    MergeResult failure(const QString &path) const { return m_failed->failure(path); }
    // The line of the current input that line (from one) after every step was.
    qint64 inputLine(qint64 line) const;
    // Per rule for removing lines, how many lines each removed so far.
    QList<qint64> removedLines() const;
    // Whether every step can work on pieces apart (TextStep::copyForPiece()),
    // and a chain of such copies.
    bool splitsAtLines() const;
    bool isEmpty() const { return m_steps.empty(); }
    std::unique_ptr<TextChain> copyForPiece() const;

private:
    std::vector<std::unique_ptr<TextStep>> m_steps;
    const TextStep *m_failed = nullptr;
    std::function<QList<qint64>()> m_removedLines;
    std::vector<QByteArray> m_pieces; // each step's output, kept for its capacity
};
