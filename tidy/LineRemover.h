#pragma once

#include "LiteralSearch.h"
#include "RemovalRules.h"
#include "TextLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

// Removes the lines that rules name from UTF-8 text fed in chunks of any
// size, one input at a time (finish() ends one), holding back a line until
// its break arrives. A line that grows past maxLine() without a break is kept
// whole, as no rule could be told about it. Each removed line counts for the
// first rule, in their order, that names it.
//
// An expression that gives up on a line (the engine's match limit, which
// stops runaway backtracking such as /(a+)+$/ on a long line of a's) stops
// the removal: feed() and finish() then return false and failedRule() and
// failedLine() say where.
class LineRemover
{
public:
    explicit LineRemover(RemovalRules rules);

    bool feed(QByteArrayView utf8, QByteArray &out);
    // After an input's last chunk; the next input's lines count from one.
    bool finish(QByteArray &out);

    const RemovalRules &rules() const { return m_rules; }
    // Per rule, lines removed from every input so far.
    const QList<qint64> &counts() const { return m_counts; }
    qint64 removedLines() const { return m_removed; }

    // After a failure: the rule's index and the input's line, from one.
    qsizetype failedRule() const { return m_failedRule; }
    qint64 failedLine() const { return m_failedLine; }

    // The input line that the current input's outputLine (from one) was.
    qint64 inputLine(qint64 outputLine) const { return m_map.inputLine(outputLine); }

    // Called for each removed line: the rule's index, the input's line (from
    // one) and its text without the break. For a preview.
    using Removed = std::function<void(qsizetype rule, qint64 line, QByteArrayView text)>;
    void setRemovedHandler(Removed handler) { m_onRemoved = std::move(handler); }

    static constexpr qsizetype maxLine() { return 1024 * 1024; }

private:
    struct Line
    {
        qsizetype start; // in the block
        qsizetype textSize;
        qsizetype breakSize;
        qsizetype start16; // in m_utf16
        qsizetype size16;
        bool candidate;
    };

    void startInputIfEnded();
    void removeInBlock(QByteArrayView block, bool endsLines, QByteArray &out);
    void removeFoundLines(QByteArrayView block, bool continues, QByteArray &out);
    static qsizetype breakLength(QByteArrayView block, qsizetype at);
    void removed(qsizetype rule, QByteArrayView text);
    void readLines(QByteArrayView block);
    void markCandidates(QByteArrayView block, qsizetype first);
    bool markExpressionCandidates(qsizetype first);
    bool scanBlock(qsizetype rule, qsizetype first);
    bool matchLines(qsizetype rule, qsizetype fromLine);
    static int matchLine(const QRegularExpression &expression, const QString &line);
    qsizetype ruleFor(QByteArrayView block, const Line &line);
    bool fail(qsizetype rule, qint64 line);

    RemovalRules m_rules;
    LiteralSearch m_search;
    std::vector<qsizetype> m_needleRule; // the rule each needle of m_search is for
    bool m_hasUnfiltered = false; // an expression that needs no known text
    std::vector<bool> m_possible; // per rule, for the line being judged
    LineBlocks m_blocks { maxLine() };
    std::vector<Line> m_lines;
    QString m_utf16; // with m_hasUnfiltered: the block's lines as UTF-16, each followed by LF
    qsizetype m_used16 = 0;
    bool m_midLine = false; // in a line longer than maxLine()
    qint64 m_line = 0; // lines of this input so far
    qint64 m_kept = 0;
    LineMap m_map;
    QList<qint64> m_counts;
    qint64 m_removed = 0;
    qsizetype m_failedRule = -1;
    qint64 m_failedLine = 0;
    bool m_failed = false;
    bool m_inputEnded = false;
    Removed m_onRemoved;
};
