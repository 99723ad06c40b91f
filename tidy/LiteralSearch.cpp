#include "LiteralSearch.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype MaxShift = 255;

uint16_t pairAt(const char *p)
{
    return uint16_t(uchar(p[0]) << 8 | uchar(p[1]));
}

} // namespace

LiteralSearch::LiteralSearch(const QList<QByteArray> &needles)
    : m_needles(needles)
{
    m_needles.removeAll(QByteArray());
    if (m_needles.isEmpty())
        return;
    m_shortest = std::min_element(m_needles.cbegin(), m_needles.cend(), [](const QByteArray &a, const QByteArray &b) {
                     return a.size() < b.size();
                 })->size();
    if (m_shortest < 2)
        return; // findShort()
    const qsizetype window = std::min(m_shortest, MaxShift + 1);
    m_shift.assign(1 << 16, uint8_t(window - 1));
    for (int n = 0; n < m_needles.size(); ++n) {
        const char *p = m_needles.at(n).constData();
        for (qsizetype end = 1; end < window; ++end) {
            uint8_t &shift = m_shift[pairAt(p + end - 1)];
            shift = std::min(shift, uint8_t(window - 1 - end));
        }
        m_ends.emplace_back(pairAt(p + window - 2), n);
    }
    std::sort(m_ends.begin(), m_ends.end());
    m_shortest = window;
}

qsizetype LiteralSearch::find(QByteArrayView text, qsizetype from, int *needle) const
{
    if (m_needles.isEmpty())
        return -1;
    if (m_shortest < 2)
        return findShort(text, from, needle);
    const char *data = text.data();
    const qsizetype size = text.size();
    for (qsizetype end = from + m_shortest - 1; end < size;) {
        const uint16_t pair = pairAt(data + end - 1);
        if (const uint8_t shift = m_shift[pair]) {
            end += shift;
            continue;
        }
        const qsizetype start = end - m_shortest + 1;
        auto it = std::lower_bound(m_ends.begin(), m_ends.end(), std::make_pair(pair, 0));
        for (; it != m_ends.end() && it->first == pair; ++it) {
            const QByteArray &candidate = m_needles.at(it->second);
            if (size - start >= candidate.size()
                && std::memcmp(data + start, candidate.constData(), size_t(candidate.size())) == 0) {
                if (needle)
                    *needle = it->second;
                return start;
            }
        }
        ++end;
    }
    return -1;
}

// With a needle of one byte: each position, against the first bytes.
qsizetype LiteralSearch::findShort(QByteArrayView text, qsizetype from, int *needle) const
{
    for (qsizetype start = from; start < text.size(); ++start) {
        for (int n = 0; n < m_needles.size(); ++n) {
            if (text.sliced(start).startsWith(m_needles.at(n))) {
                if (needle)
                    *needle = n;
                return start;
            }
        }
    }
    return -1;
}
