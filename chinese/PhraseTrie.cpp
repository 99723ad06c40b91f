/*
 * Turns one dictionary's entries into a trie and finds the longest key at the start of a text. The
 * constructor sorts the decoded keys, splits the sorted range into nodes and collects the edges in
 * a list, which it spreads over the first-level table and the hash once the nodes are final. A
 * lookup reads the first level, asks the pair filter, then follows child() from node to node. Node
 * 0 is the root and never a child, so index 0 also means "none".
 */
#include "PhraseTrie.h"

#include <algorithm>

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
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E4 BD A0
    // gives 4, then 0x13D, then 0x4F60.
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
        // A key cut inside a character comes back empty, and the constructor skips empty keys.
        if (length == 0)
            return {};
        result += c;
        i += length;
    }
    return result;
}

constexpr char32_t FirstLevelSize = 0x10000;
constexpr size_t PairBits = size_t(1) << 20; // 128 KiB

size_t hashSlot(uint64_t key, int bits)
{
    // Takes the product's top bits, which depend on the whole key. bits must be at least 1, as a
    // shift by 64 is undefined.
    return size_t((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
}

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
    // Sorting puts keys with a common start side by side and a key before its extensions, which
    // the splitting below relies on.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    // Each node stands for the keys [first, last) sharing its first depth characters.
    struct Pending
    {
        uint32_t node;
        size_t first, last, depth;
    };
    struct NewEdge
    {
        uint32_t from;
        char32_t c;
        uint32_t to;
    };
    std::vector<NewEdge> edges;
    m_nodes.emplace_back();
    m_pairs.assign(PairBits / 64, 0);
    std::vector<Pending> stack { { 0, 0, keys.size(), 0 } };
    while (!stack.empty()) {
        // A copy, since the pushes below may overwrite or move the stack's storage.
        const Pending at = stack.back();
        stack.pop_back();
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
        m_nodes[at.node].hasChildren = i < at.last;
        // One child for each run of keys with the same next character: a, ab, ac, b at the root
        // give [0, 3) for a and [3, 4) for b.
        while (i < at.last) {
            const char32_t c = keys[i].first[at.depth];
            size_t end = i;
            while (end < at.last && keys[end].first[at.depth] == c)
                ++end;
            const auto node = uint32_t(m_nodes.size());
            m_nodes.emplace_back();
            edges.push_back({ at.node, c, node });
            // At depth 1, c is a key's second character, so every key of two or more characters
            // sets its bit.
            if (at.depth == 1) {
                const size_t bit = pairBit(keys[i].first[0], c);
                m_pairs[bit >> 6] |= uint64_t(1) << (bit & 63);
            }
            stack.push_back({ node, i, end, at.depth + 1 });
            i = end;
        }
    }

    m_firstLevel.assign(FirstLevelSize, 0);
    // At least twice as many slots as edges, so probing always meets an empty one; 3 edges give 8
    // slots. The + 2 keeps m_edgeBits at 1 or more, as hashSlot needs.
    while ((size_t(1) << m_edgeBits) < edges.size() * 2 + 2)
        ++m_edgeBits;
    m_edges.assign(size_t(1) << m_edgeBits, Edge());
    for (const NewEdge &edge : edges) {
        const Node &node = m_nodes[edge.to];
        // The flags share the word with the node index, which must therefore stay below 2^30.
        if (edge.from == 0 && edge.c < FirstLevelSize)
            m_firstLevel[edge.c] = edge.to | (node.isKey ? EndsKey : 0) | (node.hasChildren ? GoesOn : 0);
        else
            addEdge(edge.from, edge.c, edge.to);
    }
}

size_t PhraseTrie::pairBit(char32_t first, char32_t second)
{
    // 20 bits address exactly the PairBits bits of the filter. Two pairs may share a bit, which
    // costs a needless probe but never hides a key.
    return hashSlot(uint64_t(first) << 21 | second, 20);
}

void PhraseTrie::addEdge(uint32_t from, char32_t c, uint32_t to)
{
    const uint64_t key = edgeKey(from, c);
    const size_t mask = m_edges.size() - 1;
    size_t slot = hashSlot(key, m_edgeBits);
    while (m_edges[slot].from != 0)
        slot = (slot + 1) & mask;
    m_edges[slot] = { key, to };
}

uint32_t PhraseTrie::child(uint32_t node, char32_t c) const
{
    const uint64_t key = edgeKey(node, c);
    const size_t mask = m_edges.size() - 1;
    // Ends at the first empty slot, which is sound because edges are only added, never removed.
    for (size_t slot = hashSlot(key, m_edgeBits);; slot = (slot + 1) & mask) {
        const Edge &edge = m_edges[slot];
        if (edge.from == key)
            return edge.to;
        if (edge.from == 0)
            return 0;
    }
}

uint32_t PhraseTrie::firstLevel(char32_t c) const
{
    if (c < FirstLevelSize)
        return m_firstLevel[c];
    // Characters beyond the BMP hang off the root in the hash; the flags are put together here to
    // match a table entry.
    const uint32_t node = child(0, c);
    if (node == 0)
        return 0;
    return node | (m_nodes[node].isKey ? EndsKey : 0) | (m_nodes[node].hasChildren ? GoesOn : 0);
}

size_t PhraseTrie::longestPrefix(const char *text, size_t size, std::string_view *value) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    char32_t first = 0;
    size_t length = size ? decode(p, size, &first) : 0;
    const uint32_t entry = length ? firstLevel(first) : 0;
    if (entry == 0)
        return 0;
    uint32_t best = entry & EndsKey ? entry & NodeMask : 0;
    size_t matched = best ? length : 0;
    char32_t c = 0;
    size_t next = 0;
    if (entry & GoesOn && length < size && (next = decode(p + length, size - length, &c)) != 0
        && mayContinue(first, c)) {
        // Goes on past a key in search of a longer one. With keys ab and abcd, abce matches ab,
        // passes c and fails at e, so the result stays 2.
        for (uint32_t at = child(entry & NodeMask, c); at != 0; at = child(at, c)) {
            length += next;
            const Node &node = m_nodes[at];
            if (node.isKey) {
                best = at;
                matched = length;
            }
            if (!node.hasChildren || length == size || (next = decode(p + length, size - length, &c)) == 0)
                break;
        }
    }
    // The view points into m_values and is valid as long as the trie; without a match *value is
    // left untouched.
    if (best)
        *value = std::string_view(m_values.data() + m_nodes[best].valueOffset, m_nodes[best].valueSize);
    return matched;
}
