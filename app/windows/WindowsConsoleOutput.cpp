#include "ConsoleOutput.h"

#include <QCoreApplication>

#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace ConsoleOutput {

namespace {

std::atomic<bool> *s_flag = nullptr;

HANDLE handleOf(std::FILE *stream)
{
    return GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        s_flag->store(true, std::memory_order_relaxed);
        return TRUE; // handled: the merge stops on its own and cleans up
    case CTRL_CLOSE_EVENT:
        // The console window is closing: the system ends the program when this
        // returns, or after about five seconds; the merge stops well before.
        s_flag->store(true, std::memory_order_relaxed);
        Sleep(4000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

bool isTerminal(std::FILE *stream)
{
    DWORD mode;
    return GetConsoleMode(handleOf(stream), &mode);
}

bool isAvailable(std::FILE *stream)
{
    const HANDLE h = handleOf(stream);
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

void write(std::FILE *stream, const QString &text)
{
    const HANDLE h = handleOf(stream);
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return;
    std::fflush(stream); // whatever the C library holds goes first
    if (isTerminal(stream)) {
        // The console shows every character this way, whatever its code page.
        for (qsizetype from = 0; from < text.size();) {
            DWORD written = 0;
            const DWORD n = DWORD(std::min<qsizetype>(text.size() - from, 8192));
            if (!WriteConsoleW(h, text.utf16() + from, n, &written, nullptr) || written == 0)
                return;
            from += written;
        }
        return;
    }
    // Redirected to a file or a pipe: UTF-8, which the system's code page
    // (GBK on Chinese Windows, 1252 elsewhere) could not hold in full.
    const QByteArray bytes = text.toUtf8();
    for (qsizetype from = 0; from < bytes.size();) {
        DWORD written = 0;
        if (!WriteFile(h, bytes.constData() + from, DWORD(bytes.size() - from), &written, nullptr) || written == 0)
            return;
        from += written;
    }
}

void tell(std::FILE *stream, const QString &text)
{
    if (isAvailable(stream)) {
        write(stream, text);
        return;
    }
    const QString title = QCoreApplication::applicationName();
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()),
        reinterpret_cast<const wchar_t *>(title.utf16()),
        MB_OK | (stream == stderr ? MB_ICONWARNING : MB_ICONINFORMATION));
}

void setInterruptFlag(std::atomic<bool> *flag)
{
    s_flag = flag;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

} // namespace ConsoleOutput
