#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// The same on valid UTF-8 (where no surrogate can stand), for a book's text:
// utf8 itself when XML can hold all of it, else a copy in scratch without
// what it cannot (C0 controls but tab and line breaks, U+FFFE, U+FFFF), the
// characters left out added to *dropped.
QByteArrayView xmlCleanedUtf8(QByteArrayView utf8, QByteArray &scratch, qint64 *dropped);
QByteArrayView withoutLeadingSpaces(QByteArrayView utf8);
// Appends clean UTF-8 to out as XML character data: "&", "<" and ">" as
// entities, everything else as it is.
void appendXmlEscaped(QByteArrayView utf8, QByteArray &out);
