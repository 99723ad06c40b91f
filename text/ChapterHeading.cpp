#include "ChapterHeading.h"

#include "ChineseNumerals.h"

#include <QChar>

#include <string>

namespace {

template<std::size_t N>
bool isOneOf(const char16_t (&set)[N], char16_t c)
{
    return std::char_traits<char16_t>::find(set, N - 1, c) != nullptr;
}

bool isNumberCharacter(QChar c)
{
    return c.isDigit() || isChineseNumeral(c.unicode());
}

// What ends a sentence or joins its clauses: a line holding one after the
// heading's words is prose that happens to start like a heading.
bool isProsePunctuation(QChar c)
{
    return c == u'。' || c == u'，' || c == u'；' || c == u'！' || c == u'？';
}

} // namespace

bool isChapterHeading(QStringView line)
{
    line = line.trimmed();
    if (line.isEmpty() || line.size() > HeadingMaxLength)
        return false;
    const QChar first = line.front();
    if (first != u'第' && first != u'卷')
        return false;
    qsizetype end = 1;
    while (end < line.size() && isNumberCharacter(line.at(end)))
        ++end;
    if (end == 1)
        return false;
    if (end < line.size() && isOneOf(BookPartWords, line.at(end).unicode()))
        ++end;
    else if (first != u'卷')
        return false; // 第二天, 第一次
    if (end == line.size())
        return true;
    // 第1章 开端, 第1章：开端; run on (第1章开端) only where the rest is no sentence.
    const QChar next = line.at(end);
    if (next.isSpace() || next.isPunct() || next.isSymbol())
        return true;
    for (qsizetype i = end; i < line.size(); ++i) {
        if (isProsePunctuation(line.at(i)))
            return false;
    }
    return true;
}
