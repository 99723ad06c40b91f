/*
 * Reads a regular expression once, from left to right, and derives texts of which every match must
 * contain at least one, so that a line without any can be ruled out unmatched. After
 * requiredTexts() has turned some patterns away, Reader takes an item and its quantifier in turn,
 * joins neighbouring literal items into a run and keeps the best run. What it can't read for
 * certain gives an empty list, meaning nothing is known. Letters and spaces count literally, so
 * the texts hold only for a pattern compiled without case-insensitive or extended-syntax options.
 */
#include "RequiredText.h"

#include <algorithm>
#include <optional>

namespace {

constexpr qsizetype MaxAlternatives = 16;

// What one item of a pattern requires: texts one of which it matches
// (empty: nothing known), or that the reading gives up.
struct Item
{
    // Other merely ends the current run, and texts found before it still count. GiveUp voids those
    // too.
    enum Kind { Texts, Other, GiveUp } kind = Other;
    QStringList texts;
};

bool isAsciiAlnum(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}

// Escapes of two characters that stand for a class or an assertion.
bool isPlainClassEscape(QChar c)
{
    return QStringView(u"dDsSwWbBhHvVRNX").contains(c);
}

class Reader
{
public:
    explicit Reader(QStringView pattern)
        : m_p(pattern)
    { }

    // For 第[一二]章? the run grows from 第 to 第一 and 第二, then the optional 章 ends it. Both texts are
    // returned, with a score of 6 bytes.
    QStringList required()
    {
        QStringList current;
        while (m_i < m_p.size()) {
            const Item item = readItem();
            // Even the best run so far is dropped: in ab|c a match of c holds no ab.
            if (item.kind == Item::GiveUp)
                return {};
            const std::optional<qsizetype> least = readQuantifier();
            if (!least)
                return {};
            // An item that may be absent can't be bridged: ab?c also matches abc, which doesn't
            // contain ac.
            if (item.kind == Item::Other || item.texts.isEmpty() || *least == 0) {
                keep(current);
                continue;
            }
            // A run of 4 texts before a class of 5 would make 20, so the 4 are kept as they are
            // and a new run starts from the class.
            if (current.size() * item.texts.size() > MaxAlternatives)
                keep(current);
            current = current.isEmpty() ? item.texts : product(current, item.texts);
            // In ab+c the run ab is kept and c starts another, since abbc doesn't contain abc.
            if (*least > 1 || m_repeated)
                keep(current); // what follows meets its last repetition, not this
        }
        keep(current);
        return m_best;
    }

private:
    static QStringList product(const QStringList &a, const QStringList &b)
    {
        QStringList out;
        for (const QString &x : a)
            for (const QString &y : b)
                out.append(x + y);
        return out;
    }

    // The shortest alternative decides, as a match may hold just that one. Length is in UTF-8
    // bytes, so 第 (3) beats ab (2).
    static qsizetype score(const QStringList &texts)
    {
        qsizetype least = -1;
        for (const QString &t : texts) {
            const qsizetype n = t.toUtf8().size();
            least = least < 0 ? n : std::min(least, n);
        }
        return least;
    }

    void keep(QStringList &current)
    {
        if (!current.isEmpty()) {
            const qsizetype s = score(current);
            // On equal scores fewer alternatives win, and on a full tie the earlier run stays.
            if (s > m_bestScore || (s == m_bestScore && current.size() < m_best.size())) {
                m_best = current;
                m_bestScore = s;
            }
        }
        current.clear();
    }

    // Past the end this gives a null character, so callers can look ahead without checking bounds.
    QChar at(qsizetype i) const { return i < m_p.size() ? m_p.at(i) : QChar(); }

    // Unless it gives up, each reader leaves m_i just behind its item, where readQuantifier()
    // expects it.
    Item readItem()
    {
        const QChar c = m_p.at(m_i);
        if (c == u'\\')
            return readEscape();
        if (c == u'[')
            return readClass();
        if (c == u'(')
            return readGroup();
        if (QStringView(u"|{}*+?)").contains(c))
            return { Item::GiveUp, {} };
        ++m_i;
        if (c == u'.' || c == u'^' || c == u'$')
            return { Item::Other, {} };
        return { Item::Texts, { QString(c) } };
    }

    Item readEscape()
    {
        const QChar n = at(m_i + 1);
        if (n.isNull())
            return { Item::GiveUp, {} };
        m_i += 2;
        if (!isAsciiAlnum(n))
            return { Item::Texts, { QString(n) } };
        // A brace straight after such an escape ends the reading, so \d{4} yields no texts,
        // whatever literals stand around it.
        if (isPlainClassEscape(n) && at(m_i) != u'{')
            return { Item::Other, {} };
        return { Item::GiveUp, {} };
    }

    // A class of literal characters, as many texts of one; anything else in
    // it (a range, a negation, an escape for a class) makes it Other.
    Item readClass()
    {
        qsizetype i = m_i + 1;
        bool plain = true;
        if (at(i) == u'^') {
            plain = false;
            ++i;
        }
        QStringList members;
        // A ] in first place, also after ^, is a member and not the end: []a] gives ] and a.
        for (bool first = true;; first = false) {
            const QChar c = at(i);
            if (c.isNull())
                return { Item::GiveUp, {} };
            if (c == u']' && !first)
                break;
            if (c == u'\\') {
                const QChar n = at(i + 1);
                if (n.isNull() || (isAsciiAlnum(n) && !isPlainClassEscape(n)))
                    return { Item::GiveUp, {} };
                if (isAsciiAlnum(n))
                    plain = false;
                else
                    members.append(QString(n));
                i += 2;
                continue;
            }
            if (c == u'[' && at(i + 1) == u':')
                return { Item::GiveUp, {} }; // a POSIX class
            // A hyphen is literal in first or last place: [a-] has two members, while [a-c]
            // becomes Other.
            if (c == u'-' && !first && at(i + 1) != u']')
                plain = false; // a range
            members.append(QString(c));
            ++i;
        }
        m_i = i + 1;
        members.removeDuplicates();
        if (!plain || members.size() > MaxAlternatives)
            return { Item::Other, {} };
        return { Item::Texts, members };
    }

    // (?:…) or a plain or named group: its alternatives when each is
    // literal text, else Other.
    Item readGroup()
    {
        qsizetype i = m_i + 1;
        if (at(i) == u'?') {
            const QStringView rest = m_p.sliced(i + 1);
            if (rest.startsWith(u':')) {
                i += 2;
            } else if (rest.startsWith(u"P<") || rest.startsWith(u'<') || rest.startsWith(u'\'')) {
                const QChar close = rest.startsWith(u'\'') ? u'\'' : u'>';
                if (rest.startsWith(u"<=") || rest.startsWith(u"<!"))
                    return { Item::GiveUp, {} };
                const qsizetype end = m_p.indexOf(close, i + 2);
                if (end < 0)
                    return { Item::GiveUp, {} };
                i = end + 1;
            } else {
                return { Item::GiveUp, {} };
            }
        }
        // There is always a last alternative to append to. One still empty at the end, as in (a|),
        // means the group can match nothing, so it becomes Other.
        QStringList alternatives { QString() };
        bool literal = true;
        int depth = 0;
        for (;; ++i) {
            const QChar c = at(i);
            if (c.isNull())
                return { Item::GiveUp, {} };
            if (c == u'\\') {
                const QChar n = at(i + 1);
                if (n.isNull() || (isAsciiAlnum(n) && !isPlainClassEscape(n)))
                    return { Item::GiveUp, {} };
                literal = literal && !isAsciiAlnum(n);
                alternatives.last() += n;
                ++i;
                continue;
            }
            if (c == u'[') {
                // Skipped, not read: the group is then Other.
                const qsizetype save = m_i;
                m_i = i;
                const Item skipped = readClass();
                // readClass() left m_i behind the ], and the loop's own ++i steps over it again.
                i = m_i - 1;
                m_i = save;
                if (skipped.kind == Item::GiveUp)
                    return skipped;
                literal = false;
                continue;
            }
            if (c == u'(') {
                // Such a nested group may be a lookaround or an option setting, whose content
                // can't be taken as matched text.
                if (at(i + 1) == u'?' && at(i + 2) != u':')
                    return { Item::GiveUp, {} };
                ++depth;
                literal = false;
                continue;
            }
            if (c == u')') {
                // At depth 0 this is the group's own end; otherwise it closes a nested group.
                if (depth-- == 0)
                    break;
                continue;
            }
            if (c == u'|' && depth == 0) {
                alternatives.append(QString());
                continue;
            }
            if (QStringView(u".^$*+?{}|").contains(c))
                literal = false;
            alternatives.last() += c;
        }
        m_i = i + 1;
        alternatives.removeDuplicates();
        if (!literal || alternatives.contains(QString()) || alternatives.size() > MaxAlternatives)
            return { Item::Other, {} };
        return { Item::Texts, alternatives };
    }

    // The least repetitions the quantifier after an item allows (1 without
    // one); nullopt where the reading gives up (a brace that is not a
    // quantifier of the form every engine version reads alike).
    std::optional<qsizetype> readQuantifier()
    {
        m_repeated = false;
        const QChar c = at(m_i);
        qsizetype least = 1;
        if (c == u'*' || c == u'?' || c == u'+') {
            least = c == u'+' ? 1 : 0;
            m_repeated = c != u'?';
            ++m_i;
        } else if (c == u'{') {
            qsizetype i = m_i + 1;
            qsizetype digits = 0;
            least = 0;
            while (at(i).isDigit() && at(i).unicode() < 128) {
                least = least * 10 + at(i).digitValue();
                ++i;
                ++digits;
            }
            // {,3} has no digits before the comma and gives up. Six digits at most keep least far
            // from overflow.
            if (digits == 0 || digits > 6)
                return std::nullopt;
            if (at(i) == u',') {
                ++i;
                while (at(i).isDigit() && at(i).unicode() < 128)
                    ++i;
            }
            if (at(i) != u'}')
                return std::nullopt;
            // Set for {1} as well, which only cuts the run sooner: the texts get shorter, not
            // wrong.
            m_repeated = true;
            m_i = i + 1;
        } else {
            return least;
        }
        if (at(m_i) == u'?' || at(m_i) == u'+')
            ++m_i; // lazy or possessive: the same least
        return least;
    }

    // A view and not a copy: the pattern must outlive the reader.
    QStringView m_p;
    qsizetype m_i = 0;
    bool m_repeated = false;
    QStringList m_best;
    qsizetype m_bestScore = -1;
};

} // namespace

// The checks look at raw text, so an escaped backslash before a Q also gives an empty list. That
// costs the shortcut, not a match.
QStringList requiredTexts(QStringView pattern)
{
    // \Q…\E quotes, (*…) verbs and options; a character outside the BMP
    // is one to the engine but two units here.
    if (pattern.contains(u"\\Q") || pattern.contains(u"(*")
        || std::any_of(pattern.begin(), pattern.end(), [](QChar c) { return c.isSurrogate(); }))
        return {};
    return Reader(pattern).required();
}
