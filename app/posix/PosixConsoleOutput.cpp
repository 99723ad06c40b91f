/*
 * Writes text to a stdio stream in the local 8-bit encoding, flushed at once, and turns SIGINT and
 * SIGTERM into a store to the caller's flag.
 */
#include "ConsoleOutput.h"

#include <csignal>

#include <unistd.h>

namespace ConsoleOutput {

namespace {

std::atomic<bool> *s_flag = nullptr;

extern "C" void onInterrupt(int)
{
    s_flag->store(true, std::memory_order_relaxed);
}

} // namespace

bool isTerminal(std::FILE *stream)
{
    return isatty(fileno(stream));
}

bool isAvailable(std::FILE *)
{
    return true;
}

void write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void tell(std::FILE *stream, const QString &text)
{
    write(stream, text);
}

void setInterruptFlag(std::atomic<bool> *flag)
{
    // Set before the handlers are installed, because onInterrupt follows the pointer without a
    // null check.
    s_flag = flag;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

} // namespace ConsoleOutput
