#pragma once

#include "EncodingDetection.h"
#include "LineBreaks.h"
#include "MergeOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

class MergeRunState;
class MergeSink;
class TextChain;

// What the merge puts between inputs: a line break after a text that lacks
// one, when another text follows, and each input's heading. Inputs joined as
// they are get theirs from one look at every input when the merge starts;
// decoded ones tell at their turn.
class MergeJoins
{
public:
    // options as normalized().
    MergeJoins(MergeRunState &state, const QStringList &inputs, const MergeOptions &options);

    bool isActive() const { return m_options.addLineBreaks || !m_options.headings.isEmpty(); }
    // Looks at every input, where the joins need it; false when cancelled.
    bool prepare();

    // The encoding an input not decoded is taken to be in, for what the merge
    // adds to it: its own; for an ASCII one the encoding most others use (an
    // ASCII file says nothing about which one the reader will choose); UTF-8
    // for one not recognised as text.
    TextEncoding ownEncoding(qsizetype index) const;
    // Before input index: the break owed to the text before it, then its
    // heading, if any. decoded: through the chain's added text.
    bool putBefore(qsizetype index, MergeSink &sink, bool decoded, TextChain &chain);
    // Before the first text of a decoded input.
    bool putOwed(MergeSink &sink, bool decoded);
    // After an input not decoded, from what prepare() saw.
    bool afterBytes(qsizetype index, MergeSink &sink);
    // After a decoded input that produced text, from how it ended.
    void afterText(bool endsWithLineBreak, LineBreakStyle style);

private:
    LineBreakStyle breakOrDefault(LineBreakStyle style) const;
    void owe(bool endsWithLineBreak, LineBreakStyle style, TextEncoding encoding);

    MergeRunState &m_state;
    const QStringList &m_inputs;
    const MergeOptions &m_options;
    // Each input's text as detected at the start, when the joins need it.
    QList<TextProperties> m_text;
    // With headings: each input's first line, to leave out a heading it already is.
    QStringList m_firstLines;
    LineBreakStyle m_defaultBreak;
    TextEncoding m_asciiEncoding = TextEncoding::Utf8;
    qsizetype m_lastText = -1; // the last input that holds text, as detected at the start
    // The break owed after a text, written only when another text follows:
    // decoded inputs tell only at their turn whether they hold text.
    LineBreakStyle m_owed = LineBreakStyle::None;
    TextEncoding m_owedEncoding = TextEncoding::Utf8;
};
