// What windows_dpi_probe.dll reads inside the running Calquo.exe for windows_dpi_test, and how
// the two talk. The test hooks the program's message loop with the probe (a WH_GETMESSAGE hook,
// which the system loads into the program), then posts the probe's message to the program's
// window: the probe handles it on the program's own thread, writes its report into memory the two
// share and signals an event. Everything the probe reads is what the program itself draws with:
// its window's DPI, each control's rectangle, the font it draws its text in, the width and height
// of that text in that font and the characters the font has no glyph for.
#pragma once

#include <windows.h>

namespace dpi_probe {

// The probe's message, posted to the program's window, and what it asks for in its wParam.
constexpr wchar_t kMessageName[] = L"calquo-dpi-probe";
enum Request : WPARAM {
    kReport = 1,     // read the window
    kChangeDpi = 2,  // send the window WM_DPICHANGED for the DPI in lParam, as a move to a
                     // monitor of that DPI does, then read the window
    kChangeTextSize = 3,  // set Windows' text size to the percent in lParam, as its setting does:
                          // its value in the registry, then the message font grown from the one
                          // of the first change (at 100 %), told to every window; then read the
                          // window, which follows the change once it handles what it was told
};

// The shared memory and the event, each named after the program's process id.
inline void name(wchar_t (&out)[64], const wchar_t* what, DWORD process)
{
    wsprintfW(out, L"Local\\calquo-dpi-probe-%s-%lu", what, process);
}

struct Control {
    wchar_t className[32];
    wchar_t text[64];
    RECT rect;          // the control's window, in the frame's client coordinates
    RECT client;        // its client area, in the same coordinates
    wchar_t face[32];   // of the font the control draws its text in
    LONG fontHeight;    // that font's LOGFONT height (negative: the height of its characters)
    SIZE extent;        // the text's width, and the font's line height, in that font
    int missingGlyphs;  // characters of the text the font has no glyph for
    // An edit control: the rectangle it formats its text in and where its first character is,
    // in the frame's client coordinates.
    RECT format;
    POINT firstCharacter;
};

struct Report {
    LONG ready;             // set last, once the report is whole
    UINT dpi;               // the window's, as the system gives it (GetDpiForWindow)
    UINT screenDpi;         // of the program's screen device context
    int awareness;          // of the window: 0 unaware, 1 system, 2 per monitor, -1 unknown
    RECT frame;             // the window, on the screen
    SIZE client;            // its client area
    COLORREF background[2];  // two pixels of the client area that no control covers: near its
                             // top left corner and near its bottom right one
    COLORREF dialogColour;  // the system's colour of dialogs and buttons (COLOR_BTNFACE)
    SIZE smallIcon, bigIcon;            // the sizes of the window's two icons
    SIZE smallIconAsked, bigIconAsked;  // the sizes the system asks for at the window's DPI
    int controlCount;
    Control controls[32];
};

}  // namespace dpi_probe
