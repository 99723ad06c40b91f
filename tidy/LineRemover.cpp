#include "LineRemover.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

constexpr auto MatchOptions = QRegularExpression::DontCheckSubjectStringMatchOption;

} // namespace

LineRemover::LineRemover(RemovalRules rules)
    : m_rules(std::move(rules))
    , m_possible(size_t(m_rules.size()), false)
    , m_counts(m_rules.size(), 0)
{
    // One search for every text a rule needs: a plain rule's own, and
    // those without which an expression cannot match.
    QList<QByteArray> needles;
    for (qsizetype rule = 0; rule < m_rules.size(); ++rule) {
        const RemovalRule &r = m_rules.at(rule);
        const QList<QByteArray> texts = r.isExpression ? r.required : QList<QByteArray> { r.plain };
        for (const QByteArray &text : texts) {
            needles.append(text);
            m_needleRule.push_back(rule);
        }
        if (r.isExpression && r.required.isEmpty())
            m_hasUnfiltered = true;
    }
    m_search = LiteralSearch(needles);
}

bool LineRemover::feed(QByteArrayView utf8, QByteArray &out)
{
    if (m_failed)
        return false;
    if (m_rules.isEmpty()) {
        out.append(utf8);
        return true;
    }
    startInputIfEnded();
    m_blocks.feed(utf8, [&](QByteArrayView block, bool endsLines) {
        if (!m_failed)
            removeInBlock(block, endsLines, out);
    });
    return !m_failed;
}

bool LineRemover::finish(QByteArray &out)
{
    if (m_failed)
        return false;
    startInputIfEnded();
    m_blocks.finish([&](QByteArrayView block, bool endsLines) {
        if (!m_failed)
            removeInBlock(block, endsLines, out);
    });
    m_midLine = false;
    m_inputEnded = true; // the line map stays for messages about the input's end
    return !m_failed;
}

void LineRemover::startInputIfEnded()
{
    if (!std::exchange(m_inputEnded, false))
        return;
    m_line = 0;
    m_kept = 0;
    m_map.clear();
}

void LineRemover::removeInBlock(QByteArrayView block, bool endsLines, QByteArray &out)
{
    if (!endsLines) {
        out.append(block);
        m_midLine = true;
        return;
    }
    // The end of a line too long to judge is kept with the rest of it.
    const bool continues = std::exchange(m_midLine, false);
    if (!m_hasUnfiltered) {
        removeFoundLines(block, continues, out);
        return;
    }
    readLines(block);
    const qsizetype first = continues ? 1 : 0;
    if (!m_search.isEmpty())
        markCandidates(block, first);
    if (m_hasUnfiltered && !markExpressionCandidates(first))
        return;
    qsizetype keptFrom = 0;
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const Line &line = m_lines[size_t(i)];
        ++m_line;
        const bool judged = line.candidate && i >= first && line.textSize <= maxLine();
        const qsizetype rule = judged ? ruleFor(block, line) : -1;
        if (m_failed)
            return;
        if (rule < 0) {
            ++m_kept;
            continue;
        }
        out.append(block.sliced(keptFrom, line.start - keptFrom));
        keptFrom = line.start + line.textSize + line.breakSize;
        removed(rule, block.sliced(line.start, line.textSize));
    }
    out.append(block.sliced(keptFrom));
}

// Where every rule needs a known text, only the lines the search finds are
// looked at; the rest are counted and copied in runs.
void LineRemover::removeFoundLines(QByteArrayView block, bool continues, QByteArray &out)
{
    const char *const data = block.data();
    qsizetype from = 0;
    if (continues) {
        const qsizetype end = findLineBreak(data, data + block.size()) - data;
        from = end + breakLength(block, end);
        ++m_line;
        ++m_kept;
    }
    qsizetype counted = from; // lines are counted up to here
    qsizetype keptFrom = 0;
    LiteralSearch::Scan scan(m_search, block);
    for (qsizetype at; (at = scan.next(from)) >= 0;) {
        qsizetype start = at;
        while (start > from && data[start - 1] != '\n' && data[start - 1] != '\r')
            --start;
        const qsizetype end = findLineBreak(data + at, data + block.size()) - data;
        from = end + breakLength(block, end);
        const qsizetype before = countLineBreaks(block.sliced(counted, start - counted));
        m_line += before + 1;
        m_kept += before;
        counted = from;
        const Line line { start, end - start, from - end, 0, 0, true };
        const qsizetype rule = line.textSize <= maxLine() ? ruleFor(block, line) : -1;
        if (m_failed)
            return;
        if (rule < 0) {
            ++m_kept;
            continue;
        }
        out.append(block.sliced(keptFrom, start - keptFrom));
        keptFrom = from;
        removed(rule, block.sliced(start, line.textSize));
    }
    const QByteArrayView rest = block.sliced(counted);
    qsizetype lines = countLineBreaks(rest);
    if (!rest.isEmpty() && rest.back() != '\n' && rest.back() != '\r')
        ++lines; // the input's last line, without a break
    m_line += lines;
    m_kept += lines;
    out.append(block.sliced(keptFrom));
}

qsizetype LineRemover::breakLength(QByteArrayView block, qsizetype at)
{
    if (at == block.size())
        return 0;
    return block.at(at) == '\r' && at + 1 < block.size() && block.at(at + 1) == '\n' ? 2 : 1;
}

void LineRemover::removed(qsizetype rule, QByteArrayView text)
{
    ++m_counts[rule];
    ++m_removed;
    m_map.dropped(m_kept + 1);
    if (m_onRemoved)
        m_onRemoved(rule, m_line, text);
}

void LineRemover::readLines(QByteArrayView block)
{
    m_lines.clear();
    m_used16 = 0;
    if (m_hasUnfiltered && m_utf16.size() < block.size() + 1)
        m_utf16.resize(block.size() + 1);
    QChar *utf16 = m_hasUnfiltered ? m_utf16.data() : nullptr;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    LineReader reader(block);
    TextLine text;
    while (reader.next(&text)) {
        Line line { text.text.data() - block.data(), text.text.size(), text.lineBreak.size(), m_used16, 0, false };
        if (utf16) {
            QChar *end = decoder.appendToBuffer(utf16 + m_used16, text.text);
            line.size16 = end - (utf16 + m_used16);
            *end = QChar(u'\n');
            m_used16 += line.size16 + 1;
        }
        m_lines.push_back(line);
    }
}

// Lines holding a plain rule's text or what an expression needs; the first
// rule that names each is found later, line by line.
void LineRemover::markCandidates(QByteArrayView block, qsizetype first)
{
    LiteralSearch::Scan scan(m_search, block);
    auto line = m_lines.begin() + first;
    for (qsizetype at = line == m_lines.end() ? -1 : scan.next(line->start); at >= 0;) {
        while (line + 1 != m_lines.end() && (line + 1)->start <= at)
            ++line;
        line->candidate = true;
        if (++line == m_lines.end())
            break;
        at = scan.next(line->start);
    }
}

// Expressions that need no known text are asked of every line: in one
// search over the block where that is sound, else line by line.
bool LineRemover::markExpressionCandidates(qsizetype first)
{
    for (qsizetype rule = 0; rule < m_rules.size(); ++rule) {
        const RemovalRule &r = m_rules.at(rule);
        if (!r.isExpression || !r.required.isEmpty())
            continue;
        if (!(r.searchesBlocks ? scanBlock(rule, first) : matchLines(rule, first)))
            return false;
    }
    return true;
}

// One search over the whole block, restarted at the next line after each
// line it finds (so that a match running over a line's end hides no later
// line); the lines found are candidates.
bool LineRemover::scanBlock(qsizetype rule, qsizetype first)
{
    const QRegularExpression &expression = m_rules.at(rule).blockExpression;
    const QString subject = QString::fromRawData(m_utf16.constData(), m_used16);
    const qsizetype count = qsizetype(m_lines.size());
    for (qsizetype i = first; i < count;) {
        const QRegularExpressionMatch match
            = expression.match(subject, m_lines[size_t(i)].start16, QRegularExpression::NormalMatch, MatchOptions);
        // The engine's limit spans the whole search: the lines themselves
        // may each be fine. They are asked one by one from here.
        if (!match.isValid())
            return matchLines(rule, i);
        if (!match.hasMatch())
            return true;
        const qsizetype at = match.capturedStart();
        while (i + 1 < count && m_lines[size_t(i + 1)].start16 <= at)
            ++i;
        const Line &line = m_lines[size_t(i)];
        if (at > line.start16 + line.size16)
            return true; // after the last line's LF
        m_lines[size_t(i)].candidate = true;
        ++i;
    }
    return true;
}

bool LineRemover::matchLines(qsizetype rule, qsizetype from)
{
    const QRegularExpression &expression = m_rules.at(rule).expression;
    for (qsizetype i = from; i < qsizetype(m_lines.size()); ++i) {
        Line &line = m_lines[size_t(i)];
        if (line.candidate)
            continue;
        const int matched
            = matchLine(expression, QString::fromRawData(m_utf16.constData() + line.start16, line.size16));
        if (matched < 0)
            return fail(rule, m_line + i + 1);
        line.candidate = matched > 0;
    }
    return true;
}

// 1 when the expression matches in the line, 0 when not, -1 when the engine
// gave up.
int LineRemover::matchLine(const QRegularExpression &expression, const QString &line)
{
    const QRegularExpressionMatch match = expression.match(line, 0, QRegularExpression::NormalMatch, MatchOptions);
    if (!match.isValid())
        return -1;
    return match.hasMatch() ? 1 : 0;
}

// The first rule that names the line, -1 for none.
qsizetype LineRemover::ruleFor(QByteArrayView block, const Line &line)
{
    const QByteArrayView text = block.sliced(line.start, line.textSize);
    std::fill(m_possible.begin(), m_possible.end(), false);
    m_search.forEachIn(text, [this](int needle) { m_possible[size_t(m_needleRule[size_t(needle)])] = true; });
    QString utf16; // converted once, if an expression is asked
    for (qsizetype rule = 0; rule < m_rules.size(); ++rule) {
        const RemovalRule &r = m_rules.at(rule);
        const bool possible = m_possible[size_t(rule)];
        if (!r.isExpression || (!possible && !r.required.isEmpty())) {
            if (possible)
                return rule;
            continue;
        }
        if (utf16.isNull()) {
            utf16 = m_hasUnfiltered ? QString::fromRawData(m_utf16.constData() + line.start16, line.size16)
                                    : QString::fromUtf8(text);
        }
        const int matched = matchLine(r.expression, utf16);
        if (matched < 0) {
            fail(rule, m_line);
            return -1;
        }
        if (matched > 0)
            return rule;
    }
    return -1;
}

bool LineRemover::fail(qsizetype rule, qint64 line)
{
    m_failed = true;
    m_failedRule = rule;
    m_failedLine = line;
    return false;
}
