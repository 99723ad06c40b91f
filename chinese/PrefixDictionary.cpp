#include "PrefixDictionary.h"

#include <opencc/UTF8Util.hpp>

using opencc::DictEntry;
using opencc::Optional;

namespace {

// The byte length of the character starting at p, as OpenCC counts it (by its
// first byte only); 0 for NUL, where OpenCC's C strings end, or a stray byte.
size_t characterLength(const char *p)
{
    return *p == '\0' ? 0 : opencc::UTF8Util::NextCharLengthNoException(p);
}

} // namespace

PrefixDictionary::PrefixDictionary(const opencc::LexiconPtr &lexicon)
    : m_lexicon(lexicon)
{
    std::vector<std::string> keys;
    keys.reserve(lexicon->Length());
    size_t total = 0;
    for (const auto &entry : *lexicon) {
        keys.push_back(entry->Key());
        total += keys.back().size();
        m_keyMaxLength = std::max(m_keyMaxLength, keys.back().size());
    }
    m_keys.reserve(total); // never reallocated after: the views stay valid
    for (const std::string &key : keys)
        m_keys += key;

    m_prefixes.reserve(total / 2);
    size_t start = 0;
    auto entry = lexicon->begin();
    for (const std::string &key : keys) {
        const std::string_view whole(m_keys.data() + start, key.size());
        start += key.size();
        for (size_t n, at = 0;
             at < whole.size() && (n = characterLength(whole.data() + at)) != 0 && at + n < whole.size();) {
            at += n;
            m_prefixes.try_emplace(whole.substr(0, at), nullptr);
        }
        // A key given twice finds its first entry, as TextDict's search of the sorted lexicon does.
        const DictEntry *&known = m_prefixes.try_emplace(whole, nullptr).first->second;
        if (!known)
            known = entry->get();
        ++entry;
    }
}

template <typename Found> void PrefixDictionary::walkPrefixes(const char *word, size_t len, Found found) const
{
    len = std::min(len, m_keyMaxLength);
    for (size_t n, at = 0; at < len && (n = characterLength(word + at)) != 0 && at + n <= len;) {
        at += n;
        const auto known = m_prefixes.find(std::string_view(word, at));
        if (known == m_prefixes.end())
            return;
        if (known->second)
            found(known->second);
    }
}

Optional<const DictEntry *> PrefixDictionary::Match(const char *word, size_t len) const
{
    const auto known = m_prefixes.find(std::string_view(word, len));
    if (known == m_prefixes.end() || !known->second)
        return Optional<const DictEntry *>::Null();
    return Optional<const DictEntry *>(known->second);
}

Optional<const DictEntry *> PrefixDictionary::MatchPrefix(const char *word, size_t len) const
{
    const DictEntry *longest = nullptr;
    walkPrefixes(word, len, [&](const DictEntry *entry) { longest = entry; });
    return longest ? Optional<const DictEntry *>(longest) : Optional<const DictEntry *>::Null();
}

std::vector<const DictEntry *> PrefixDictionary::MatchAllPrefixes(const char *word, size_t len) const
{
    std::vector<const DictEntry *> matches;
    walkPrefixes(word, len, [&](const DictEntry *entry) { matches.push_back(entry); });
    return { matches.rbegin(), matches.rend() }; // the longest first, as OpenCC gives them
}
