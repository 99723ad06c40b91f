/*
 * Dry-runs the line-removal rules over a list of inputs and gathers what they would take. Each
 * input goes through the text reader into a chain whose one step wraps the line remover; a handler
 * on the remover fills the preview, and a sink drops the text that comes out. One run state, chain
 * and remover serve all inputs in turn, so an input that breaks off must be closed before the next
 * is read.
 */
#include "RemovalPreview.h"

#include "FileIo.h"
#include "LineRemover.h"
#include "MergeRunState.h"
#include "MergeSink.h"
#include "TextReader.h"
#include "TextSteps.h"

namespace {

// The text steps' end of the road: nothing is kept.
class DiscardingSink : public MergeSink
{
public:
    // Every call here reports success, since false would tell the caller that the merge had failed
    // or been cancelled.
    bool needsText() const override { return true; }
    bool start() override { return true; }
    bool beginInput(const MergeInput &) override { return true; }
    bool addedText(const QString &) override { return true; }
    bool text(QByteArrayView) override { return true; }
    bool bytes(QByteArrayView) override { return true; }
    bool copy(FileIo::InputFile &) override { return true; }
    bool endInput(InputEnd *) override { return true; }
    bool finish() override { return true; }
};

// The remover as the merge's first step, telling the preview what it takes.
class PreviewStep : public TextStep
{
public:
    PreviewStep(const RemovalRules &rules, RemovalPreview &preview)
        : m_remover(rules)
        , m_preview(preview)
    {
        // The handler captures this and reads m_input when a line is removed, so setInput() has to
        // come before the input's text.
        m_remover.setRemovedHandler([this](qsizetype rule, qint64 line, QByteArrayView text) {
            RemovalPreview::PerRule &r = m_preview.rules[rule];
            ++r.count;
            // Counting goes on once the examples are full: five removed lines give a count of 5
            // and the first 3 as examples.
            if (r.examples.size() < RemovalPreview::MaxExamples)
                r.examples.append({ m_input, line, QString::fromUtf8(text) });
        });
    }

    void setInput(qsizetype input) { m_input = input; }
    // After an input that stopped being text part of the way: its held line
    // is judged, so that the next input starts afresh.
    void closeInput() { m_failed = !m_remover.finish(m_out); }
    const LineRemover &remover() const { return m_remover; }

    void feed(QByteArrayView utf8, QByteArray &) override { m_failed = !m_remover.feed(utf8, m_out); }
    void endInput(QByteArray &) override { m_failed = !m_remover.finish(m_out); }
    bool failed() const override { return m_failed; }

private:
    LineRemover m_remover;
    RemovalPreview &m_preview;
    QByteArray m_out; // never read: the preview writes nothing
    qsizetype m_input = 0;
    bool m_failed = false;
};

} // namespace

RemovalPreview previewRemoval(const RemovalRules &rules, const QStringList &inputs,
    const QList<TextEncoding> &chosenEncodings, const std::atomic<bool> *cancel)
{
    RemovalPreview preview;
    // The handler indexes this list by rule, so it needs its full length before any text is fed.
    preview.rules.resize(rules.size());
    MergeControl control;
    control.cancel = cancel;
    MergeRunState state(control);
    TextChain chain;
    auto step = std::make_unique<PreviewStep>(rules, preview);
    // The chain takes ownership in the next line; this pointer keeps the step reachable for as
    // long as the chain lives.
    PreviewStep *previewStep = step.get();
    chain.append(std::move(step));
    TextReader reader(state, chain, OutputEncoding::Utf8);
    DiscardingSink sink;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (state.cancelled()) {
            preview.cancelled = true;
            break;
        }
        previewStep->setInput(i);
        FileIo::InputFile in;
        FileIo::FileError error;
        bool produced = false;
        if (in.open(inputs.at(i), &error)
            && reader.read(
                in, inputs.at(i), chosenEncodings.value(i, TextEncoding::Unknown), sink, [] { return true; },
                &produced))
            continue;
        // A false read has several causes, so cancellation and a rule that gave up are ruled out
        // first; only what remains, a failed open included, counts as skipped.
        if (state.result().status == MergeResult::Cancelled) {
            preview.cancelled = true;
            break;
        }
        if (chain.failed()) {
            preview.failedRule = previewStep->remover().failedRule();
            preview.failedInput = i;
            preview.failedLine = previewStep->remover().failedLine();
            break;
        }
        preview.skipped.append(i);
        previewStep->closeInput();
    }
    return preview;
}
