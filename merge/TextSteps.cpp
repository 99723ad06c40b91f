#include "TextSteps.h"

#include "ChineseConverter.h"
#include "LineRemover.h"
#include "MergeOptions.h"
#include "MergeRunState.h"
#include "ParagraphTidier.h"

#include <algorithm>
#include <utility>

namespace {

// Simplified or Traditional Chinese, by phrases; it holds back an unfinished
// line, so a phrase is never cut by a read. Headings are converted too.
class ChineseStep : public TextStep
{
public:
    explicit ChineseStep(ChineseConversion conversion)
        : m_conversion(conversion)
        , m_converter(conversion)
    { }

    bool isValid() const { return m_converter.isValid(); }
    QString errorString() const { return m_converter.errorString(); }

    void feed(QByteArrayView utf8, QByteArray &out) override { m_converter.feed(utf8, out); }
    void endInput(QByteArray &out) override { m_converter.finish(out); }
    bool appliesToAddedText() const override { return true; }
    // Phrases never span a line break, and a long line is cut from its own
    // text alone.
    std::unique_ptr<TextStep> copyForPiece() const override { return std::make_unique<ChineseStep>(m_conversion); }

private:
    ChineseConversion m_conversion;
    ChineseConverter m_converter;
};

// The lines the rules name, gone; each rule counts what it removed. It sees
// the text as written, before 简繁, and never the headings the merge adds.
class RemoveLinesStep : public TextStep
{
public:
    explicit RemoveLinesStep(const RemovalRules &rules)
        : m_remover(rules)
    { }

    const LineRemover &remover() const { return m_remover; }

    void beginInput() override { m_failed = false; }
    void feed(QByteArrayView utf8, QByteArray &out) override { m_failed = !m_remover.feed(utf8, out); }
    void endInput(QByteArray &out) override { m_failed = !m_remover.finish(out); }
    bool failed() const override { return m_failed; }
    MergeResult failure(const QString &path) const override
    {
        return MergeResult::ruleGaveUp(path, m_remover.rules().at(m_remover.failedRule()), m_remover.failedLine());
    }
    qint64 inputLine(qint64 line) const override { return m_remover.inputLine(line); }

private:
    LineRemover m_remover;
    bool m_failed = false;
};

// Paragraphs laid out alike, on the text as the reader will read it (after
// 简繁). A heading the merge inserts is never indented.
class TidyStep : public TextStep
{
public:
    void feed(QByteArrayView utf8, QByteArray &out) override { m_tidier.feed(utf8, out); }
    void endInput(QByteArray &out) override { m_tidier.finish(out); }
    bool appliesToAddedText() const override { return true; }
    void added(QByteArrayView utf8, QByteArray &out) override { m_tidier.feedAdded(utf8, out); }
    qint64 inputLine(qint64 line) const override { return m_tidier.inputLine(line); }

private:
    ParagraphTidier m_tidier;
};

} // namespace

TextChain::TextChain() = default;
TextChain::~TextChain() = default;

bool TextChain::build(const MergeOptions &options, MergeRunState &state)
{
    // The order matters: decode → remove lines → 简繁 → tidy → encode. A
    // step that drops lines goes first, on the text as written; then 简繁; a
    // step that tidies the text goes after it, on the text as the reader
    // will read it.
    if (!options.removalRules.isValid())
        return state.fail(MergeResult::rulesRefused(options.removalRules.error()));
    if (!options.removalRules.isEmpty()) {
        auto remove = std::make_unique<RemoveLinesStep>(options.removalRules);
        const LineRemover *remover = &remove->remover();
        m_removedLines = [remover] { return remover->counts(); };
        append(std::move(remove));
    }
    if (options.chinese != ChineseConversion::None) {
        auto chinese = std::make_unique<ChineseStep>(options.chinese);
        if (!chinese->isValid())
            return state.fail(MergeResult::dictionariesMissing(chinese->errorString()));
        append(std::move(chinese));
    }
    if (options.tidyParagraphs)
        append(std::make_unique<TidyStep>());
    return true;
}

void TextChain::append(std::unique_ptr<TextStep> step)
{
    m_steps.push_back(std::move(step));
    m_pieces.emplace_back();
}

void TextChain::beginInput()
{
    for (const auto &step : m_steps)
        step->beginInput();
}

QByteArrayView TextChain::feed(QByteArrayView utf8, bool last)
{
    QByteArrayView piece = utf8;
    for (size_t i = 0; i < m_steps.size(); ++i) {
        QByteArray &out = m_pieces[i];
        out.resize(0); // keeps its capacity
        m_steps[i]->feed(piece, out);
        if (last && !m_steps[i]->failed())
            m_steps[i]->endInput(out);
        if (m_steps[i]->failed()) {
            m_failed = m_steps[i].get();
            return {};
        }
        piece = out;
    }
    return piece;
}

qint64 TextChain::inputLine(qint64 line) const
{
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step)
        line = (*step)->inputLine(line);
    return line;
}

QList<qint64> TextChain::removedLines() const
{
    return m_removedLines ? m_removedLines() : QList<qint64>();
}

QString TextChain::added(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    bool changed = false;
    for (const auto &step : m_steps) {
        if (!step->appliesToAddedText())
            continue;
        QByteArray out;
        step->added(utf8, out);
        utf8 = std::move(out);
        changed = true;
    }
    return changed ? QString::fromUtf8(utf8) : text;
}

bool TextChain::splitsAtLines() const
{
    return std::all_of(m_steps.begin(), m_steps.end(), [](const auto &step) { return step->copyForPiece() != nullptr; });
}

std::unique_ptr<TextChain> TextChain::copyForPiece() const
{
    auto copy = std::make_unique<TextChain>();
    for (const auto &step : m_steps) {
        std::unique_ptr<TextStep> piece = step->copyForPiece();
        if (!piece)
            return nullptr;
        copy->append(std::move(piece));
    }
    return copy;
}
