// Prints the text of the running calculator's display, read from outside as another program
// reads it: the edit control inside the top-level window titled "Calquo", asked for its text.
// Exits 1 when there is no such window yet. Given arguments, it acts on the display instead:
//   select FROM TO   selects that part of the text, as a drag of the mouse over it does
//   copy             has the edit control copy, as the Copy of its context menu does (WM_COPY)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    const HWND frame = FindWindowW(nullptr, L"Calquo");
    const HWND display = frame ? FindWindowExW(frame, nullptr, L"Edit", nullptr) : nullptr;
    if (!display)
        return 1;
    if (argc == 4 && std::strcmp(argv[1], "select") == 0) {
        SendMessageW(display, EM_SETSEL, std::atoi(argv[2]), std::atoi(argv[3]));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "copy") == 0) {
        SendMessageW(display, WM_COPY, 0, 0);
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [select FROM TO | copy]\n", argv[0]);
        return 2;
    }
    const LRESULT length = SendMessageW(display, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    SendMessageW(display, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    std::vector<char> utf8(text.size() * 3);
    WideCharToMultiByte(CP_UTF8, 0, text.data(), -1, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    std::printf("%s\n", utf8.data());
    return 0;
}
