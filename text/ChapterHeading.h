#pragma once

#include <QtGlobal>
#include <QStringView>

// Whether a line of text is a chapter's heading, by the numerals a book counts
// its parts with (ChineseNumerals.h, which the natural order of names reads
// too): after any whitespace, 第 and a number (digits of any script, or Chinese
// numerals) and the word for a part (第1章 开端, 第十一回, 第三卷：风起), or 卷 and a
// number (卷二 风起); a short line (HeadingMaxLength characters at most), not a
// sentence (第三回合开始了，……).
bool isChapterHeading(QStringView line);

inline constexpr qsizetype HeadingMaxLength = 40;
