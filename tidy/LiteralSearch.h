#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// Finds any of several byte strings in a text in one pass. Those of
// LongNeedle bytes or more by Wu and Manber's shift table over pairs of bytes
// (hashed):
// where a search for each string alone stops at nearly every byte (the lead
// bytes of CJK characters in UTF-8 are few), this reads about one pair per
// needle length. Shorter ones, which would shorten every step, by memchr for
// one of their bytes: their first ASCII byte (in Chinese text a rare one),
// else their last.
class LiteralSearch
{
public:
    static constexpr qsizetype LongNeedle = 6;

    LiteralSearch() = default;
    explicit LiteralSearch(const QList<QByteArray> &needles);

    bool isEmpty() const { return m_needles.isEmpty(); }

    // Successive searches in one text, from positions that only grow.
    class Scan
    {
    public:
        Scan(const LiteralSearch &search, QByteArrayView text);
        // The first position at or after from where a needle starts, or -1.
        qsizetype next(qsizetype from);

    private:
        qsizetype nextAnchored(size_t anchor, qsizetype from) const;

        const LiteralSearch &m_search;
        QByteArrayView m_text;
        std::vector<qsizetype> m_longStarts; // every start of a long needle, in order
        size_t m_nextLong = 0;
        std::vector<qsizetype> m_nextAnchored; // per anchor byte
    };

    qsizetype find(QByteArrayView text, qsizetype from) const { return Scan(*this, text).next(from); }

    // Calls found(index) for every needle the text holds, once per place.
    template <typename Found> void forEachIn(QByteArrayView text, Found &&found) const
    {
        const auto *p = reinterpret_cast<const uchar *>(text.data());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (m_anchorIndex[p[i]] < 0)
                continue;
            for (const Anchored &a : m_anchored[size_t(m_anchorIndex[p[i]])]) {
                if (i >= a.offset && text.sliced(i - a.offset).startsWith(m_needles.at(a.needle)))
                    found(a.needle);
            }
        }
        if (m_window == 0)
            return;
        for (qsizetype end = m_window - 1; end < text.size();) {
            const uint16_t hash = pairAt(text.data() + end - 1);
            if (const uint8_t shift = m_shift[hash]) {
                end += shift;
                continue;
            }
            matchAt(text, end - m_window + 1, hash, [&](int needle) {
                found(needle);
                return false;
            });
            ++end;
        }
    }

private:
    struct Anchored
    {
        int needle;
        qsizetype offset; // of the anchor byte in the needle
    };

    // A pair of bytes folded into a table small enough for the processor's
    // first cache: the scan waits on each look-up before its next step.
    static uint16_t pairAt(const char *bytes)
    {
        const auto *u = reinterpret_cast<const uchar *>(bytes);
        return static_cast<uint16_t>(((u[0] << 5) ^ u[1]) & (ShiftTableSize - 1));
    }
    static constexpr int ShiftTableSize = 4096;
    void findLong(QByteArrayView text, std::vector<qsizetype> &starts) const;

    // Calls matched(needle) for each long needle that starts at start and
    // ends its first window with that pair of bytes, until it returns true.
    template <typename Matched>
    bool matchAt(QByteArrayView text, qsizetype start, uint16_t hash, Matched &&matched) const
    {
        auto it = std::lower_bound(m_ends.begin(), m_ends.end(), std::make_pair(hash, 0));
        for (; it != m_ends.end() && it->first == hash; ++it) {
            const QByteArray &candidate = m_needles.at(it->second);
            if (text.size() - start >= candidate.size() && text.sliced(start).startsWith(candidate)
                && matched(it->second))
                return true;
        }
        return false;
    }

    QList<QByteArray> m_needles;
    std::array<int, 256> m_anchorIndex {}; // into m_anchors and m_anchored, or -1
    std::vector<uchar> m_anchors;
    std::vector<std::vector<Anchored>> m_anchored;
    qsizetype m_window = 0; // the shortest long needle's length, at most 256
    // By the hash of the pair of bytes ending a window: how far it may move
    // on without passing a long needle's start.
    std::vector<uint8_t> m_shift;
    // (hash of the pair ending a long needle's first window, needle), sorted.
    std::vector<std::pair<uint16_t, int>> m_ends;
};
