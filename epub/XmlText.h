#pragma once

#include <QString>
#include <QStringView>

// What XML 1.0 can hold: tab and line breaks but no other C0 control, no
// surrogate on its own, not U+FFFE or U+FFFF.
constexpr bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// text without what XML cannot hold; adds the number of characters left out
// to *dropped.
QString xmlCleaned(QStringView text, qint64 *dropped);

// The first character of text XML cannot hold (a lone surrogate as itself),
// or -1 when there is none.
qint64 firstNonXmlCharacter(QStringView text);

// A line as a paragraph: without the spaces it starts with (ASCII, tab and
// the ideographic space U+3000), which the stylesheet's indent replaces.
QStringView withoutLeadingSpaces(QStringView line);
