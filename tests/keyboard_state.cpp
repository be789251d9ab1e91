// Prints what the running calculator's window shows of its keyboard, read from outside as another
// program reads it: the window class of the control that has the keyboard focus in the top-level
// window titled "Calquo" ("Edit" for the display, "Button" for a button, "none" for none of its
// controls), and " menu" after it while a menu of the window is open. Exits 1 when there is no
// such window.
#include <windows.h>

#include <cstdio>

int main()
{
    const HWND frame = FindWindowW(nullptr, L"Calquo");
    if (!frame)
        return 1;
    const DWORD thread = GetWindowThreadProcessId(frame, nullptr);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info))
        return 1;
    wchar_t name[64] = L"none";
    if (info.hwndFocus && IsChild(frame, info.hwndFocus))
        GetClassNameW(info.hwndFocus, name, 64);
    // An open menu is a visible window of the menus' own class on the window's thread.
    bool menu = (info.flags & GUI_INMENUMODE) != 0;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM found) -> BOOL {
            wchar_t kind[16] = {};
            GetClassNameW(window, kind, 16);
            if (lstrcmpW(kind, L"#32768") == 0 && IsWindowVisible(window)) {
                *reinterpret_cast<bool*>(found) = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&menu));
    std::printf("%ls%s\n", name, menu ? " menu" : "");
    return 0;
}
