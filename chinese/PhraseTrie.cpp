#include "PhraseTrie.h"

#include <algorithm>
#include <deque>
#include <tuple>

namespace {

// The character at p and its length; text and keys are well-formed UTF-8, so
// the lead byte tells the length. 0 when it would pass the end.
size_t decode(const unsigned char *p, size_t size, char32_t *c)
{
    const unsigned char b = p[0];
    if (b < 0x80) {
        *c = b;
        return 1;
    }
    const size_t length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (length > size)
        return 0;
    char32_t value = b & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i)
        value = (value << 6) | (p[i] & 0x3F);
    *c = value;
    return length;
}

std::u32string characters(const std::string &utf8)
{
    std::u32string result;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const size_t length = decode(p + i, utf8.size() - i, &c);
        if (length == 0)
            return {};
        result += c;
        i += length;
    }
    return result;
}

constexpr char32_t FirstLevelSize = 0x10000;

} // namespace

PhraseTrie::PhraseTrie(const std::vector<std::pair<std::string, std::string>> &entries)
{
    // Keys as characters, sorted; equal keys keep the order given.
    std::vector<std::pair<std::u32string, size_t>> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        std::u32string key = characters(entries[i].first);
        if (!key.empty())
            keys.emplace_back(std::move(key), i);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    // Breadth first, so that each node's children are consecutive: a node
    // stands for the keys [first, last) sharing its first depth characters.
    struct Pending
    {
        uint32_t node;
        size_t first, last, depth;
    };
    m_nodes.emplace_back();
    std::deque<Pending> queue { { 0, 0, keys.size(), 0 } };
    while (!queue.empty()) {
        const Pending at = queue.front();
        queue.pop_front();
        size_t i = at.first;
        if (i < at.last && keys[i].first.size() == at.depth) {
            // The key ending here; duplicates after it are dropped.
            const std::string &value = entries[keys[i].second].second;
            Node &node = m_nodes[at.node];
            node.isKey = true;
            node.valueOffset = uint32_t(m_values.size());
            node.valueSize = uint32_t(value.size());
            m_values += value;
            ++m_keyCount;
            while (i < at.last && keys[i].first.size() == at.depth)
                ++i;
        }
        m_nodes[at.node].firstChild = uint32_t(m_nodes.size());
        while (i < at.last) {
            const char32_t c = keys[i].first[at.depth];
            size_t end = i;
            while (end < at.last && keys[end].first[at.depth] == c)
                ++end;
            Node child;
            child.character = c;
            queue.push_back({ uint32_t(m_nodes.size()), i, end, at.depth + 1 });
            m_nodes.push_back(child);
            ++m_nodes[at.node].childCount;
            i = end;
        }
    }

    m_firstLevel.assign(FirstLevelSize, 0);
    const Node &root = m_nodes[0];
    for (uint32_t k = root.firstChild; k < root.firstChild + root.childCount; ++k) {
        if (m_nodes[k].character < FirstLevelSize)
            m_firstLevel[m_nodes[k].character] = k;
    }
}

uint32_t PhraseTrie::child(const Node &node, char32_t c) const
{
    const Node *first = m_nodes.data() + node.firstChild;
    const Node *last = first + node.childCount;
    if (node.childCount <= 8) {
        for (const Node *n = first; n != last; ++n) {
            if (n->character == c)
                return uint32_t(n - m_nodes.data());
        }
        return 0;
    }
    const Node *found
        = std::lower_bound(first, last, c, [](const Node &n, char32_t value) { return n.character < value; });
    return found != last && found->character == c ? uint32_t(found - m_nodes.data()) : 0;
}

uint32_t PhraseTrie::rootChild(char32_t c) const
{
    return c < FirstLevelSize ? m_firstLevel[c] : child(m_nodes[0], c);
}

size_t PhraseTrie::longestPrefix(const char *text, size_t size, std::string_view *value) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    char32_t c = 0;
    size_t length = size ? decode(p, size, &c) : 0;
    if (length == 0)
        return 0;
    uint32_t at = rootChild(c);
    size_t matched = 0;
    const Node *best = nullptr;
    while (at != 0) {
        const Node &node = m_nodes[at];
        if (node.isKey) {
            best = &node;
            matched = length;
        }
        if (node.childCount == 0 || length == size)
            break;
        const size_t next = decode(p + length, size - length, &c);
        if (next == 0)
            break;
        length += next;
        at = child(node, c);
    }
    if (best)
        *value = std::string_view(m_values.data() + best->valueOffset, best->valueSize);
    return matched;
}
