// Holds a file open as other programs do, for the tests of what a merge says
// about a file in use. Windows only.
//   holdfile share-none PATH   open for reading and writing, shared with no one
//   holdfile no-delete PATH    shared for reading and writing, not for deletion
//                              (as editors keep a document open)
//   holdfile lock PATH         shared with everyone, its bytes locked
// Writes "ready" to its standard output once it holds the file, then waits
// until its standard input closes.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3)
        return 2;
    const wchar_t *mode = argv[1];
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (std::wcscmp(mode, L"share-none") == 0)
        share = 0;
    else if (std::wcscmp(mode, L"no-delete") == 0)
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    else if (std::wcscmp(mode, L"lock") != 0)
        return 2;
    const HANDLE file = CreateFileW(
        argv[2], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    if (std::wcscmp(mode, L"lock") == 0) {
        OVERLAPPED whole {};
        if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
            return 1;
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ready\n", 6, &written, nullptr);
    char byte;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read > 0) { }
    CloseHandle(file);
    return 0;
}
