#pragma once

#include <QStringList>
#include <QStringView>

// Texts one of which every match of a regular expression contains, read from
// the pattern: a literal run, a group of literal alternatives or a small class,
// and adjacent ones joined (/^\s*[（(]本章完[)）]/ needs "（本章完" or "(本章完").
// Lines without any of them need not be shown to the engine, which sees
// UTF-16 only: most lines are then never converted. Empty when the pattern
// has no such text or uses what this reading does not follow (alternatives at
// its top, options, lookarounds, escapes other than the common classes): the
// expression is then asked of every line.
QStringList requiredTexts(QStringView pattern);
