// The floor for a merge on Windows: the inputs' bytes into the output with
// nothing but the system's calls (ReadFile, WriteFile, FlushFileBuffers), no
// Qt, no temporary file, no checks. bench_windows_merge.sh times the program
// against it and against cmd's copy under the same Wine.
//   native_concat [--block KiB] OUT IN...
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

int fail(const char *what, const wchar_t *path)
{
    std::fprintf(stderr, "native_concat: %s %ls failed (error %lu)\n", what, path, GetLastError());
    return 1;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    DWORD block = 256 << 10; // the merge's own block on Windows
    int first = 1;
    if (argc > 2 && std::wcscmp(argv[1], L"--block") == 0) {
        block = DWORD(std::wcstoul(argv[2], nullptr, 10)) * 1024;
        first = 3;
    }
    if (argc - first < 2 || block == 0) {
        std::fprintf(stderr, "usage: native_concat [--block KiB] OUT IN...\n");
        return 2;
    }
    const wchar_t *outPath = argv[first];
    const HANDLE out = CreateFileW(outPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return fail("creating", outPath);
    std::vector<char> buffer(block);
    for (int i = first + 1; i < argc; ++i) {
        const HANDLE in = CreateFileW(argv[i], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (in == INVALID_HANDLE_VALUE)
            return fail("opening", argv[i]);
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(in, buffer.data(), block, &got, nullptr))
                return fail("reading", argv[i]);
            if (got == 0)
                break;
            DWORD written = 0;
            if (!WriteFile(out, buffer.data(), got, &written, nullptr) || written != got)
                return fail("writing", outPath);
        }
        CloseHandle(in);
    }
    if (!FlushFileBuffers(out))
        return fail("flushing", outPath);
    CloseHandle(out);
    return 0;
}
