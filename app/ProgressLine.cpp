/*
 * Writes a merge's progress to a terminal, going back with a carriage return to rewrite the same
 * line. update() may be called often: it records each figure but draws only after the delay and
 * then at most once per RefreshMs. finish() relies on the recorded figures.
 */
#include "ProgressLine.h"

#include "SizeFormat.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int RefreshMs = 200;

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

int terminalColumns(QStringView text)
{
    int columns = 0;
    // Counted by code point, so a surrogate pair is one character: "文件a" takes 5 columns.
    for (const char32_t c : text.toUcs4())
        columns += isWide(c) ? 2 : 1;
    return columns;
}

ProgressLine::ProgressLine(Writer write, int delayMs)
    : m_write(std::move(write))
    , m_delayMs(delayMs)
{
    m_clock.start();
}

void ProgressLine::update(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    if (m_clock.elapsed() < m_delayMs || (m_shown && m_sinceShown.elapsed() < RefreshMs))
        return;
    show(done, total);
}

void ProgressLine::show(qint64 done, qint64 total)
{
    QString text
        = QCoreApplication::translate("CommandLine", "正在合并文件：%1").arg(formatByteCount(done, SizeStyle::Brief));
    if (total > 0)
        text += QCoreApplication::translate("CommandLine", " / %1（%2%）")
                    .arg(formatByteCount(total, SizeStyle::Brief))
                    .arg(std::min<qint64>(done, total) * 100 / total);
    // Spaces cover what a longer line before left.
    const int columns = terminalColumns(text);
    // A line of 37 columns after one of 40 gets 3 spaces. m_columns keeps the width without them,
    // as they need no covering later.
    m_write(u'\r' + text + QString(std::max(0, m_columns - columns), u' '));
    m_columns = columns;
    m_shown = true;
    m_sinceShown.start();
}

void ProgressLine::finish(End end)
{
    // A merge that ended before the delay has no line, so nothing is written.
    if (!m_shown)
        return;
    if (end == End::Merged) {
        // The last few updates may have come too fast to be shown.
        show(std::max(m_done, m_total), m_total);
        m_write(u"\n"_s);
    } else {
        m_write(u'\r' + QString(m_columns, u' ') + u'\r');
    }
    m_shown = false;
}
