#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <utility>
#include <vector>

// Finds any of several byte strings in a text in one pass (Wu and Manber's
// shift table over pairs of bytes): in Chinese UTF-8, where a search for each
// string alone stops at nearly every byte (the lead bytes of CJK characters
// are few), this looks at a few bytes per needle length.
class LiteralSearch
{
public:
    LiteralSearch() = default;
    explicit LiteralSearch(const QList<QByteArray> &needles);

    bool isEmpty() const { return m_needles.isEmpty(); }
    // The first position at or after from where one of the needles starts,
    // or -1; with the needle's index.
    qsizetype find(QByteArrayView text, qsizetype from, int *needle = nullptr) const;

private:
    qsizetype findShort(QByteArrayView text, qsizetype from, int *needle) const;

    QList<QByteArray> m_needles;
    qsizetype m_shortest = 0;
    // By the pair of bytes ending a window of m_shortest bytes: how far the
    // window may move on without passing a needle's start.
    std::vector<uint8_t> m_shift;
    // (pair ending a needle's first m_shortest bytes, needle), sorted.
    std::vector<std::pair<uint16_t, int>> m_ends;
};
