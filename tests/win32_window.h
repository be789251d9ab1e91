// Finding and reading Calquo.exe's windows from another program, as the Windows tests that watch
// or measure it from outside do.
#pragma once

#include <windows.h>

#include <cstdio>

#include <string>
#include <vector>

// A window's text, as WM_GETTEXT gives it (up to 511 characters); empty if the window does not
// answer within two seconds.
inline std::wstring textOf(HWND window)
{
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        2000, &copied);
    return text;
}

// The process's visible top-level window titled "Calquo", or none.
inline HWND findFrame(DWORD process)
{
    struct Search {
        DWORD process;
        HWND found;
    } search{process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == search->process && IsWindowVisible(window) &&
                textOf(window) == L"Calquo") {
                search->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A window's child windows, in the order they were made (which is Tab's for Calquo's controls).
inline std::vector<HWND> childrenOf(HWND frame)
{
    std::vector<HWND> children;
    EnumChildWindows(
        frame,
        [](HWND window, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// Starts the program at path, its process and thread into started; says FAIL on standard output
// and gives false where it cannot be started.
inline bool startProgram(const char* path, PROCESS_INFORMATION& started)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    if (CreateProcessA(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &started))
        return true;
    std::printf("FAIL: could not start %s (error %lu)\n", path, GetLastError());
    return false;
}
