#include "LineRemover.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

constexpr auto MatchOptions = QRegularExpression::DontCheckSubjectStringMatchOption;

} // namespace

LineRemover::LineRemover(RemovalRules rules)
    : m_rules(std::move(rules))
    , m_counts(m_rules.size(), 0)
{
    QList<QByteArray> plain;
    for (const RemovalRule &rule : m_rules.rules()) {
        if (rule.isExpression)
            m_hasExpressions = true;
        else
            plain.append(rule.plain);
    }
    m_plain = LiteralSearch(plain);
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
    readLines(block);
    // The end of a line too long to judge is kept with the rest of it.
    const qsizetype first = std::exchange(m_midLine, false) ? 1 : 0;
    if (!m_plain.isEmpty())
        markPlainCandidates(block, first);
    if (m_hasExpressions && !markExpressionCandidates(first))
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
        ++m_counts[rule];
        ++m_removed;
        m_map.dropped(m_kept + 1);
        if (m_onRemoved)
            m_onRemoved(rule, m_line, block.sliced(line.start, line.textSize));
    }
    out.append(block.sliced(keptFrom));
}

void LineRemover::readLines(QByteArrayView block)
{
    m_lines.clear();
    m_used16 = 0;
    if (m_hasExpressions && m_utf16.size() < block.size() + 1)
        m_utf16.resize(block.size() + 1);
    QChar *utf16 = m_hasExpressions ? m_utf16.data() : nullptr;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    LineReader reader(block);
    TextLine text;
    while (reader.next(&text)) {
        Line line {text.text.data() - block.data(), text.text.size(), text.lineBreak.size(), m_used16, 0, false};
        if (utf16) {
            QChar *end = decoder.appendToBuffer(utf16 + m_used16, text.text);
            line.size16 = end - (utf16 + m_used16);
            *end = QChar(u'\n');
            m_used16 += line.size16 + 1;
        }
        m_lines.push_back(line);
    }
}

// Lines holding a plain rule's text; the first rule that names each is
// found later, line by line.
void LineRemover::markPlainCandidates(QByteArrayView block, qsizetype first)
{
    auto line = m_lines.begin() + first;
    for (qsizetype at = line == m_lines.end() ? -1 : m_plain.find(block, line->start); at >= 0;) {
        while (line + 1 != m_lines.end() && (line + 1)->start <= at)
            ++line;
        line->candidate = true;
        if (++line == m_lines.end())
            break;
        at = m_plain.find(block, line->start);
    }
}

bool LineRemover::markExpressionCandidates(qsizetype first)
{
    for (qsizetype rule = 0; rule < m_rules.size(); ++rule) {
        const RemovalRule &r = m_rules.at(rule);
        if (!r.isExpression)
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
        const int matched = matchLine(expression, line);
        if (matched < 0)
            return fail(rule, m_line + i + 1);
        line.candidate = matched > 0;
    }
    return true;
}

// 1 when the expression matches in the line alone, 0 when not, -1 when the
// engine gave up.
int LineRemover::matchLine(const QRegularExpression &expression, const Line &line)
{
    const QString subject = QString::fromRawData(m_utf16.constData() + line.start16, line.size16);
    const QRegularExpressionMatch match = expression.match(subject, 0, QRegularExpression::NormalMatch, MatchOptions);
    if (!match.isValid())
        return -1;
    return match.hasMatch() ? 1 : 0;
}

// The first rule that names the line, -1 for none.
qsizetype LineRemover::ruleFor(QByteArrayView block, const Line &line)
{
    const QByteArrayView text = block.sliced(line.start, line.textSize);
    for (qsizetype rule = 0; rule < m_rules.size(); ++rule) {
        const RemovalRule &r = m_rules.at(rule);
        if (!r.isExpression) {
            if (text.contains(QByteArrayView(r.plain)))
                return rule;
            continue;
        }
        const int matched = matchLine(r.expression, line);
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
