// The real calculator window as the test programs and the window fuzzer drive it: opened and
// waited for, its buttons clicked by the names a user reads on them, and the display as the
// platform draws it, read from the control itself.
#pragma once

#include "calc_probe.h"
#include "gui.h"

#include "yield_until.h"

#include <wx/eventfilter.h>
#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <cstdlib>
#include <ostream>
#include <utility>

#if !wxUSE_STD_IOSTREAM
// A toolkit built without C++ stream support (the Windows one) cannot put a wxString in a
// failure message itself.
inline std::ostream& operator<<(std::ostream& out, const wxString& text)
{
    return out << text.utf8_str().data();
}
#endif

// The id of the button a user reads the name of ("7", "+", "root", "<-", "CLR"), or wxID_NONE.
inline int buttonId(const wxString& name)
{
    static const struct {
        const char* name;
        int id;
    } kButtons[] = {
        {"0", ID_NUM0}, {"1", ID_NUM1}, {"2", ID_NUM2},  {"3", ID_NUM3},   {"4", ID_NUM4},
        {"5", ID_NUM5}, {"6", ID_NUM6}, {"7", ID_NUM7},  {"8", ID_NUM8},   {"9", ID_NUM9},
        {".", ID_DEC},  {"+", ID_ADD},  {"-", ID_SUB},   {"*", ID_MUL},    {"/", ID_DIV},
        {"^", ID_POW},  {"root", ID_SQR}, {"|X|", ID_ABS}, {"X!", ID_FACT}, {"=", ID_EQU},
        {"+/-", ID_SGN}, {"<-", ID_CE},  {"CLR", ID_CLEAR},
    };
    for (const auto& button : kButtons)
        if (name == button.name)
            return button.id;
    return wxID_NONE;
}

// What a click sends: the button's own command event, which bubbles up to the frame. Returns
// whether the window has a button with that id.
inline bool clickButton(wxWindow* frame, int id)
{
    wxWindow* target = frame->FindWindow(id);
    if (target == nullptr)
        return false;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
    return true;
}

// Clicks the buttons of a script of names ("1 2 + 3 ="), calling after(name) after each; stops
// at a name no button has, and returns it (empty when every name was clicked).
template <typename After>
wxString clickScript(wxWindow* frame, const wxString& names, After after)
{
    wxStringTokenizer tokens(names, " ");
    while (tokens.HasMoreTokens()) {
        const wxString name = tokens.GetNextToken();
        if (!clickButton(frame, buttonId(name)))
            return name;
        after(name);
    }
    return "";
}
inline wxString clickScript(wxWindow* frame, const wxString& names)
{
    return clickScript(frame, names, [](const wxString&) {});
}

// Opens a new window and waits until it is shown on the screen; nullptr if it never is (it is
// then deleted).
inline Probe* openWindow()
{
    Probe* frame = new Probe;
    frame->Show();
    if (!yieldUntil([&] { return frame->IsShownOnScreen(); })) {
        delete frame;
        return nullptr;
    }
    return frame;
}

// Counts the keys released in the program and the left mouse button's releases, whichever window
// has them: a filter of every event, added with wxEvtHandler::AddFilter.
struct EventCounter : wxEventFilter {
    int FilterEvent(wxEvent& event) override
    {
        released += event.GetEventType() == wxEVT_KEY_UP;
        clicks += event.GetEventType() == wxEVT_LEFT_UP;
        return Event_Skip;
    }
    int released = 0;
    int clicks = 0;
};

// The display as the platform draws it, read from the control itself: the size in points of the
// font it draws in, its text area, and its text's drawn width in that font and one point larger;
// `left` is where the text starts, from the text area's left edge (below 0: scrolled out of
// sight), and `middleOffset` how far the middle of the text's line lies below the area's middle.
struct DrawnText {
    int points = 0;
    int area = 0;
    int width = 0;
    int widthOneLarger = 0;
    int left = 0;
    int middleOffset = 0;
};

#ifdef __WXGTK__
// The entry's own Pango layout of its text, in the font its style gives it, against the text area
// GTK lays it out in.
inline DrawnText drawnText(wxTextCtrl* display)
{
    GtkEntry* entry = GTK_ENTRY(display->GetHandle());
    PangoLayout* layout = gtk_entry_get_layout(entry);
    const PangoFontDescription* font =
        pango_context_get_font_description(pango_layout_get_context(layout));
    DrawnText drawn;
    // A size between whole points (the theme easing from one font to the next) counts as none.
    const int size = pango_font_description_get_size(font);
    drawn.points = size % PANGO_SCALE == 0 ? size / PANGO_SCALE : -1;
    GdkRectangle area;
    gtk_entry_get_text_area(entry, &area);
    drawn.area = area.width;
    PangoRectangle line;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &line);
    drawn.width = PANGO_PIXELS(line.width);

    PangoLayout* larger = pango_layout_copy(layout);
    PangoFontDescription* largerFont = pango_font_description_copy(font);
    pango_font_description_set_size(largerFont, size + PANGO_SCALE);
    pango_layout_set_font_description(larger, largerFont);
    pango_layout_line_get_extents(pango_layout_get_line_readonly(larger, 0), nullptr, &line);
    drawn.widthOneLarger = PANGO_PIXELS(line.width);
    pango_font_description_free(largerFont);
    g_object_unref(larger);

    int x = 0, y = 0;
    gtk_entry_get_layout_offsets(entry, &x, &y);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    drawn.left = x + logical.x - area.x;
    drawn.middleOffset = (y + logical.y + logical.height / 2) - (area.y + area.height / 2);
    return drawn;
}
#elif defined(__WXMSW__)
// GetTextExtentPoint32 with the edit control's own font, against the rectangle it formats its
// text in (its client rectangle less its margins and edge); where the first character is, from
// EM_POSFROMCHAR.
inline DrawnText drawnText(wxTextCtrl* display)
{
    const HWND window = static_cast<HWND>(display->GetHandle());
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW description{};
    GetObjectW(font, sizeof description, &description);
    HDC dc = GetDC(window);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DrawnText drawn;
    drawn.points = MulDiv(std::abs(description.lfHeight), 72, dpi);

    const wxString text = display->GetValue();
    const auto widthIn = [&](HFONT f) {
        HGDIOBJ previous = SelectObject(dc, f);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.wc_str(), static_cast<int>(text.length()), &size);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        return std::make_pair(static_cast<int>(size.cx), static_cast<int>(metrics.tmHeight));
    };
    const auto [width, lineHeight] = widthIn(font);
    drawn.width = width;
    description.lfHeight = -MulDiv(drawn.points + 1, dpi, 72);
    HFONT larger = CreateFontIndirectW(&description);
    drawn.widthOneLarger = widthIn(larger).first;
    DeleteObject(larger);
    ReleaseDC(window, dc);

    RECT format{};
    SendMessageW(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    drawn.area = format.right - format.left;
    const LRESULT start = SendMessageW(window, EM_POSFROMCHAR, 0, 0);
    drawn.left = static_cast<short>(LOWORD(start)) - format.left;
    // The line's middle against the middle of the control's frame, which is the whole window.
    RECT frame;
    GetWindowRect(window, &frame);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int top = origin.y - frame.top + static_cast<short>(HIWORD(start));
    drawn.middleOffset = (top + lineHeight / 2) - (frame.bottom - frame.top) / 2;
    return drawn;
}
#endif
