#include "RemovalRules.h"

#include "Encodings.h"
#include "RequiredText.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto ExpressionOptions = QRegularExpression::UseUnicodePropertiesOption;

bool isExpressionRule(QStringView rule)
{
    return rule.size() >= 3 && rule.startsWith(u'/') && rule.endsWith(u'/');
}

// An option setting such as (?i) or (?i-x: — the only groups after "(?"
// besides (?: and named groups that keep a block and a line alike.
bool isOptionGroup(QStringView rest)
{
    qsizetype i = 0;
    while (i < rest.size() && QStringView(u"imnsxJU^-").contains(rest.at(i)))
        ++i;
    return i > 0 && i < rest.size() && (rest.at(i) == u')' || rest.at(i) == u':');
}

// Whether the pattern may look past a line's ends or commit to a partial
// match (see blockExpression). Read on the raw text: an escaped "(?!" only
// makes this answer no for an expression that was safe, never yes for one
// that was not.
bool scansAsBlock(QStringView pattern)
{
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        const QChar next = pattern.at(i + 1);
        if (c == u'\\' && QStringView(u"AzZGK").contains(next))
            return false;
        if (QStringView(u"*+?}").contains(c) && next == u'+')
            return false;
        if (c == u'(' && next == u'*')
            return false;
        if (c != u'(' || next != u'?')
            continue;
        const QStringView rest = pattern.sliced(i + 2);
        const bool named = rest.startsWith(u'\'') || rest.startsWith(u"P<")
            || (rest.startsWith(u'<') && rest.size() > 1 && rest.at(1) != u'=' && rest.at(1) != u'!');
        if (!rest.startsWith(u':') && !named && !isOptionGroup(rest))
            return false;
    }
    return true;
}

} // namespace

RemovalRules RemovalRules::fromText(QStringView text)
{
    RemovalRules rules;
    qsizetype lineNumber = 0;
    for (const QStringView rawLine : text.split(u'\n')) {
        ++lineNumber;
        const QStringView written = rawLine.trimmed(); // a CR of a CRLF too
        if (written.isEmpty())
            continue;
        RemovalRule rule;
        rule.text = written.toString();
        rule.line = lineNumber;
        rule.isExpression = isExpressionRule(written);
        if (!rule.isExpression) {
            rule.plain = rule.text.toUtf8();
            rules.m_rules.append(rule);
            continue;
        }
        const QString pattern = written.sliced(1, written.size() - 2).toString();
        rule.expression = QRegularExpression(pattern, ExpressionOptions);
        if (!rule.expression.isValid()) {
            rules.m_rules.clear();
            rules.m_error = { Problem::InvalidExpression, lineNumber, rule.text, rule.expression.errorString(),
                rule.expression.patternErrorOffset() + 1 };
            return rules;
        }
        // (*LF): the block's lines are joined by LF, whatever the engine's
        // default newline.
        for (const QString &text : requiredTexts(pattern))
            rule.required.append(text.toUtf8());
        rule.searchesBlocks = scansAsBlock(pattern);
        if (rule.searchesBlocks)
            rule.blockExpression
                = QRegularExpression(u"(*LF)"_s + pattern, ExpressionOptions | QRegularExpression::MultilineOption);
        rules.m_rules.append(rule);
    }
    return rules;
}

RemovalRules RemovalRules::fromUtf8(QByteArrayView bytes)
{
    const qsizetype mark = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    bytes = bytes.sliced(mark);
    bool invalid = false;
    const qsizetype valid = completeCharacters(ByteStructure::Utf8, bytes, &invalid);
    if (valid < bytes.size()) {
        RemovalRules rules;
        rules.m_error = { Problem::NotUtf8, 0, QString(), QString(), mark + valid + 1 };
        return rules;
    }
    return fromText(QString::fromUtf8(bytes));
}
