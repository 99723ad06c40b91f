#include "LiteralSearch.h"

#include <algorithm>
#include <cstring>

namespace {

qsizetype anchorOffset(const QByteArray &needle)
{
    const auto ascii = std::find_if(needle.begin(), needle.end(), [](char c) { return uchar(c) < 0x80; });
    return ascii != needle.end() ? ascii - needle.begin() : needle.size() - 1;
}

} // namespace

LiteralSearch::LiteralSearch(const QList<QByteArray> &needles)
    : m_needles(needles)
{
    m_anchorIndex.fill(-1);
    qsizetype shortest = 0;
    for (int n = 0; n < m_needles.size(); ++n) {
        const QByteArray &needle = m_needles.at(n);
        if (needle.isEmpty())
            continue;
        if (needle.size() >= LongNeedle) {
            shortest = shortest == 0 ? needle.size() : std::min(shortest, needle.size());
            continue;
        }
        const qsizetype offset = anchorOffset(needle);
        const uchar byte = uchar(needle.at(offset));
        if (m_anchorIndex[byte] < 0) {
            m_anchorIndex[byte] = int(m_anchors.size());
            m_anchors.push_back(byte);
            m_anchored.emplace_back();
        }
        m_anchored[size_t(m_anchorIndex[byte])].push_back({ n, offset });
    }
    if (shortest == 0)
        return;
    m_window = std::min<qsizetype>(shortest, 256);
    m_shift.assign(ShiftTableSize, uint8_t(m_window - 1));
    for (int n = 0; n < m_needles.size(); ++n) {
        const char *p = m_needles.at(n).constData();
        if (m_needles.at(n).size() < LongNeedle)
            continue;
        for (qsizetype end = 1; end < m_window; ++end) {
            uint8_t &shift = m_shift[pairAt(p + end - 1)];
            shift = std::min(shift, uint8_t(m_window - 1 - end));
        }
        m_ends.emplace_back(pairAt(p + m_window - 2), n);
    }
    std::sort(m_ends.begin(), m_ends.end());
}

// Every start of a long needle. The text is read by four cursors at once,
// each over a quarter of the windows: one cursor's steps wait on each other
// (the next place depends on the last look-up), four of them do not.
void LiteralSearch::findLong(QByteArrayView text, std::vector<qsizetype> &starts) const
{
    const auto *p = reinterpret_cast<const uchar *>(text.data());
    const uint8_t *const shifts = m_shift.data();
    const qsizetype window = m_window;
    const qsizetype first = window - 1;
    if (text.size() <= first)
        return;
    constexpr int Cursors = 4;
    qsizetype bounds[Cursors + 1];
    for (int k = 0; k <= Cursors; ++k)
        bounds[k] = first + (text.size() - first) * k / Cursors;
    qsizetype at[Cursors];
    std::vector<qsizetype> ends[Cursors]; // of windows whose pair may end a needle's
    for (int k = 0; k < Cursors; ++k)
        at[k] = bounds[k];
    const auto step = [&](int k) {
        const uint8_t shift = shifts[pairAt(reinterpret_cast<const char *>(p) + at[k] - 1)];
        if (shift == 0)
            ends[k].push_back(at[k]++);
        else
            at[k] += shift;
    };
    while (at[0] < bounds[1] && at[1] < bounds[2] && at[2] < bounds[3] && at[3] < bounds[4]) {
        for (int k = 0; k < Cursors; ++k)
            step(k);
    }
    for (int k = 0; k < Cursors; ++k) {
        while (at[k] < bounds[k + 1])
            step(k);
        for (const qsizetype end : ends[k]) {
            const qsizetype start = end - window + 1;
            if (matchAt(text, start, pairAt(text.data() + end - 1), [](int) { return true; }))
                starts.push_back(start);
        }
    }
}

LiteralSearch::Scan::Scan(const LiteralSearch &search, QByteArrayView text)
    : m_search(search)
    , m_text(text)
    , m_nextAnchored(search.m_anchors.size(), -1)
{
    if (search.m_window)
        search.findLong(text, m_longStarts);
}

// Each kind of needle keeps where it is next, so that a stretch without any
// is read once however many searches pass over it.
qsizetype LiteralSearch::Scan::next(qsizetype from)
{
    const qsizetype none = m_text.size();
    while (m_nextLong < m_longStarts.size() && m_longStarts[m_nextLong] < from)
        ++m_nextLong;
    qsizetype best = m_nextLong < m_longStarts.size() ? m_longStarts[m_nextLong] : none;
    for (size_t anchor = 0; anchor < m_nextAnchored.size(); ++anchor) {
        qsizetype &at = m_nextAnchored[anchor];
        if (at != none && at < from)
            at = nextAnchored(anchor, from);
        best = std::min(best, at);
    }
    return best == none ? -1 : best;
}

// The first start at or after from of a needle found by this anchor byte. A
// later anchor may still belong to a needle that starts earlier, up to the
// longest offset before.
qsizetype LiteralSearch::Scan::nextAnchored(size_t anchor, qsizetype from) const
{
    const uchar byte = m_search.m_anchors[anchor];
    const std::vector<Anchored> &needles = m_search.m_anchored[anchor];
    qsizetype reach = 0;
    for (const Anchored &a : needles)
        reach = std::max(reach, a.offset);
    qsizetype best = m_text.size();
    for (qsizetype pos = from; pos < m_text.size() && pos - reach < best; ++pos) {
        const void *found = std::memchr(m_text.data() + pos, byte, size_t(m_text.size() - pos));
        if (!found)
            break;
        pos = static_cast<const char *>(found) - m_text.data();
        for (const Anchored &a : needles) {
            const qsizetype start = pos - a.offset;
            if (start >= from && start < best && m_text.sliced(start).startsWith(m_search.m_needles.at(a.needle)))
                best = start;
        }
    }
    return best;
}
