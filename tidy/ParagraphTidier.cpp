#include "ParagraphTidier.h"

#include "ChapterHeading.h"

#include <QString>

#include <cstring>

#include <utility>

namespace {

constexpr QByteArrayView Indent = "\u3000\u3000";
// Whitespace inside a long line waits for what follows up to this much.
constexpr qsizetype MaxHeldSpace = 1024 * 1024;

// The UTF-8 of U+0009, U+000B, U+000C, U+0020, U+00A0, U+1680, U+2000–U+200A,
// U+202F, U+205F, U+3000 and U+FEFF (a byte-order mark left inside a text).
bool isSpaceSequence(uchar a, uchar b, uchar c)
{
    if (a == 0xE2)
        return (b == 0x80 && (c <= 0x8A || c == 0xAF)) || (b == 0x81 && c == 0x9F);
    return (a == 0xE3 && b == 0x80 && c == 0x80) || (a == 0xE1 && b == 0x9A && c == 0x80)
        || (a == 0xEF && b == 0xBB && c == 0xBF);
}

bool isAsciiSpace(uchar c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The length of the whitespace character that starts at p, or 0.
qsizetype spaceAt(const uchar *p, qsizetype available)
{
    if (isAsciiSpace(p[0]))
        return 1;
    if (available >= 2 && p[0] == 0xC2 && p[1] == 0xA0)
        return 2;
    if (available >= 3 && isSpaceSequence(p[0], p[1], p[2]))
        return 3;
    return 0;
}

// The length of the whitespace character that ends at end, or 0.
qsizetype spaceBefore(const uchar *end, qsizetype available)
{
    if (available >= 1 && isAsciiSpace(end[-1]))
        return 1;
    if (available >= 2 && end[-2] == 0xC2 && end[-1] == 0xA0)
        return 2;
    if (available >= 3 && isSpaceSequence(end[-3], end[-2], end[-1]))
        return 3;
    return 0;
}

QByteArrayView withoutLeadingSpace(QByteArrayView text)
{
    const auto *p = reinterpret_cast<const uchar *>(text.data());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype n = spaceAt(p + i, text.size() - i);
        if (n == 0)
            break;
        i += n;
    }
    return text.sliced(i);
}

// How much of text comes before its trailing whitespace.
qsizetype withoutTrailingSpace(QByteArrayView text)
{
    const auto *p = reinterpret_cast<const uchar *>(text.data());
    qsizetype end = text.size();
    while (end > 0) {
        const qsizetype n = spaceBefore(p + end, end);
        if (n == 0)
            break;
        end -= n;
    }
    return end;
}

bool isHeading(QByteArrayView text)
{
    // 第 or 卷 first, and short: most lines are told without decoding them.
    if (text.size() > HeadingMaxLength * 4 || !(text.startsWith("第") || text.startsWith("卷")))
        return false;
    return isChapterHeading(QString::fromUtf8(text));
}

} // namespace

void ParagraphTidier::feed(QByteArrayView utf8, QByteArray &out)
{
    startInputIfEnded();
    m_blocks.feed(utf8, [&](QByteArrayView block, bool endsLines) { tidyBlock(block, endsLines, out); });
}

void ParagraphTidier::finish(QByteArray &out)
{
    startInputIfEnded();
    m_blocks.finish([&](QByteArrayView block, bool endsLines) { tidyBlock(block, endsLines, out); });
    if (m_midLine)
        tidyPiece({}, {}, true, out);
    m_inputEnded = true; // the line map stays for messages about the input's end
}

void ParagraphTidier::feedAdded(QByteArrayView utf8, QByteArray &out)
{
    LineReader reader(utf8);
    TextLine line;
    for (bool heading = true; reader.next(&line); heading = false) {
        QByteArrayView text = withoutLeadingSpace(line.text);
        text = text.first(withoutTrailingSpace(text));
        if (text.isEmpty() && !heading) {
            if (!std::exchange(m_afterEmpty, true))
                out.append(line.lineBreak);
            continue;
        }
        if (!heading)
            out.append(Indent);
        out.append(text);
        out.append(line.lineBreak);
        m_afterEmpty = false;
    }
}

// Each input's lines are counted on their own; a run of empty lines may go
// on from one input into the next.
void ParagraphTidier::startInputIfEnded()
{
    if (!std::exchange(m_inputEnded, false))
        return;
    m_written = 0;
    m_map.clear();
}

// Writes into out's own bytes, grown as needed: the lines of a block cost a
// copy each, not an append and its checks per piece.
class ParagraphTidier::Output
{
public:
    Output(QByteArray &out, qsizetype expected)
        : m_out(out)
        , m_size(out.size())
    {
        m_out.resize(m_size + expected);
    }
    ~Output() { m_out.resize(m_size); }

    void put(QByteArrayView bytes)
    {
        if (m_out.size() - m_size < bytes.size())
            m_out.resize(m_size + bytes.size() + m_out.size() / 2);
        std::memcpy(m_out.data() + m_size, bytes.data(), size_t(bytes.size()));
        m_size += bytes.size();
    }

private:
    QByteArray &m_out;
    qsizetype m_size;
};

void ParagraphTidier::tidyBlock(QByteArrayView block, bool endsLines, QByteArray &out)
{
    if (!endsLines) {
        tidyPiece(block, {}, false, out);
        return;
    }
    LineReader reader(block);
    TextLine line;
    if (m_midLine && reader.next(&line))
        tidyPiece(line.text, line.lineBreak, true, out);
    // An indent for about every other line.
    Output output(out, block.size() + block.size() / 8 + Indent.size());
    while (reader.next(&line))
        tidyLine(line.text, line.lineBreak, output);
}

void ParagraphTidier::tidyLine(QByteArrayView text, QByteArrayView lineBreak, Output &out)
{
    text = withoutLeadingSpace(text);
    const qsizetype end = withoutTrailingSpace(text);
    if (end == 0) {
        if (m_afterEmpty) {
            m_map.dropped(m_written + 1);
            return;
        }
        if (lineBreak.isEmpty())
            return; // the input's end, after a text line
        out.put(lineBreak);
        ++m_written;
        m_afterEmpty = true;
        return;
    }
    m_afterEmpty = false;
    if (!isHeading(text.first(end)))
        out.put(Indent);
    if (end == text.size()) {
        out.put(QByteArrayView(text.data(), text.size() + lineBreak.size())); // the break follows the text
    } else {
        out.put(text.first(end));
        out.put(lineBreak);
    }
    ++m_written;
}

// A piece of a line longer than maxHeldBack(): never a heading. Whitespace
// at a piece's end waits for what follows, as it may end the line.
void ParagraphTidier::tidyPiece(QByteArrayView text, QByteArrayView lineBreak, bool endsLine, QByteArray &out)
{
    m_midLine = !endsLine;
    if (!m_textInLine) {
        text = withoutLeadingSpace(text);
        if (text.isEmpty()) {
            if (endsLine) {
                Output output(out, lineBreak.size());
                tidyLine({}, lineBreak, output);
            }
            return;
        }
        m_textInLine = true;
        m_afterEmpty = false;
        out.append(Indent);
    }
    const qsizetype end = withoutTrailingSpace(text);
    if (end > 0) {
        out.append(m_space);
        m_space.clear();
        out.append(text.first(end));
    }
    m_space.append(text.sliced(end));
    if (m_space.size() > MaxHeldSpace)
        out.append(std::exchange(m_space, {})); // inside the line, surely
    if (!endsLine)
        return;
    m_space.clear();
    m_textInLine = false;
    out.append(lineBreak);
    ++m_written;
}
