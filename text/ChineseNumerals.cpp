/*
 * Sorts one UTF-16 code unit by the part it plays in a Chinese number and gives its value, keeping
 * no state between calls. A number is read by calling it once per character: 三十 comes back as
 * Digit 3, then Unit 10.
 */
#include "ChineseNumerals.h"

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
    // 廿 carries its multiplier already: it is 20 by itself, where 二十 needs a Digit and a Unit.
    case u'廿': return {ChineseNumeral::Tens, 20};
    case u'卅': return {ChineseNumeral::Tens, 30};
    case u'卌': return {ChineseNumeral::Tens, 40};
    // Test kind, not value: 零 has value 0 as well.
    default: return {};
    }
    // clang-format on
}
