#pragma once

#include <QStringList>

class QCommandLineParser;

// What the arguments ask for: the window, only --help/--version, or a merge
// without a window (--merge, or one of its options). The last two need no display.
enum class CommandLineMode { Window, InfoOnly, Merge };

CommandLineMode commandLineMode(int argc, char *argv[]);

// Every option of the program, for the parser and --help.
void describeCommandLine(QCommandLineParser &parser);

// --help, --version and wrong arguments answered in the program's own words,
// on the terminal in its own Unicode (in a message box for a Windows desktop
// program started without one): the exit status, or -1 where the window is
// to open. The parser then holds the arguments.
int answerOnTerminal(QCommandLineParser &parser, const QStringList &arguments);

// Parses arguments, merges the files into the output and returns the exit
// status: 0 merged, 1 the merge failed, 2 wrong arguments, 130 interrupted.
// Messages go to stderr; the program's texts, as the window shows them.
int runCommandLineMerge(QCommandLineParser &parser, const QStringList &arguments);
