#pragma once

#include <QStringView>
#include <QtGlobal>

// Chinese numerals as a book counts its parts with them, shared by the natural
// order of file names and by what a merge takes for a chapter's heading.

struct ChineseNumeral
{
    enum Kind { None, Digit, Unit, Tens } kind = None;
    quint64 value = 0;
};

// Everyday, financial and traditional forms alike: 一 壹 → 1, 十 拾 → ten (a
// unit), 廿 → 20; None for any other character.
ChineseNumeral chineseNumeral(char16_t c);

// Whether the number at text[begin, end) counts a part of a book by the words
// around it: right after 第, 卷 or 章, or right before 章, 回, 节, 卷, 集, 部,
// 篇, 话 or 幕. Elsewhere numerals are letters of a word (统一, 一生, 万里).
bool numberCountsPart(QStringView text, qsizetype begin, qsizetype end);

// Whether a line of text is a chapter's heading: after any whitespace, 第 and a
// number (digits of any script, or Chinese numerals) and the word for a part
// (第1章 开端, 第十一回, 第三卷：风起), or 卷 and a number (卷二 风起); a short line
// (HeadingMaxLength characters at most), not a sentence (第三回合开始了，……).
bool isChapterHeading(QStringView line);

inline constexpr qsizetype HeadingMaxLength = 40;
