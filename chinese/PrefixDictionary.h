#pragma once

#include <opencc/Dict.hpp>
#include <opencc/Lexicon.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

// A dictionary answering OpenCC's prefix queries as TextDict does (the longest
// key that starts the word, at a character boundary, within len bytes), but
// without allocating: TextDict builds a string for each length it tries, from
// the longest down, which Wine's slow heap makes some 50 times slower than the
// marisa trie Linux uses. Here every key and each of its leading characters is
// hashed once, so a query walks the word one character at a time and stops as
// soon as no key starts that way.
class PrefixDictionary : public opencc::Dict
{
public:
    // Keeps the lexicon, whose entries the queries return.
    explicit PrefixDictionary(const opencc::LexiconPtr &lexicon);

    opencc::Optional<const opencc::DictEntry *> Match(const char *word, size_t len) const override;
    opencc::Optional<const opencc::DictEntry *> MatchPrefix(const char *word, size_t len) const override;
    std::vector<const opencc::DictEntry *> MatchAllPrefixes(const char *word, size_t len) const override;
    size_t KeyMaxLength() const override { return m_keyMaxLength; }
    opencc::LexiconPtr GetLexicon() const override { return m_lexicon; }

private:
    // Calls found(entry) for each key starting word, shortest first.
    template <typename Found> void walkPrefixes(const char *word, size_t len, Found found) const;

    opencc::LexiconPtr m_lexicon;
    size_t m_keyMaxLength = 0;
    std::string m_keys; // every key, one after another: the views below point into it
    // Each key to its entry, and each start of a longer key to null.
    std::unordered_map<std::string_view, const opencc::DictEntry *> m_prefixes;
};
