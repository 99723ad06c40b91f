#include "PhraseConverter.h"

#include <algorithm>
#include <string_view>

namespace {

// OpenCC steps through text by the lead byte alone.
qsizetype characterLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The first of the dictionaries that has a key starting text: its length.
size_t match(const PhraseConverter::Dictionaries &dictionaries, const char *text, size_t size, std::string_view *value)
{
    for (const auto &dictionary : dictionaries) {
        if (const size_t length = dictionary->longestPrefix(text, size, value))
            return length;
    }
    return 0;
}

void append(QByteArray &out, std::string_view text)
{
    out.append(text.data(), qsizetype(text.size()));
}

} // namespace

PhraseConverter::PhraseConverter(Dictionaries segmentation, std::vector<Dictionaries> chain)
    : m_segmentation(std::move(segmentation))
    , m_chain(std::move(chain))
{
    // A segment the segmentation matched is a key of its first dictionary
    // that matched there; the same dictionaries first in the first step give
    // the same entry, and away from such keys none of them matches.
    if (!m_chain.empty() && m_chain.front().size() >= m_segmentation.size()
        && std::equal(m_segmentation.begin(), m_segmentation.end(), m_chain.front().begin())) {
        m_firstStepSharesSegmentation = true;
        m_firstStepRest.assign(m_chain.front().begin() + qsizetype(m_segmentation.size()), m_chain.front().end());
    }
}

void PhraseConverter::convert(QByteArrayView text, QByteArray &out) const
{
    if (m_chain.size() <= 1) {
        segmentAndConvertFirst(text, out, nullptr);
        return;
    }
    QByteArray current, next;
    current.reserve(text.size() * 5 / 4);
    next.reserve(text.size() * 5 / 4);
    Ends ends, nextEnds;
    segmentAndConvertFirst(text, current, &ends);
    for (size_t step = 1; step < m_chain.size(); ++step) {
        next.resize(0);
        nextEnds.clear();
        qsizetype start = 0;
        for (const qsizetype end : ends) {
            convertSegment(m_chain[step], QByteArrayView(current).sliced(start, end - start), next);
            nextEnds.push_back(next.size());
            start = end;
        }
        std::swap(current, next);
        std::swap(ends, nextEnds);
    }
    out.append(current);
}

// The segmentation and the chain's first step in one pass where the step
// begins with the segmentation's dictionaries; *ends, when given, gets the
// segments' ends in out's new text.
void PhraseConverter::segmentAndConvertFirst(QByteArrayView text, QByteArray &out, Ends *ends) const
{
    const qsizetype base = out.size();
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype pos = 0, unmatchedStart = 0;
    const auto endUnmatched = [&](qsizetype end) {
        if (end == unmatchedStart)
            return;
        const QByteArrayView run = text.sliced(unmatchedStart, end - unmatchedStart);
        if (m_chain.empty())
            out.append(run);
        else
            convertSegment(m_firstStepSharesSegmentation ? m_firstStepRest : m_chain.front(), run, out);
        if (ends)
            ends->push_back(out.size() - base);
    };
    while (pos < n) {
        std::string_view value;
        const size_t length = match(m_segmentation, p + pos, size_t(n - pos), &value);
        if (length == 0) {
            pos += std::min(characterLength(uchar(p[pos])), n - pos);
            continue;
        }
        endUnmatched(pos);
        const QByteArrayView key = text.sliced(pos, qsizetype(length));
        if (m_chain.empty())
            out.append(key);
        else if (m_firstStepSharesSegmentation)
            append(out, value);
        else
            convertSegment(m_chain.front(), key, out);
        if (ends)
            ends->push_back(out.size() - base);
        pos += qsizetype(length);
        unmatchedStart = pos;
    }
    endUnmatched(n);
}

void PhraseConverter::convertSegment(const Dictionaries &dictionaries, QByteArrayView segment, QByteArray &out)
{
    const char *p = segment.data();
    const qsizetype n = segment.size();
    qsizetype copyFrom = 0; // characters without a match go out in runs
    for (qsizetype pos = 0; pos < n;) {
        std::string_view value;
        const size_t length = dictionaries.empty() ? 0 : match(dictionaries, p + pos, size_t(n - pos), &value);
        if (length == 0) {
            pos += std::min(characterLength(uchar(p[pos])), n - pos);
            continue;
        }
        out.append(p + copyFrom, pos - copyFrom);
        append(out, value);
        pos += qsizetype(length);
        copyFrom = pos;
    }
    out.append(p + copyFrom, n - copyFrom);
}
