#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// File arguments with the wildcards * and ?. A Unix shell expands them before
// the program starts; cmd and PowerShell hand them over as typed, so on
// Windows the program expands them itself (windows/WildcardArguments.cpp),
// and elsewhere leaves them as they are (posix/WildcardArguments.cpp).
struct ExpandedArguments
{
    // In the order given, each pattern replaced by what it matched.
    QStringList paths;
    // The patterns that matched nothing, as given.
    QStringList unmatched;
};

ExpandedArguments expandFileArguments(const QStringList &arguments);

// The rest is the same everywhere; the Windows expansion is built from it.

// Whether the argument holds * or ?, which no Windows file name can.
bool hasWildcards(QStringView argument);

// Whether name matches pattern as cmd matches them: * any run of characters,
// ? exactly one, everything else itself, case ignored.
bool wildcardMatches(QStringView pattern, QStringView name);

// The files and folders of the pattern's folder whose names match its last
// part, hidden ones left out, in the order of their names (case ignored); each
// spelt as the pattern's folder part was given, followed by its name.
QStringList wildcardMatchesOf(const QString &pattern);
