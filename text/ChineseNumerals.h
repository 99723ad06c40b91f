#pragma once

#include <QtGlobal>

// Chinese numerals as chapter names use them: everyday, financial and
// traditional forms alike (一二三, 壹贰叁, 貳參陸), units up to 亿, and 廿卅卌.
struct ChineseNumeral
{
    enum Kind { None, Digit, Unit, Tens } kind = None;
    quint64 value = 0;
};

ChineseNumeral chineseNumeral(char16_t c);

inline bool isChineseNumeral(char16_t c)
{
    return chineseNumeral(c).kind != ChineseNumeral::None;
}

// A number right after one of these counts something (第十章, 卷二, 章三)...
inline constexpr char16_t CountingPrefixes[] = u"第卷章";
// ...and so does one right before one of these parts of a book (十二回, 三卷).
inline constexpr char16_t BookPartWords[] = u"章回节節卷集部篇话話幕";
