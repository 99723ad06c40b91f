/*
 * Replaces each argument holding wildcards with its matches, keeping argument order; one that
 * matches nothing adds no path and is listed in unmatched instead.
 */
#include "Wildcards.h"

ExpandedArguments expandFileArguments(const QStringList &arguments)
{
    ExpandedArguments expanded;
    for (const QString &argument : arguments) {
        if (!hasWildcards(argument)) {
            expanded.paths.append(argument);
            continue;
        }
        const QStringList matches = wildcardMatchesOf(argument);
        if (matches.isEmpty())
            expanded.unmatched.append(argument);
        expanded.paths.append(matches);
    }
    return expanded;
}
