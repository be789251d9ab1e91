// Prints the text of the running calculator's display, read from outside as another program
// reads it: the edit control inside the top-level window titled "Calquo", asked for its text.
// Exits 1 when there is no such window yet.
#include <windows.h>

#include <cstdio>
#include <vector>

int main()
{
    const HWND frame = FindWindowW(nullptr, L"Calquo");
    const HWND display = frame ? FindWindowExW(frame, nullptr, L"Edit", nullptr) : nullptr;
    if (!display)
        return 1;
    const LRESULT length = SendMessageW(display, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    SendMessageW(display, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    std::vector<char> utf8(text.size() * 3);
    WideCharToMultiByte(CP_UTF8, 0, text.data(), -1, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    std::printf("%s\n", utf8.data());
    return 0;
}
