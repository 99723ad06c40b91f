#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One phrase dictionary (keys and the value each is converted to) as a trie
// over characters, answering what a conversion asks at every character of a
// text: the longest key that starts there. The root is a table indexed by the
// first character, which also says whether a key ends or goes on there;
// every other step is one probe of a hash of (node, character) pairs, so a
// common first character with hundreds of phrases costs no more than a rare
// one. Most places start no key longer than one character: a small bit filter
// of the first two characters of keys, which stays in the cache, turns them
// away before the hash is probed. Built once per dictionary; read from any
// thread.
class PhraseTrie
{
public:
    // Keys and values in UTF-8; a key given twice keeps its first value.
    explicit PhraseTrie(const std::vector<std::pair<std::string, std::string>> &entries);

    // The byte length of the longest key that starts text within its first
    // size bytes, and *value its value; 0 when none does. text is well-formed
    // UTF-8, as keys are.
    size_t longestPrefix(const char *text, size_t size, std::string_view *value) const;

    size_t size() const { return m_keyCount; }

private:
    struct Node
    {
        uint32_t valueOffset = 0;
        uint32_t valueSize = 0;
        bool isKey = false;
        bool hasChildren = false;
    };
    struct Edge
    {
        uint64_t from = 0; // the parent's index and the character, 0 for an empty slot
        uint32_t to = 0;
    };
    static uint64_t edgeKey(uint32_t node, char32_t c) { return (uint64_t(node) << 21 | c) + 1; }
    void addEdge(uint32_t from, char32_t c, uint32_t to);
    uint32_t child(uint32_t node, char32_t c) const;
    // The first level's entry for c: the node, and these flags.
    static constexpr uint32_t EndsKey = 1u << 31, GoesOn = 1u << 30, NodeMask = GoesOn - 1;
    uint32_t firstLevel(char32_t c) const;
    static size_t pairBit(char32_t first, char32_t second);
    bool mayContinue(char32_t first, char32_t second) const
    {
        const size_t bit = pairBit(first, second);
        return m_pairs[bit >> 6] >> (bit & 63) & 1;
    }

    std::vector<Node> m_nodes; // the root first
    std::vector<uint32_t> m_firstLevel; // BMP character → node and flags, 0 for none
    std::vector<uint64_t> m_pairs; // the filter's bits
    std::vector<Edge> m_edges; // open addressing, at most half full
    int m_edgeBits = 0;
    std::string m_values;
    size_t m_keyCount = 0;
};
