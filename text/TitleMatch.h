#pragma once

#include "Encodings.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A title as people read it: its letters and digits, case and width folded
// (full-width Ａ and ５ are A and 5), without spaces, punctuation or symbols.
// "第12章 告别" and "第１２章：告别！" read alike.
QString titleKey(QStringView text);

// Whether a text's line reads as the title: both have letters or digits, and
// they are the same. A file that starts with its own title needs no heading.
bool lineIsTitle(QStringView line, QStringView title);

// The first line of a text that is not blank, trimmed, from its start's bytes
// in encoding (a byte-order mark dropped); empty where there is none in them
// or they do not decode.
QString firstTextLine(QByteArrayView start, TextEncoding encoding);
