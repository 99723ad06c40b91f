#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Lines of UTF-8 text for the steps that work a line at a time. A line ends
// at CR, LF or CRLF, as everywhere in the program.

struct TextLine
{
    QByteArrayView text; // without its break
    QByteArrayView lineBreak; // empty for a last line without one
};

// Where the next CR or LF is in [p, end), or end: sixteen bytes a step where
// the processor has SSE2 (every x86-64 one), so that short lines cost no
// library call each.
inline const char *findLineBreak(const char *p, const char *end)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    while (p != end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

// How many lines end in text: each LF, and each CR that no LF follows (a CR
// at the end ends a line: text ends where a line starts).
inline qsizetype countLineBreaks(QByteArrayView text)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    qsizetype count = 0;
#ifdef __SSE2__
    // Per byte lane, 0xFF (-1) for each break counted: subtracted, it adds one.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = zero;
    int steps = 0;
    for (; end - p >= 17; p += 16) { // one more byte, for the LF after a last CR
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
        const __m128i lfs = _mm_cmpeq_epi8(bytes, lf);
        const __m128i loneCrs = _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(bytes, cr));
        lanes = _mm_sub_epi8(_mm_sub_epi8(lanes, lfs), loneCrs);
        if (++steps == 127 || end - p < 33) { // a lane holds at most 2 a step
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
            lanes = zero;
            steps = 0;
        }
    }
#endif
    for (; p != end; ++p)
        count += *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'));
    return count;
}

// Walks the lines of a block.
class LineReader
{
public:
    explicit LineReader(QByteArrayView block)
        : m_pos(block.data())
        , m_end(block.data() + block.size())
    { }

    bool next(TextLine *line)
    {
        if (m_pos == m_end)
            return false;
        const char *textEnd = findLineBreak(m_pos, m_end);
        const char *breakEnd = textEnd;
        if (textEnd != m_end)
            breakEnd += *textEnd == '\r' && textEnd + 1 != m_end && textEnd[1] == '\n' ? 2 : 1;
        line->text = QByteArrayView(m_pos, textEnd - m_pos);
        line->lineBreak = QByteArrayView(textEnd, breakEnd - textEnd);
        m_pos = breakEnd;
        return true;
    }

private:
    const char *m_pos;
    const char *m_end;
};

// Cuts text that arrives in chunks of any size into blocks of whole lines:
// a line is held back until its break arrives, and a CR until the next byte
// shows whether an LF follows. A line that grows past maxLine without a break
// is handed on in pieces, cut between characters.
class LineBlocks
{
public:
    explicit LineBlocks(qsizetype maxLine)
        : m_maxLine(maxLine)
    { }

    // Calls block(text, endsLines): whole lines, each with its break, when
    // endsLines; else a piece of a line that goes on in the next block.
    template <typename Block> void feed(QByteArrayView chunk, Block &&block)
    {
        if (!m_held.isEmpty()) {
            chunk = completeHeld(chunk, block);
            if (!m_held.isEmpty())
                return;
        }
        const qsizetype tail = heldFrom(chunk);
        if (tail > 0)
            block(chunk.first(tail), true);
        m_held = chunk.sliced(tail).toByteArray();
        cutLongHeld(block);
    }

    // At the end of an input: the held-back line, which may lack a break.
    template <typename Block> void finish(Block &&block)
    {
        if (!m_held.isEmpty())
            block(QByteArrayView(m_held), true);
        m_held.clear();
    }

private:
    static bool isBreak(char c) { return c == '\n' || c == '\r'; }

    // Where the last line that is not known to be complete starts.
    static qsizetype heldFrom(QByteArrayView chunk)
    {
        qsizetype i = chunk.size();
        if (i > 0 && chunk.back() == '\r')
            --i; // its LF may come next
        while (i > 0 && !isBreak(chunk.at(i - 1)))
            --i;
        return i;
    }

    template <typename Block> QByteArrayView completeHeld(QByteArrayView chunk, Block &block)
    {
        if (m_held.back() == '\r') {
            if (chunk.isEmpty())
                return chunk;
            if (chunk.front() == '\n') {
                m_held.append('\n');
                chunk = chunk.sliced(1);
            }
            block(QByteArrayView(m_held), true);
            m_held.clear();
            return chunk;
        }
        const auto end = std::find_if(chunk.begin(), chunk.end(), isBreak);
        if (end == chunk.end() || (*end == '\r' && end + 1 == chunk.end())) {
            m_held.append(chunk);
            cutLongHeld(block);
            chunk = {};
            return chunk;
        }
        qsizetype take = end - chunk.begin() + 1;
        if (*end == '\r' && chunk.at(take) == '\n')
            ++take;
        m_held.append(chunk.first(take));
        block(QByteArrayView(m_held), true);
        m_held.clear();
        return chunk.sliced(take);
    }

    template <typename Block> void cutLongHeld(Block &block)
    {
        if (m_held.size() <= m_maxLine || m_held.back() == '\r')
            return;
        // Before the last character, which the chunk may have cut short.
        qsizetype cut = m_held.size();
        qsizetype continuation = 0;
        while (continuation < 3 && continuation < cut && (uchar(m_held.at(cut - continuation - 1)) & 0xC0) == 0x80)
            ++continuation;
        if (continuation < cut && uchar(m_held.at(cut - continuation - 1)) >= 0xC0)
            cut -= continuation + 1;
        if (cut == 0)
            return;
        block(QByteArrayView(m_held).first(cut), false);
        m_held.remove(0, cut);
    }

    QByteArray m_held;
    const qsizetype m_maxLine;
};

// Where each line a step hands on came from, when the step drops lines: so
// that a message names the line of the input, counting from one.
class LineMap
{
public:
    // One line of the input was dropped where the output's line number
    // nextLine would be.
    void dropped(qint64 nextLine)
    {
        if (!m_shifts.empty() && m_shifts.back().first == nextLine)
            ++m_shifts.back().second;
        else
            m_shifts.emplace_back(nextLine, (m_shifts.empty() ? 0 : m_shifts.back().second) + 1);
    }

    qint64 inputLine(qint64 outputLine) const
    {
        auto it = std::upper_bound(m_shifts.begin(), m_shifts.end(), outputLine,
            [](qint64 line, const std::pair<qint64, qint64> &s) { return line < s.first; });
        return it == m_shifts.begin() ? outputLine : outputLine + std::prev(it)->second;
    }

    void clear() { m_shifts.clear(); }

private:
    // (the first output line after a dropped run, lines dropped before it)
    std::vector<std::pair<qint64, qint64>> m_shifts;
};
