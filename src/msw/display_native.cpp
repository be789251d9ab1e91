// The display's native half on Windows: the display is an edit control, subclassed where it must
// draw or lay out its text otherwise than the system does.
#include "display_native.h"

#include <wx/event.h>
#include <wx/font.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <wx/msw/wrapwin.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// A read-only edit control of Windows shows its caret only while it has the focus, as every
// read-only edit field of the system does; it is left as it is.
void hideTextCursor(wxTextCtrl*) {}

namespace {

// The bands above and below the text of a control that keepTextInPlace looks after, in pixels,
// kept with its window as one number: above in the low word, below in the high word.
const wchar_t kBands[] = L"calquo-text-bands";

// Has a window work out its client area anew, staying where it is.
constexpr UINT kFrameChanged =
    SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

int lineHeight(HWND window)
{
    HDC dc = GetDC(window);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return metrics.tmHeight;
}

// The brush of a read-only edit control's background: the one its parent gives it, or else the
// colour of dialogs.
HBRUSH backgroundBrush(HWND window, HDC dc)
{
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
        reinterpret_cast<LPARAM>(window)));
    return brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

// Paints the bands in the colour the control's parent gives its client area.
void paintBands(HWND window)
{
    const auto bands = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropW(window, kBands)));
    RECT frame, client;
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&client, origin.x - frame.left, origin.y - frame.top);
    const RECT above{client.left, client.top - LOWORD(bands), client.right, client.top};
    const RECT below{client.left, client.bottom, client.right, client.bottom + HIWORD(bands)};
    HDC dc = GetWindowDC(window);
    const HBRUSH brush = backgroundBrush(window, dc);
    FillRect(dc, &above, brush);
    FillRect(dc, &below, brush);
    ReleaseDC(window, dc);
}

LRESULT CALLBACK keepTextInPlaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_SETFONT: {
        // The control would take margins of the new font's own, and keep its text scrolled by
        // as much as the old font needed: it is scrolled back to its start and then to the
        // caret, which it keeps.
        const LRESULT margins = SendMessageW(window, EM_GETMARGINS, 0, 0);
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        SendMessageW(window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, margins);
        DWORD start = 0, end = 0;
        SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        SendMessageW(window, EM_SETSEL, 0, 0);
        SendMessageW(window, EM_SCROLLCARET, 0, 0);
        SendMessageW(window, EM_SETSEL, start, end);
        SendMessageW(window, EM_SCROLLCARET, 0, 0);
        SetWindowPos(window, nullptr, 0, 0, 0, 0, kFrameChanged);
        return result;
    }
    case WM_NCCALCSIZE: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        RECT& client = wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                              : *reinterpret_cast<RECT*>(lParam);
        const int spare = std::max(0L, client.bottom - client.top - lineHeight(window));
        const int above = spare / 2;
        const int below = spare - above;
        client.top += above;
        client.bottom -= below;
        const auto bands = static_cast<UINT_PTR>(MAKELONG(above, below));
        SetPropW(window, kBands, reinterpret_cast<HANDLE>(bands));
        return result;
    }
    case WM_NCPAINT:
        DefSubclassProc(window, message, wParam, lParam);
        paintBands(window);
        return 0;
    case WM_NCHITTEST: {
        // The bands are the text's as much as its line is: a click or a drag there goes to the
        // text, where the system would take it for nowhere in particular and drop it.
        const auto bands = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropW(window, kBands)));
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(window, &at);
        RECT client;
        GetClientRect(window, &client);
        if (at.x >= client.left && at.x < client.right &&
            at.y >= client.top - static_cast<LONG>(LOWORD(bands)) &&
            at.y < client.bottom + static_cast<LONG>(HIWORD(bands)))
            return HTCLIENT;
        break;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, keepTextInPlaceProc, 0);
        RemovePropW(window, kBands);
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// A single-line edit control draws its text at the top of its client area, and takes margins
// that suit each new font. So the client area is kept one line high, in the middle of the
// control's frame, with the bands above and below it painted as the control's background and
// taking clicks as the text does; and a new font keeps the margins of the old.
void keepTextInPlace(wxTextCtrl* text)
{
    const HWND window = static_cast<HWND>(text->GetHandle());
    SetWindowSubclass(window, keepTextInPlaceProc, 0, 0);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, kFrameChanged);
}

namespace {

// The time and place of the last double click in a control, kept with its window.
struct DoubleClick {
    LONG time = 0;
    POINT at{};
    bool recent = false;
};

// Selects the whole text, from its end back to its start, so that the view stays at the start.
void selectWhole(HWND window)
{
    if (GetFocus() != window)
        SetFocus(window);
    const auto length = static_cast<WPARAM>(GetWindowTextLengthW(window));
    SendMessageW(window, EM_SETSEL, length, 0);
}

LRESULT CALLBACK repeatedClicksProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR data)
{
    auto* last = reinterpret_cast<DoubleClick*>(data);
    switch (message) {
    case WM_LBUTTONDBLCLK:
        last->time = GetMessageTime();
        last->at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        last->recent = true;
        selectWhole(window);
        return 0;
    case WM_LBUTTONDOWN: {
        // The press after a double click, as soon and as near as a double click's second
        // press, makes a triple click.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const bool triple =
            last->recent &&
            static_cast<UINT>(GetMessageTime() - last->time) <= GetDoubleClickTime() &&
            std::abs(at.x - last->at.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(at.y - last->at.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        last->recent = false;
        if (triple) {
            selectWhole(window);
            return 0;
        }
        break;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, repeatedClicksProc, 0);
        delete last;
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// An edit control selects a word on a double click, by a rule of its own that may take the point
// for the end of one, and knows no triple click: both are done here. A double click is not
// handed on to the control, nor to the toolkit, which does nothing with it.
void selectWholeOnRepeatedClicks(wxTextCtrl* text)
{
    SetWindowSubclass(static_cast<HWND>(text->GetHandle()), repeatedClicksProc, 0,
                      reinterpret_cast<DWORD_PTR>(new DoubleClick));
}

// An edit control lays its text out in its formatting rectangle: its client area less the margins
// it keeps at either end, and less a pixel on each side where it has a sunken edge.

// --- measuring --------------------------------------------------------------------------------

int textAreaWidth(wxTextCtrl* text)
{
    RECT format{};
    SendMessageW(static_cast<HWND>(text->GetHandle()), EM_GETRECT, 0,
                 reinterpret_cast<LPARAM>(&format));
    return format.right - format.left;
}

// Measured in the font as the control would draw it: the toolkit gives a control a font made for
// the control's DPI, which is not always the one a font is made for (the main screen's).
int drawnTextWidth(wxTextCtrl* text, const wxString& s, const wxFont& font)
{
    wxFont drawn(font);
    drawn.WXAdjustToPPI(text->GetDPI());
    const HWND window = static_cast<HWND>(text->GetHandle());
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, drawn.GetHFONT());
    SIZE size{};
    GetTextExtentPoint32W(dc, s.wc_str(), static_cast<int>(s.length()), &size);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return size.cx;
}

// An edit control's characters are whole pixels wide.
int widestCharacterWidth(wxTextCtrl* text, const wxString& characters, const wxFont& font)
{
    int widest = 0;
    for (const wxUniChar c : characters)
        widest = std::max(widest, drawnTextWidth(text, c, font));
    return widest;
}

// The window's sizes scale with its DPI as its fonts do.
double textScale(wxWindow*) { return 1.0; }

wxDEFINE_EVENT(EVT_TEXT_SETTINGS_CHANGED, TextSettingsEvent);

TextSettingsEvent::TextSettingsEvent() : wxEvent(0, EVT_TEXT_SETTINGS_CHANGED) {}

namespace {

// The text settings a window follows, as they were when it was last told of them: Windows' text
// size, and the fonts of its texts (the message font, which buttons and dialogs have, and the
// icons' font, which the toolkit's default font is).
struct TextSettings {
    DWORD textSize = 100;
    LOGFONTW messageFont{};
    LOGFONTW iconFont{};

    static TextSettings now()
    {
        TextSettings settings;
        DWORD size = sizeof settings.textSize;
        if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility",
                         L"TextScaleFactor", RRF_RT_REG_DWORD, nullptr, &settings.textSize,
                         &size) != ERROR_SUCCESS)
            settings.textSize = 100;
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            settings.messageFont = metrics.lfMessageFont;
        SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof settings.iconFont, &settings.iconFont,
                              0);
        return settings;
    }

    bool operator==(const TextSettings& other) const
    {
        return textSize == other.textSize &&
               std::memcmp(&messageFont, &other.messageFont, sizeof messageFont) == 0 &&
               std::memcmp(&iconFont, &other.iconFont, sizeof iconFont) == 0;
    }
};

struct TextSettingsFollower {
    wxWindow* window;
    TextSettings told;
};

// Windows sends a top-level window WM_SETTINGCHANGE for every setting of the system, the
// environment, the policies and the taskbar among them, often several for one change, and says
// not always which: the window is told only when the settings it follows differ from those it
// was last told of, once for each change of them.
LRESULT CALLBACK followTextSettingsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR data)
{
    auto* follower = reinterpret_cast<TextSettingsFollower*>(data);
    if (message == WM_SETTINGCHANGE) {
        const TextSettings now = TextSettings::now();
        if (!(now == follower->told)) {
            follower->told = now;
            auto* event = new TextSettingsEvent;
            event->SetEventObject(follower->window);
            follower->window->GetEventHandler()->QueueEvent(event);
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, followTextSettingsProc, id);
        delete follower;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// The toolkit tells its windows of no change of the text settings: the window is told of each,
// whichever window of its own it is in, until it goes.
void followTextSettings(wxWindow* window)
{
    const HWND top = static_cast<HWND>(wxGetTopLevelParent(window)->GetHandle());
    const auto id = reinterpret_cast<UINT_PTR>(window);
    auto* follower = new TextSettingsFollower{window, TextSettings::now()};
    SetWindowSubclass(top, followTextSettingsProc, id, reinterpret_cast<DWORD_PTR>(follower));
    window->Bind(wxEVT_DESTROY, [window, top, id, follower](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == window &&
            RemoveWindowSubclass(top, followTextSettingsProc, id))
            delete follower;
    });
}


// --- the cut mark -----------------------------------------------------------------------------

namespace {

// A mark's text, empty while the control shows none, and the margins the control had before the
// mark took its strip. It stays with the control's window from the first mark to the window's
// end: a key or a click the control is handling may change the text, and take the mark away,
// before the handling is over.
struct CutMark {
    std::wstring text;
    LRESULT margins = 0;
    int spare = 0;  // the margin's width beyond the control's own: the mark's strip
};

// Paints the strip right of the formatting rectangle in the colours the control's parent gives
// it, and, while the control shows the start of its text, the mark on it, on the text's line and
// ending where the text area ends.
void paintCutMark(HWND window, const CutMark& mark)
{
    RECT format{}, client{};
    SendMessageW(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    GetClientRect(window, &client);
    const LRESULT start = SendMessageW(window, EM_POSFROMCHAR, 0, 0);
    const bool atStart = static_cast<short>(LOWORD(start)) >= format.left;
    HDC dc = GetDC(window);
    const HBRUSH brush = backgroundBrush(window, dc);
    const RECT strip{format.right, client.top, client.right, client.bottom};
    FillRect(dc, &strip, brush);
    if (!atStart) {
        ReleaseDC(window, dc);
        return;
    }
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    TextOutW(dc, format.right + mark.spare, static_cast<short>(HIWORD(start)), mark.text.c_str(),
             static_cast<int>(mark.text.size()));
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
}

// The mark of a control, kept with its window while it has one.
const wchar_t kCutMark[] = L"calquo-cut-mark";

CutMark* cutMarkOf(HWND window) { return static_cast<CutMark*>(GetPropW(window, kCutMark)); }

LRESULT CALLBACK cutMarkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR data)
{
    auto* mark = reinterpret_cast<CutMark*>(data);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, cutMarkProc, 0);
        RemovePropW(window, kCutMark);
        delete mark;
        return DefSubclassProc(window, message, wParam, lParam);
    }
    if (mark->text.empty())
        return DefSubclassProc(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        paintCutMark(window, *mark);
        return result;
    }
    // The control scrolls its text on a click, a drag, a key, a selection or its own timer
    // while the mouse selects past its edge, and draws what it scrolled in without always
    // painting: the strip is painted anew whenever the text has moved, taking the mark away as
    // the start goes out of view and back as it comes in.
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_CAPTURECHANGED:
    case WM_TIMER:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_HSCROLL:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case EM_SETSEL:
    case EM_SCROLLCARET:
    case EM_LINESCROLL: {
        const LRESULT before = SendMessageW(window, EM_POSFROMCHAR, 0, 0);
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (!mark->text.empty() && SendMessageW(window, EM_POSFROMCHAR, 0, 0) != before)
            paintCutMark(window, *mark);
        return result;
    }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// An edit control draws a character cut by the end of its formatting rectangle half. So the
// rectangle is made to end where the last character that leaves room for the mark ends, by a
// right margin as wide as what is left of the text area, and the mark is painted in that margin,
// which the control itself only ever fills with its background. The margin is worked out for
// the text and font the control has; a new text or font takes a new mark.
void showCutMark(wxTextCtrl* text, const wxString& mark)
{
    const HWND window = static_cast<HWND>(text->GetHandle());
    CutMark* cut = cutMarkOf(window);
    if (cut == nullptr) {
        cut = new CutMark;
        SetPropW(window, kCutMark, cut);
        SetWindowSubclass(window, cutMarkProc, 0, reinterpret_cast<DWORD_PTR>(cut));
    }
    if (cut->text.empty())
        cut->margins = SendMessageW(window, EM_GETMARGINS, 0, 0);
    else
        SendMessageW(window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, cut->margins);
    cut->text = mark.ToStdWstring();
    const int area = textAreaWidth(text);
    const wxString value = text->GetValue();
    HDC dc = GetDC(window);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, cut->text.c_str(), static_cast<int>(cut->text.size()), &size);
    int fitting = 0;
    GetTextExtentExPointW(dc, value.wc_str(), static_cast<int>(value.length()),
                          std::max(0L, area - size.cx), &fitting, nullptr, &size);
    GetTextExtentPoint32W(dc, value.wc_str(), fitting, &size);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    cut->spare = static_cast<int>(std::max(0L, area - size.cx));
    SendMessageW(window, EM_SETMARGINS, EC_RIGHTMARGIN,
                 MAKELONG(0, HIWORD(cut->margins) + cut->spare));
    InvalidateRect(window, nullptr, TRUE);
}

void removeCutMark(wxTextCtrl* text)
{
    const HWND window = static_cast<HWND>(text->GetHandle());
    CutMark* cut = cutMarkOf(window);
    if (cut == nullptr || cut->text.empty())
        return;
    SendMessageW(window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, cut->margins);
    cut->text.clear();
    InvalidateRect(window, nullptr, TRUE);
}
