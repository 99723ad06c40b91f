#include "ChapterHeading.h"

#include <QChar>

#include <iterator>
#include <string>

namespace {

constexpr char16_t Before[] = u"第卷章";
constexpr char16_t After[] = u"章回节節卷集部篇话話幕";

template <std::size_t N> bool isOneOf(const char16_t (&set)[N], char16_t c)
{
    return std::char_traits<char16_t>::find(set, N - 1, c) != nullptr;
}

bool isNumberCharacter(QChar c)
{
    return c.isDigit() || chineseNumeral(c.unicode()).kind != ChineseNumeral::None;
}

// What ends a sentence or joins its clauses: a line holding one after the
// heading's words is prose that happens to start like a heading.
bool isProsePunctuation(QChar c)
{
    return c == u'。' || c == u'，' || c == u'；' || c == u'！' || c == u'？';
}

} // namespace

ChineseNumeral chineseNumeral(char16_t c)
{
    // clang-format off
    switch (c) {
    case u'〇': case u'零': return {ChineseNumeral::Digit, 0};
    case u'一': case u'壹': return {ChineseNumeral::Digit, 1};
    case u'二': case u'两': case u'兩': case u'贰': case u'貳': return {ChineseNumeral::Digit, 2};
    case u'三': case u'叁': case u'參': return {ChineseNumeral::Digit, 3};
    case u'四': case u'肆': return {ChineseNumeral::Digit, 4};
    case u'五': case u'伍': return {ChineseNumeral::Digit, 5};
    case u'六': case u'陆': case u'陸': return {ChineseNumeral::Digit, 6};
    case u'七': case u'柒': return {ChineseNumeral::Digit, 7};
    case u'八': case u'捌': return {ChineseNumeral::Digit, 8};
    case u'九': case u'玖': return {ChineseNumeral::Digit, 9};
    case u'十': case u'拾': return {ChineseNumeral::Unit, 10};
    case u'百': case u'佰': return {ChineseNumeral::Unit, 100};
    case u'千': case u'仟': return {ChineseNumeral::Unit, 1000};
    case u'万': case u'萬': return {ChineseNumeral::Unit, 10'000};
    case u'亿': case u'億': return {ChineseNumeral::Unit, 100'000'000};
    case u'廿': return {ChineseNumeral::Tens, 20};
    case u'卅': return {ChineseNumeral::Tens, 30};
    case u'卌': return {ChineseNumeral::Tens, 40};
    default: return {};
    }
    // clang-format on
}

bool numberCountsPart(QStringView text, qsizetype begin, qsizetype end)
{
    return (begin > 0 && isOneOf(Before, text.at(begin - 1).unicode()))
        || (end < text.size() && isOneOf(After, text.at(end).unicode()));
}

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
    if (end < line.size() && isOneOf(After, line.at(end).unicode()))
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
