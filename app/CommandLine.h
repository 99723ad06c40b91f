#pragma once

#include <QStringList>

class QCommandLineParser;

// What the arguments ask for: the window, only --help/--version, or a merge
// without a window (--merge, or one of its options). The last two need no display.
enum class CommandLineMode { Window, InfoOnly, Merge };

CommandLineMode commandLineMode(int argc, char *argv[]);

// Every option of the program, for the parser and --help.
void describeCommandLine(QCommandLineParser &parser);

// --help, --version and wrong arguments answered on the terminal, as Qt
// would but in the terminal's own Unicode: the exit status, or -1 where
// the window is to open or there is no terminal (QCommandLineParser::process()
// then speaks as Qt does: in a message box on Windows).
int answerOnTerminal(QCommandLineParser &parser, const QStringList &arguments);

// Parses arguments, merges the files into the output and returns the exit
// status: 0 merged, 1 the merge failed, 2 wrong arguments, 130 interrupted.
// Messages go to stderr; the program's texts, as the window shows them.
int runCommandLineMerge(QCommandLineParser &parser, const QStringList &arguments);
