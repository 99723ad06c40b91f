// Adds or removes one folder in the user's PATH (HKCU\Environment), for the
// installer and the uninstaller. NSIS strings end at 1024 (or 8192)
// characters, and a user's PATH can be longer: read whole, it is never cut.
// The value keeps its type (REG_EXPAND_SZ keeps its %VARIABLES% unexpanded)
// and every other entry as it is.
//   qoravin-path-entry add|remove FOLDER
// Exit status: 0 done (also when there was nothing to do), 1 failed, 2 wrong arguments.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// The same folder, written with or without a trailing backslash, in any case.
bool sameFolder(std::wstring a, std::wstring b)
{
    while (a.size() > 1 && (a.back() == L'\\' || a.back() == L'/'))
        a.pop_back();
    while (b.size() > 1 && (b.back() == L'\\' || b.back() == L'/'))
        b.pop_back();
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

std::vector<std::wstring> split(const std::wstring &path)
{
    std::vector<std::wstring> entries;
    size_t from = 0;
    for (;;) {
        const size_t end = path.find(L';', from);
        entries.push_back(path.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from));
        if (end == std::wstring::npos)
            return entries;
        from = end + 1;
    }
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3 || (std::wcscmp(argv[1], L"add") != 0 && std::wcscmp(argv[1], L"remove") != 0))
        return 2;
    const bool add = std::wcscmp(argv[1], L"add") == 0;
    const std::wstring folder = argv[2];

    HKEY key;
    if (RegCreateKeyExW(
            HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return 1;
    DWORD type = REG_EXPAND_SZ;
    DWORD bytes = 0;
    std::wstring path;
    LSTATUS status = RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &bytes);
    if (status == ERROR_SUCCESS) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            RegCloseKey(key);
            return 1; // not a list of folders: left alone
        }
        std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
        status = RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE *>(data.data()), &bytes);
        if (status != ERROR_SUCCESS) {
            RegCloseKey(key);
            return 1;
        }
        path = data.data();
    } else if (status != ERROR_FILE_NOT_FOUND) {
        RegCloseKey(key);
        return 1;
    }

    std::wstring result;
    bool present = false;
    bool first = true;
    for (const std::wstring &entry : split(path)) {
        if (sameFolder(entry, folder)) {
            present = true;
            if (add) // kept where it is, written as the user wrote it
                result += (first ? L"" : L";") + entry;
            else
                continue;
        } else if (!path.empty()) {
            result += (first ? L"" : L";") + entry;
        }
        first = false;
    }
    if (add == present) {
        RegCloseKey(key);
        return 0;
    }
    if (add)
        result += (result.empty() || result.back() == L';' ? L"" : L";") + folder;
    if (result.empty())
        status = RegDeleteValueW(key, L"Path");
    else
        status = RegSetValueExW(key, L"Path", 0, type, reinterpret_cast<const BYTE *>(result.c_str()),
            DWORD((result.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return 1;
    // Programs started from now on (a new cmd window) see the change.
    SendMessageTimeoutW(
        HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 5000, nullptr);
    return 0;
}
