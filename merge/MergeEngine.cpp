#include "MergeEngine.h"

#include "FileIo.h"
#include "MergeJoins.h"
#include "MergeSink.h"
#include "EpubOutput.h"
#include "OutputTarget.h"
#include "TextOutput.h"
#include "TextSteps.h"

#include <memory>

namespace {

// Inputs are measured in one pass before anything is written; look for a
// cancel this often.
constexpr int CheckBetweenCancels = 64;

// Refuses missing inputs and anything but regular files before a byte is
// written; the sizes found make the total.
bool checkInputs(const QStringList &inputs, MergeRunState &state)
{
    qint64 total = 0;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (i % CheckBetweenCancels == 0 && state.cancelled())
            return false;
        qint64 size = 0;
        FileIo::FileError error;
        if (FileIo::kindOf(inputs.at(i), &size, &error) != FileIo::FileKind::Regular)
            return state.failFile(inputs.at(i), false, error);
        total += size;
    }
    state.setTotal(total);
    return true;
}

// The loop over the inputs: each one opened, read as text or as bytes, and
// handed to the sink with what the joins put between them.
class MergeRun
{
public:
    MergeRun(MergeRunState &state, const QStringList &inputs, const MergeOptions &options, MergeSink &sink,
        TextChain &chain)
        : m_state(state)
        , m_inputs(inputs)
        , m_options(options)
        , m_sink(sink)
        , m_decode(options.converts() || sink.needsText())
        , m_chain(chain)
        , m_joins(state, inputs, options)
        , m_reader(state, m_chain, options.encoding)
    { }

    // False when failed or cancelled; the state says which.
    bool run();
    // Per rule for removing lines, how many lines each removed.
    QList<qint64> removedLines() const { return m_chain.removedLines(); }

private:
    bool mergeInput(qsizetype index);

    MergeRunState &m_state;
    const QStringList &m_inputs;
    const MergeOptions &m_options;
    MergeSink &m_sink;
    const bool m_decode;
    TextChain &m_chain;
    MergeJoins m_joins;
    TextReader m_reader;
};

bool MergeRun::run()
{
    Q_ASSERT(m_options.headings.isEmpty() || m_options.headings.size() == m_inputs.size());
    if (!m_sink.start() || (m_decode && !m_chain.build(m_options, m_state)) || !m_joins.prepare())
        return false;
    m_state.setInputLines([this](qint64 line) { return m_chain.inputLine(line); });
    for (qsizetype i = 0; i < m_inputs.size(); ++i) {
        if (m_state.cancelled() || !mergeInput(i))
            return false;
        m_state.report();
    }
    if (!m_sink.finish())
        return false;
    m_state.setTotal(m_state.done());
    m_state.report();
    return true;
}

bool MergeRun::mergeInput(qsizetype index)
{
    const QString &path = m_inputs.at(index);
    FileIo::InputFile in;
    FileIo::FileError error;
    if (!in.open(path, &error))
        return m_state.failFile(path, false, error);
    // Most merges add nothing between inputs: their many small inputs then
    // cost no call to the joins.
    const bool joins = m_joins.isActive();
    static const QString noTitle;
    const QString &title = index < m_options.headings.size() ? m_options.headings.at(index) : noTitle;
    const MergeInput input { index, title, path, joins ? m_joins.ownEncoding(index) : TextEncoding::Utf8 };
    if (!m_sink.beginInput(input) || (joins && !m_joins.putBefore(index, m_sink, m_decode, m_chain)))
        return false;
    InputEnd end;
    if (!m_decode)
        return m_sink.copy(in) && m_sink.endInput(&end) && (!joins || m_joins.afterBytes(index, m_sink));
    bool produced = false;
    const auto putOwed = [this] { return m_joins.putOwed(m_sink, true); };
    if (!m_reader.read(
            in, path, m_options.chosenEncodings.value(index, TextEncoding::Unknown), m_sink, putOwed, &produced)
        || !m_sink.endInput(&end))
        return false;
    if (produced)
        m_joins.afterText(end.endsWithLineBreak, end.commonLineBreak);
    return true;
}

// The output the options ask for, writing into target. A new kind of output
// is a new MergeSink, chosen here.
std::unique_ptr<MergeSink> makeSink(MergeRunState &state, OutputTarget &target, const MergeOptions &options,
    const QStringList &inputs, TextChain &chain)
{
    if (options.format == OutputFormat::Epub)
        return std::make_unique<EpubOutput>(state, target, options, inputs, chain);
    return std::make_unique<TextOutput>(state, target, options);
}

} // namespace

MergeResult mergeFiles(
    const QStringList &inputs, const QString &outputPath, const MergeControl &control, const MergeOptions &options)
{
    const MergeOptions normalized = options.normalized();
    MergeRunState state(control);
    FileTarget target(state, outputPath);
    TextChain chain;
    const std::unique_ptr<MergeSink> sink = makeSink(state, target, normalized, inputs, chain);
    MergeRun merge(state, inputs, normalized, *sink, chain);
    if (!target.resolve() || !checkInputs(inputs, state) || !target.checkRoom(state.total()) || !target.create()
        || !merge.run() || !target.makeDurable() || !target.commit()) {
        MergeResult r = state.result();
        if (r.failedOnOutput)
            r.failedPath = outputPath;
        return r;
    }
    state.succeed(target.written(), merge.removedLines());
    return state.result();
}

MergeResult mergeFiles(
    const QStringList &inputs, QIODevice *output, const MergeControl &control, const MergeOptions &options)
{
    const MergeOptions normalized = options.normalized();
    MergeRunState state(control);
    DeviceTarget target(state, output);
    TextChain chain;
    const std::unique_ptr<MergeSink> sink = makeSink(state, target, normalized, inputs, chain);
    MergeRun merge(state, inputs, normalized, *sink, chain);
    if (checkInputs(inputs, state) && merge.run())
        state.succeed(target.written(), merge.removedLines());
    return state.result();
}
