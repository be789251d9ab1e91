// Prints the text of the running calculator's display, read from outside as another program
// reads it: the edit control inside the top-level window titled "Calquo", asked for its text.
// Exits 1 when there is no such window yet. Given arguments, it acts on the display instead:
//   select FROM TO   selects that part of the text, as a drag of the mouse over it does
//   copy             has the edit control copy, as the Copy of its context menu does (WM_COPY)
// and one that needs no window:
//   watch-clipboard MS
//                    for MS milliseconds, opens the clipboard for a window of its own every 20 ms,
//                    as a program copying does (Wine lets a program open it for no window while
//                    another holds it so), and prints a line whenever what it finds changes: the
//                    time (milliseconds since 1970), "held" when another program holds it open,
//                    or else "free" and, once the calculator owns it, "copied" and its text. A
//                    text another program owns is not read, as its owner may never render it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The text, as UTF-8, and a line break.
void printUtf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> utf8(static_cast<size_t>(size > 0 ? size : 1));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                        nullptr);
    std::printf("%s\n", utf8.data());
}

// The time, in milliseconds since 1970, as the test scripts' date +%s%N counts it.
long long unixMs()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<long long>((ticks - 116444736000000000ULL) / 10000);
}

int watchClipboard(long ms)
{
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window == nullptr)
        return 2;
    std::string last;
    for (const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
         GetTickCount64() < end; Sleep(20)) {
        std::string state = "held";
        if (OpenClipboard(window)) {
            state = "free";
            wchar_t title[16] = {};
            const HWND owner = GetClipboardOwner();
            if (owner && GetWindowTextW(GetAncestor(owner, GA_ROOT), title, 16) > 0 &&
                std::wcscmp(title, L"Calquo") == 0) {
                state = "free copied";
                if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                        char utf8[256] = {};
                        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8 - 1, nullptr,
                                            nullptr);
                        state += std::string(" ") + utf8;
                        GlobalUnlock(data);
                    }
                }
            }
            CloseClipboard();
        }
        if (state != last) {
            std::printf("%lld %s\n", unixMs(), state.c_str());
            std::fflush(stdout);
            last = state;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "watch-clipboard") == 0)
        return watchClipboard(std::atol(argv[2]));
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
        std::fprintf(stderr, "usage: %s [select FROM TO | copy | watch-clipboard MS]\n", argv[0]);
        return 2;
    }
    const LRESULT length = SendMessageW(display, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    SendMessageW(display, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    printUtf8(text.data());
    return 0;
}
