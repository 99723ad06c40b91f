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
// first character, the common case answered in one load; deeper levels are few
// and short. Built once per dictionary; read from any thread.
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
        char32_t character = 0; // the character leading here from its parent
        uint32_t firstChild = 0; // children are consecutive, in character order
        uint32_t childCount = 0;
        uint32_t valueOffset = 0;
        uint32_t valueSize = 0;
        bool isKey = false;
    };
    uint32_t child(const Node &node, char32_t c) const;
    uint32_t rootChild(char32_t c) const;

    std::vector<Node> m_nodes; // the root first
    std::vector<uint32_t> m_firstLevel; // BMP character → node, 0 for none
    std::string m_values;
    size_t m_keyCount = 0;
};
