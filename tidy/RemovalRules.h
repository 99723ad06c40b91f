#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

// One rule for removing lines, as a person wrote it: plain text removes every
// line that contains it; text between two slashes (/…/) is a regular
// expression (QRegularExpression, Unicode properties on) that removes every
// line it matches somewhere. A line is matched without its line break.
struct RemovalRule
{
    QString text; // as written, without the whitespace around it
    qsizetype line = 0; // in the rules, counting from one
    bool isExpression = false;
    QByteArray plain; // a plain rule's text in UTF-8
    QRegularExpression expression;
    // The same expression for a block of lines joined by LF, when it provably
    // matches somewhere in a line there if and only if it matches in the line
    // alone, give or take a match that runs over the line's end: it neither
    // looks around nor cuts backtracking (no lookarounds, atomic groups,
    // possessive quantifiers, verbs, \A \z \Z \G \K). Only with searchesBlocks.
    QRegularExpression blockExpression;
    bool searchesBlocks = false;
    // An expression's requiredTexts() in UTF-8: a line without any of them
    // cannot match. Empty when none are known.
    QList<QByteArray> required;
};

// The rules of a text, one a line. Empty and whitespace-only lines are
// ignored; so a list without rules is off.
class RemovalRules
{
public:
    enum class Problem {
        None,
        NotUtf8, // the rules' bytes are not UTF-8: byte offset, counting from one
        InvalidExpression, // the rule on line is not an expression: reason (the engine's words) at offset
    };
    struct Error
    {
        Problem problem = Problem::None;
        qsizetype line = 0;
        QString rule;
        QString reason;
        qsizetype offset = -1; // in the expression between the slashes (or in the bytes), from one
    };

    RemovalRules() = default;
    static RemovalRules fromText(QStringView text);
    // A rules file: UTF-8, a byte-order mark ignored.
    static RemovalRules fromUtf8(QByteArrayView bytes);

    bool isValid() const { return m_error.problem == Problem::None; }
    const Error &error() const { return m_error; }
    bool isEmpty() const { return m_rules.isEmpty(); }
    qsizetype size() const { return m_rules.size(); }
    const RemovalRule &at(qsizetype i) const { return m_rules.at(i); }
    const QList<RemovalRule> &rules() const { return m_rules; }

private:
    QList<RemovalRule> m_rules;
    Error m_error;
};
