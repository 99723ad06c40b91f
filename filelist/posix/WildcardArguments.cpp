#include "Wildcards.h"

// The shell has expanded what it was going to; a * left in an argument is
// part of a name.
ExpandedArguments expandFileArguments(const QStringList &arguments)
{
    return { arguments, {} };
}
