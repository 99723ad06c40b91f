#pragma once

#include <QString>
#include <QStringView>

// A title as people read it: its letters and digits, case and width folded
// (full-width Ａ and ５ are A and 5), without spaces, punctuation or symbols.
// "第12章 告别" and "第１２章：告别！" read alike.
QString titleKey(QStringView text);

// Whether a text's line reads as the title: both have letters or digits, and
// they are the same. A file that starts with its own title needs no heading.
bool lineIsTitle(QStringView line, QStringView title);
