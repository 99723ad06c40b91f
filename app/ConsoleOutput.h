#pragma once

#include <QString>

#include <atomic>
#include <cstdio>

// The command line's side of the terminal, one file per system:
// posix/PosixConsoleOutput.cpp and windows/WindowsConsoleOutput.cpp, picked in CMake.
namespace ConsoleOutput {

// Whether stream (stdout or stderr) goes to a terminal, where a progress line
// can rewrite itself.
bool isTerminal(std::FILE *stream);
// Whether stream goes anywhere: a program started from the Windows desktop
// has no console to write to.
bool isAvailable(std::FILE *stream);
// Writes text to stream as the terminal shows it: on a Windows console in
// its own Unicode (WriteConsoleW), whatever its code page; elsewhere the
// bytes of the locale's encoding (UTF-8 on Windows when redirected).
void write(std::FILE *stream, const QString &text);
// Writes text where the user will read it: to stream when it goes anywhere,
// else (a Windows desktop program started from Explorer) in a message box,
// as a warning when stream is stderr.
void tell(std::FILE *stream, const QString &text);
// From now on Ctrl+C, Ctrl+Break and termination requests set *flag instead
// of ending the program, so that it can stop cleanly.
void setInterruptFlag(std::atomic<bool> *flag);

} // namespace ConsoleOutput
