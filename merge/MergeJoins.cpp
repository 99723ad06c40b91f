#include "MergeJoins.h"

#include "MergeRunState.h"
#include "MergeSink.h"
#include "FileIo.h"
#include "TextSteps.h"
#include "TitleMatch.h"

#include <QHash>

#include <utility>

namespace {

// Detecting many inputs takes a while; look for a cancel this often.
constexpr int DetectBetweenChecks = 64;
// Enough of an input's start for its first line.
constexpr qint64 FirstLineBytes = 4096;

// For an added line break when no input has any to follow.
#ifdef Q_OS_WIN
constexpr LineBreakStyle NativeLineBreak = LineBreakStyle::CrLf;
#else
constexpr LineBreakStyle NativeLineBreak = LineBreakStyle::Lf;
#endif

bool holdsText(const TextProperties &text)
{
    return text.readable && text.encoding != TextEncoding::Unknown && text.hasText;
}

QString firstLineOf(const QString &path, const TextProperties &text, TextEncoding chosen)
{
    FileIo::InputFile file;
    FileIo::FileError error;
    if (!holdsText(text) || !file.open(path, &error))
        return {};
    QByteArray start(qsizetype(std::min(file.size(), FirstLineBytes)), Qt::Uninitialized);
    const qint64 got = file.readAt(0, start.data(), start.size());
    start.truncate(qsizetype(std::max<qint64>(got, 0)));
    return firstTextLine(start, chosen != TextEncoding::Unknown ? chosen : text.encoding);
}

// The style most of the counted breaks have; None when there are none.
LineBreakStyle mostUsed(qint64 crLf, qint64 lf, qint64 cr)
{
    if (crLf > 0 && crLf >= lf && crLf >= cr)
        return LineBreakStyle::CrLf;
    if (lf > 0 && lf >= cr)
        return LineBreakStyle::Lf;
    return cr > 0 ? LineBreakStyle::Cr : LineBreakStyle::None;
}

} // namespace

MergeJoins::MergeJoins(MergeRunState &state, const QStringList &inputs, const MergeOptions &options)
    : m_state(state)
    , m_inputs(inputs)
    , m_options(options)
    , m_defaultBreak(NativeLineBreak)
{ }

// Where each input's text ends and which break most inputs use. Decoding
// does not rely on this pass: it detects each input again from the bytes it
// reads.
bool MergeJoins::prepare()
{
    if (!isActive())
        return true;
    m_text.reserve(m_inputs.size());
    qint64 breaks[3] = { 0, 0, 0 }; // CRLF, LF, CR
    QHash<TextEncoding, qint64> encodings;
    for (const QString &path : m_inputs) {
        if (m_text.size() % DetectBetweenChecks == 0) {
            m_state.report();
            if (m_state.cancelled())
                return false;
        }
        const TextEncoding chosen = m_options.chosenEncodings.value(m_text.size());
        m_text.append(detectTextProperties(path, chosen));
        const TextProperties &text = m_text.constLast();
        if (!m_options.headings.isEmpty())
            m_firstLines.append(firstLineOf(path, text, chosen));
        if (text.encoding != TextEncoding::Unknown && text.encoding != TextEncoding::Ascii && !isUtf16(text.encoding))
            ++encodings[text.encoding == TextEncoding::Utf8Bom ? TextEncoding::Utf8 : text.encoding];
        if (text.commonLineBreak == LineBreakStyle::CrLf)
            ++breaks[0];
        else if (text.commonLineBreak == LineBreakStyle::Lf)
            ++breaks[1];
        else if (text.commonLineBreak == LineBreakStyle::Cr)
            ++breaks[2];
    }
    for (qsizetype i = m_text.size() - 1; i >= 0 && m_lastText < 0; --i) {
        if (holdsText(m_text.at(i)))
            m_lastText = i;
    }
    if (const LineBreakStyle most = mostUsed(breaks[0], breaks[1], breaks[2]); most != LineBreakStyle::None)
        m_defaultBreak = most;
    qint64 most = encodings.value(TextEncoding::Utf8); // UTF-8 on a tie
    for (auto it = encodings.cbegin(); it != encodings.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            m_asciiEncoding = it.key();
        }
    }
    return true;
}

TextEncoding MergeJoins::ownEncoding(qsizetype index) const
{
    const TextProperties text = m_text.value(index);
    const TextEncoding encoding = text.readable ? text.encoding : TextEncoding::Unknown;
    if (encoding == TextEncoding::Unknown)
        return TextEncoding::Utf8;
    return encoding == TextEncoding::Ascii ? m_asciiEncoding : encoding;
}

bool MergeJoins::putBefore(qsizetype index, MergeSink &sink, bool decoded, TextChain &chain)
{
    if (m_options.headings.isEmpty())
        return true;
    if (!putOwed(sink, decoded))
        return false;
    // A file that begins with its own title needs no heading saying it again.
    if (lineIsTitle(m_firstLines.value(index), m_options.headings.value(index)))
        return true;
    const TextProperties text = m_text.value(index);
    const LineBreakStyle style = breakOrDefault(text.readable ? text.commonLineBreak : LineBreakStyle::None);
    const QString lines = m_options.headings.value(index)
        + QString::fromLatin1(encodedLineBreak(style, TextEncoding::Utf8).repeated(2));
    return sink.addedText(decoded ? chain.added(lines) : lines);
}

bool MergeJoins::putOwed(MergeSink &sink, bool decoded)
{
    if (m_owed == LineBreakStyle::None)
        return true;
    const QByteArray lineBreak = encodedLineBreak(std::exchange(m_owed, LineBreakStyle::None), m_owedEncoding);
    return decoded ? sink.addedText(QString::fromLatin1(lineBreak)) : sink.bytes(lineBreak);
}

bool MergeJoins::afterBytes(qsizetype index, MergeSink &sink)
{
    if (!isActive())
        return true;
    // Inputs not recognised as text get no break: neither their end nor the
    // form of a break is known. Nor does the last text, whatever follows it,
    // unless a heading follows.
    const TextProperties &text = m_text.at(index);
    if (!holdsText(text) || text.endsWithLineBreak)
        return true;
    if (!m_options.headings.isEmpty()) {
        owe(false, text.commonLineBreak, text.encoding); // put before the next heading, if any
        return true;
    }
    if (index >= m_lastText)
        return true;
    owe(false, text.commonLineBreak, text.encoding);
    return putOwed(sink, false);
}

void MergeJoins::afterText(bool endsWithLineBreak, LineBreakStyle style)
{
    // Every output encoding writes breaks as ASCII does.
    owe(endsWithLineBreak, style, TextEncoding::Utf8);
}

// The chosen style; else a file's own line break, or the merge's where the
// file has no single one.
LineBreakStyle MergeJoins::breakOrDefault(LineBreakStyle style) const
{
    if (const LineBreakStyle uniform = uniformLineBreak(m_options.lineBreaks); uniform != LineBreakStyle::None)
        return uniform;
    return style == LineBreakStyle::None || style == LineBreakStyle::Mixed ? m_defaultBreak : style;
}

void MergeJoins::owe(bool endsWithLineBreak, LineBreakStyle style, TextEncoding encoding)
{
    m_owed = LineBreakStyle::None;
    if (!isActive() || endsWithLineBreak)
        return;
    m_owed = breakOrDefault(style);
    m_owedEncoding = encoding;
}
