#include "TextSteps.h"

#include "ChineseConverter.h"
#include "MergeOptions.h"
#include "MergeRunState.h"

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

} // namespace

TextChain::TextChain() = default;
TextChain::~TextChain() = default;

bool TextChain::build(const MergeOptions &options, MergeRunState &state)
{
    // The order matters. A step that drops lines goes first, on the text as
    // written; then 简繁; a step that tidies the text goes after it, on the
    // text as the reader will read it.
    if (options.chinese != ChineseConversion::None) {
        auto chinese = std::make_unique<ChineseStep>(options.chinese);
        if (!chinese->isValid())
            return state.fail(MergeResult::dictionariesMissing(chinese->errorString()));
        append(std::move(chinese));
    }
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
        if (last)
            m_steps[i]->endInput(out);
        piece = out;
    }
    return piece;
}

QString TextChain::added(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    bool changed = false;
    for (const auto &step : m_steps) {
        if (!step->appliesToAddedText())
            continue;
        QByteArray out;
        step->feed(utf8, out);
        step->endInput(out);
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
