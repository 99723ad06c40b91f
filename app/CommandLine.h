#pragma once

#include <QStringList>

class QCommandLineParser;

// What the arguments ask for: the window, only --help/--version, or a merge
// or a check without a window (--merge, --check, or one of their options).
// The last two need no display.
enum class CommandLineMode { Window, InfoOnly, Merge };

CommandLineMode commandLineMode(int argc, char *argv[]);

// Every option of the program, for the parser and --help.
void describeCommandLine(QCommandLineParser &parser);

// --help, --version and wrong arguments answered in the program's own words,
// on the terminal in its own Unicode (in a message box for a Windows desktop
// program started without one): the exit status, or -1 where the window is
// to open. The parser then holds the arguments.
int answerOnTerminal(QCommandLineParser &parser, const QStringList &arguments);

// Parses arguments, checks the files and merges them into the output (the
// check's findings go to stderr as warnings), and returns the exit status: 0
// merged, 1 the merge failed, 2 wrong arguments, 130 interrupted. With
// --check only the check: its findings on stdout, one a line; 0 when there
// are none, 1 when there are. Messages go to stderr; the program's texts, as
// the window shows them.
int runCommandLineMerge(QCommandLineParser &parser, const QStringList &arguments);
