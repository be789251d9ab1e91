// What the display shows of a long result, on the real window, with real clicks and keys through
// the display server: the start of the number, whatever was done to the display, and where the
// number is cut, a mark that it goes on with its magnitude. What the control shows is read from
// the control itself (its scroll position and the character at its text area's left edge); the
// mark, which only the drawing holds, from what the control draws.
#include "window_probe.h"

#include <gtest/gtest.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>


namespace {

// The view of the display: the first character it shows whole or in part and how far its text
// is scrolled left, in pixels; its text area and the width of its text; and, where a mark goes,
// how its drawing compares with the mark's drawn alone in the display's font (`markDifference`,
// the share of dark pixels column by column the two do not have in common: 0 when they match).
struct View {
    long firstVisible = -1;
    int scrolled = -1;
    int area = 0;
    int textWidth = 0;
    double markDifference = 1;
};

bool dark(unsigned red, unsigned green, unsigned blue) { return red + green + blue < 3 * 128; }

// Dark pixels column by column, from the first column holding any to the last.
using Profile = std::vector<int>;

template <typename IsDark>
Profile profileOf(int left, int right, int top, int bottom, IsDark isDark)
{
    Profile profile;
    for (int column = left; column < right; ++column) {
        int count = 0;
        for (int row = top; row < bottom; ++row)
            count += isDark(column, row) ? 1 : 0;
        profile.push_back(count);
    }
    const auto first = std::find_if(profile.begin(), profile.end(), [](int c) { return c > 0; });
    const auto last = std::find_if(profile.rbegin(), profile.rend(), [](int c) { return c > 0; });
    if (first == profile.end())
        return {};
    return Profile(first, last.base());
}

double difference(const Profile& drawn, const Profile& alone)
{
    int total = 0, differing = 0;
    for (size_t i = 0; i < std::max(drawn.size(), alone.size()); ++i) {
        const int a = i < drawn.size() ? drawn[i] : 0;
        const int b = i < alone.size() ? alone[i] : 0;
        total += std::max(a, b);
        differing += std::abs(a - b);
    }
    return total == 0 ? 1 : static_cast<double>(differing) / total;
}

#ifdef __WXGTK__
// Draws into a white image of the given size and returns its dark pixels' profile.
template <typename Draw>
Profile drawnProfile(int width, int height, int left, int right, int top, int bottom, Draw draw)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    Profile profile = profileOf(left, right, top, bottom, [&](int column, int row) {
        const unsigned char* p = pixels + row * stride + column * 4;
        return dark(p[2], p[1], p[0]);
    });
    cairo_surface_destroy(surface);
    return profile;
}

View viewOf(wxTextCtrl* display, const wxString& mark)
{
    GtkWidget* widget = display->GetHandle();
    GtkEntry* entry = GTK_ENTRY(widget);
    View view;
    g_object_get(widget, "scroll-offset", &view.scrolled, nullptr);
    GdkRectangle area;
    gtk_entry_get_text_area(entry, &area);
    view.area = area.width;
    PangoLayout* layout = gtk_entry_get_layout(entry);
    int x = 0, y = 0;
    gtk_entry_get_layout_offsets(entry, &x, &y);
    int index = 0, trailing = 0;
    if (pango_layout_xy_to_index(layout, (area.x - x) * PANGO_SCALE, 0, &index, &trailing))
        view.firstVisible = g_utf8_pointer_to_offset(pango_layout_get_text(layout),
                                                     pango_layout_get_text(layout) + index);
    pango_layout_get_pixel_size(layout, &view.textWidth, nullptr);

    // The end of the text area as GTK draws the display on screen (the handlers connected after
    // its own drawing included), against the mark drawn alone.
    PangoLayout* markLayout = gtk_widget_create_pango_layout(widget, mark.utf8_str());
    int markWidth = 0, markHeight = 0;
    pango_layout_get_pixel_size(markLayout, &markWidth, &markHeight);
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    const int right = area.x + area.width;
    const Profile drawn = drawnProfile(width, height, right - markWidth, right, area.y,
                                       area.y + area.height,
                                       [&](cairo_t* cr) { gtk_widget_draw(widget, cr); });
    const Profile alone = drawnProfile(markWidth, markHeight, 0, markWidth, 0, markHeight,
                                       [&](cairo_t* cr) {
                                           cairo_set_source_rgb(cr, 0, 0, 0);
                                           pango_cairo_show_layout(cr, markLayout);
                                       });
    g_object_unref(markLayout);
    view.markDifference = difference(drawn, alone);
    return view;
}
#elif defined(__WXMSW__)
View viewOf(wxTextCtrl* display, const wxString& mark)
{
    const HWND window = static_cast<HWND>(display->GetHandle());
    View view;
    RECT format{}, client{};
    SendMessageW(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    GetClientRect(window, &client);
    const LRESULT start = SendMessageW(window, EM_POSFROMCHAR, 0, 0);
    view.scrolled = format.left - static_cast<short>(LOWORD(start));
    // The first character that ends right of the formatting rectangle's left edge. (Wine's
    // EM_CHARFROMPOS counts a right-aligned control's characters as if its text fitted.)
    const long length = display->GetLastPosition();
    view.firstVisible = length;
    for (long i = 0; i < length; ++i) {
        if (static_cast<short>(LOWORD(SendMessageW(window, EM_POSFROMCHAR, i + 1, 0))) >
            format.left) {
            view.firstVisible = i;
            break;
        }
    }

    HDC dc = GetDC(window);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font);
    const wxString text = display->GetValue();
    SIZE size{};
    GetTextExtentPoint32W(dc, text.wc_str(), static_cast<int>(text.length()), &size);
    view.textWidth = size.cx;
    SIZE markSize{};
    GetTextExtentPoint32W(dc, mark.wc_str(), static_cast<int>(mark.length()), &markSize);
    SelectObject(dc, previous);
    view.area = format.right - format.left;

    // A formatting rectangle that ends inside a character shows that character half (as it may
    // while a selection scrolls the text).
    bool atCharacter =
        view.scrolled != 0 || format.right >= client.right - (format.left - client.left);
    for (long i = 0; i < static_cast<long>(text.length()) && !atCharacter; ++i)
        atCharacter =
            static_cast<short>(LOWORD(SendMessageW(window, EM_POSFROMCHAR, i, 0))) == format.right;
    EXPECT_TRUE(atCharacter) << "the text area ends inside a character, at " << format.right;

    // What the control shows right of its formatting rectangle, against the mark drawn alone.
    const Profile drawn = profileOf(format.right, client.right, format.top, format.bottom,
                                    [&](int column, int row) {
                                        const COLORREF p = GetPixel(dc, column, row);
                                        return p != CLR_INVALID &&
                                               dark(GetRValue(p), GetGValue(p), GetBValue(p));
                                    });
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, markSize.cx, markSize.cy);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldFont = SelectObject(memory, font);
    const RECT all{0, 0, markSize.cx, markSize.cy};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    TextOutW(memory, 0, 0, mark.wc_str(), static_cast<int>(mark.length()));
    const Profile alone = profileOf(0, markSize.cx, 0, markSize.cy, [&](int column, int row) {
        const COLORREF p = GetPixel(memory, column, row);
        return dark(GetRValue(p), GetGValue(p), GetBValue(p));
    });
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    view.markDifference = difference(drawn, alone);
    return view;
}
#endif

class DisplayViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = openWindow();
        ASSERT_NE(nullptr, frame) << "the window was never shown";
        frame->Raise();
        // Without a window manager the keyboard follows the pointer: keep it over the window.
        moveTo(frame->GetScreenRect().GetPosition() + wxSize(120, 300));
        wxEvtHandler::AddFilter(&counter);
    }
    void TearDown() override
    {
        wxEvtHandler::RemoveFilter(&counter);
        delete frame;
        wxYield();
    }

    void run(const wxString& keys)
    {
        const wxString unknown = clickScript(frame, keys);
        ASSERT_EQ("", unknown) << "no key named " << unknown;
    }

    // The system's double-click time: a press sooner than that after another, at the same place,
    // makes a double click.
    static long doubleClickMs()
    {
        const int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
        return ms > 0 ? ms : 500;
    }

    // Moves the pointer and waits until it is there.
    void moveTo(const wxPoint& point)
    {
        sim.MouseMove(point);
        EXPECT_TRUE(yieldUntil([&] { return wxGetMousePosition() == point; }))
            << "the pointer did not reach " << point.x << "," << point.y;
    }

    // Waits until the window has nothing left to do: no event of the toolkit's, none queued by
    // the program after one (the display returns to its start after the event that moved it),
    // and on GTK no frame still to come. GTK restyles, lays out and draws a window in frames that
    // come on a timer, at most one a refresh interval, and a frame that is not yet due is no
    // pending event: a font the display took just after a frame is in its layout, and so where
    // its characters are, only from the next one on.
    void settle()
    {
        const auto idle = [] {
            EXPECT_TRUE(yieldUntil(
                [] { return !wxTheApp->Pending() && !wxTheApp->HasPendingEvents(); }))
                << "the window never went idle";
        };
        idle();
#ifdef __WXGTK__
        GdkFrameClock* clock = gtk_widget_get_frame_clock(frame->GetHandle());
        ASSERT_NE(nullptr, clock) << "the window has no frame clock";
        int frames = 0;
        const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(countFrame),
                                                &frames);
        gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
        EXPECT_TRUE(yieldUntil([&] { return frames > 0; })) << "GTK never drew the window";
        g_signal_handler_disconnect(clock, handler);
        idle();
#endif
        wxYield();
    }
#ifdef __WXGTK__
    static void countFrame(GdkFrameClock*, gpointer frames) { ++*static_cast<int*>(frames); }
#endif

    // Presses a key on the focused control, and waits until the window has had its release.
    void pressKey(int key, int modifiers = wxMOD_NONE)
    {
        counter.released = 0;
        sim.Char(key, modifiers);
        EXPECT_TRUE(yieldUntil([&] { return counter.released > 0; })) << "the key never arrived";
        settle();
    }

    EventCounter counter;

    wxPoint displayPoint(double across) const
    {
        const wxRect rect = frame->display->GetScreenRect();
        return {rect.x + static_cast<int>(rect.width * across), rect.y + rect.height / 2};
    }

    Probe* frame = nullptr;
    wxUIActionSimulator sim;
};

// For each result: at rest, after a click in the display, after a selection made by a double
// click in it and Tab away, and after Home and End pressed on it, the display shows the number
// from its first character, unscrolled; a number wider than the display shows a mark at its end
// and nothing beyond the mark. The number's text stays whole throughout.
TEST_F(DisplayViewTest, ShowsTheStartWithAMarkWhereTheNumberGoesOn)
{
    const struct {
        const char* label;
        const char* keys;
        size_t length;
        const wchar_t* mark;
    } kResults[] = {
        {"10^26", "1 0 ^ 2 6 =", 32, L"\u2026 \u22481.0000e+26"},
        {"2^113", "2 ^ 1 1 3 =", 40, L"\u2026 \u22481.0385e+34"},
        {"-2^-1074", "0 . 5 ^ 1 0 7 4 * 1 +/- =", 331, L"\u2026 \u2248-4.9407e-324"},
    };
    bool someCut = false;
    for (const auto& result : kResults) {
        SCOPED_TRACE(result.label);
        run(result.keys);
        const wxString text = frame->display->GetValue();
        ASSERT_EQ(result.length, text.length()) << text;
        const auto expectStart = [&](const char* after) {
            SCOPED_TRACE(after);
            settle();
            EXPECT_EQ(text, frame->display->GetValue());
            // The view is read until it shows the start and the mark, or the wait ends: the
            // display fits its font and draws anew over the next frames.
            const auto atStart = [](const View& v) {
                return v.textWidth <= v.area ? v.scrolled <= 0
                                             : v.scrolled == 0 && v.firstVisible == 0 &&
                                                   v.markDifference <= 0.1;
            };
            View view;
            yieldUntil([&] { return atStart(view = viewOf(frame->display, result.mark)); });
            if (view.textWidth <= view.area) {
                // Right-aligned, a text that fits starts right of the area's left edge.
                EXPECT_LE(view.scrolled, 0) << "a text that fits is scrolled";
            } else {
                someCut = true;
                EXPECT_EQ(0, view.scrolled);
                EXPECT_EQ(0, view.firstVisible);
                EXPECT_LE(view.markDifference, 0.1) << "no mark where the number goes on";
            }
        };
        expectStart("at rest");

        // The click lands in the middle of the display's frame, which may be beside the line
        // the text is drawn on; it takes the focus to the display.
        frame->FindWindow(ID_CLEAR)->SetFocus();
        ASSERT_TRUE(yieldUntil([&] { return wxWindow::FindFocus() != frame->display; }));
        moveTo(displayPoint(0.5));
        counter.clicks = 0;
        sim.MouseClick();
        const wxStopWatch sinceClick;
        EXPECT_TRUE(yieldUntil([&] {
            return counter.clicks > 0 && wxWindow::FindFocus() == frame->display;
        })) << "the click did not reach the display";
        expectStart("after a click in the display");

        // A double click selects the whole number. It comes once the system's double-click
        // time has passed since the click, which it would otherwise extend.
        yieldUntil([&] { return sinceClick.Time() > doubleClickMs(); });
        sim.MouseDblClick();
        EXPECT_TRUE(yieldUntil([&] { return frame->display->HasSelection(); }))
            << "the double click selected nothing";
        settle();
        // While the selection keeps the text scrolled, no mark stays beside its end.
        const View selecting = viewOf(frame->display, result.mark);
        if (selecting.scrolled > 0) {
            EXPECT_GT(selecting.markDifference, 0.1) << "a mark beside the number's end";
        }
        sim.Char(WXK_TAB);
        EXPECT_TRUE(yieldUntil([&] { return wxWindow::FindFocus() != frame->display; }))
            << "Tab left the focus on the display";
        expectStart("after a selection and Tab away");

        frame->display->SetFocus();
        ASSERT_TRUE(yieldUntil([&] { return wxWindow::FindFocus() == frame->display; }));
        // The window takes End and Home, as it takes every key: End, which would scroll the
        // control to the number's end, leaves the view where it was, and so does Home.
        pressKey(WXK_END);
        expectStart("after End");
        pressKey(WXK_HOME);
        expectStart("after Home");
        frame->FindWindow(ID_CLEAR)->SetFocus();
        clickButton(frame, ID_CLEAR);
    }
    EXPECT_TRUE(someCut) << "no result was wider than the display";
}


// A point of the display's text on the screen, a quarter into the character at index, on the
// text's line: where a click places the text cursor before that character.
#ifdef __WXGTK__
wxPoint characterPoint(wxTextCtrl* display, long index)
{
    GtkEntry* entry = GTK_ENTRY(display->GetHandle());
    PangoLayout* layout = gtk_entry_get_layout(entry);
    int x = 0, y = 0, lineHeight = 0;
    gtk_entry_get_layout_offsets(entry, &x, &y);
    pango_layout_get_pixel_size(layout, nullptr, &lineHeight);
    const char* text = pango_layout_get_text(layout);
    PangoRectangle character;
    pango_layout_index_to_pos(layout, g_utf8_offset_to_pointer(text, index) - text, &character);
    return display->GetScreenRect().GetPosition() +
           wxSize(x + PANGO_PIXELS(character.x + character.width / 4), y + lineHeight / 2);
}

std::string clipboardText()
{
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    const std::string copied = text ? text : "";
    g_free(text);
    return copied;
}
#elif defined(__WXMSW__)
wxPoint characterPoint(HWND window, long index)
{
    const LRESULT at = SendMessageW(window, EM_POSFROMCHAR, index, 0);
    const LRESULT next = SendMessageW(window, EM_POSFROMCHAR, index + 1, 0);
    RECT format{};
    SendMessageW(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int left = static_cast<short>(LOWORD(at));
    POINT point{left + (static_cast<short>(LOWORD(next)) - left) / 4,
                (format.top + format.bottom) / 2};
    ClientToScreen(window, &point);
    return {point.x, point.y};
}

wxPoint characterPoint(wxTextCtrl* display, long index)
{
    return characterPoint(static_cast<HWND>(display->GetHandle()), index);
}

std::string clipboardText()
{
    std::string copied;
    if (!OpenClipboard(nullptr))
        return copied;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            copied = wxString(chars).utf8_str().data();
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return copied;
}
#endif

// A double or a triple click on a number selects all of it, the point and the decimals
// included, wherever it lands; Ctrl+C then copies what is selected.
TEST_F(DisplayViewTest, ADoubleOrTripleClickSelectsTheWholeNumber)
{
    const struct {
        const char* keys;
        long at;  // the character clicked
        int clicks;
    } kCases[] = {
        {"1 0 / 3 =", 4, 2},  // on the decimals
        {"1 0 / 3 =", 0, 2},  // on the units
        {"2 ^ 1 3 0 =", 5, 2},
        {"2 ^ 1 3 0 =", 5, 3},
    };
    wxStopWatch sinceClicks;
    for (const auto& c : kCases) {
        wxCommandEvent clear(wxEVT_BUTTON, ID_CLEAR);
        frame->FindWindow(ID_CLEAR)->GetEventHandler()->ProcessEvent(clear);
        run(c.keys);
        const wxString text = frame->display->GetValue();
        SCOPED_TRACE(text + wxString::Format(", %d clicks on character %ld", c.clicks, c.at));
        settle();
        sim.MouseMove(characterPoint(frame->display, c.at));
        settle();
        // The clicks of the case before are over: these make a row of their own.
        yieldUntil([&] { return sinceClicks.Time() > doubleClickMs(); });
        sinceClicks.Start();
        if (c.clicks == 3) {
            sim.MouseClick();
            sim.MouseDblClick();
        } else {
            sim.MouseDblClick();
        }
        settle();
        EXPECT_EQ(text.utf8_string(), frame->display->GetStringSelection().utf8_string());
        // The copy is looked for once the window has had the keys: the clipboard may hold the
        // same text from the case before.
        pressKey('c', wxMOD_CONTROL);
        EXPECT_TRUE(yieldUntil([&] { return clipboardText() == text.utf8_string(); }))
            << "Ctrl+C copied " << clipboardText();
        frame->FindWindow(ID_CLEAR)->SetFocus();
        settle();
    }
}

// A drag that starts in a display that did not have the focus selects from where it starts,
// and copies the characters it passed over. The system's own edit control is the measure on
// Windows, where it decides which character a point is on: a plain read-only, right-aligned edit
// control with the same text, font, place and margins (the mark's strip is one) is dragged
// across the same characters, and the display selects what it selects. (Wine's, with a text
// wider than its formatting rectangle, takes a point for a character further on by as much as
// the text is wider, and scrolls to it on the press.)
TEST_F(DisplayViewTest, ADragIntoAnUnfocusedDisplaySelectsWhatItPasses)
{
    run("2 ^ 1 3 0 =");
    const wxString text = frame->display->GetValue();
    const long from = 6, to = 15;
    // Each drag starts where the one before did: its press waits out the double-click time, or
    // it would make a double click.
    wxStopWatch sincePress;
    const auto drag = [&](wxPoint start, wxPoint end) {
        sim.MouseMove(start);
        settle();
        yieldUntil([&] { return sincePress.Time() > doubleClickMs(); });
        sim.MouseDown();
        sincePress.Start();
        settle();
        for (int step = 1; step <= 4; ++step) {
            sim.MouseMove(start + (end - start) * step / 4);
            settle();
        }
        sim.MouseUp();
        settle();
    };
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "the display focused" : "a button focused");
        // Each round starts with nothing selected: on GTK a press inside the selection the round
        // before made would start dragging that text, and leave the selection as it was.
        frame->display->SetInsertionPoint(0);
        const auto focus = [&] {
            if (focused)
                frame->display->SetFocus();
            else
                frame->FindWindow(ID_CLEAR)->SetFocus();
            ASSERT_TRUE(yieldUntil(
                [&] { return (wxWindow::FindFocus() == frame->display) == focused; }));
            settle();
        };
#ifdef __WXMSW__
        const HWND display = static_cast<HWND>(frame->display->GetHandle());
        const wxRect place = frame->display->GetRect();
        const HWND plain = CreateWindowExW(
            static_cast<DWORD>(GetWindowLongPtrW(display, GWL_EXSTYLE)), L"EDIT", text.wc_str(),
            WS_CHILD | WS_VISIBLE | ES_RIGHT | ES_READONLY | ES_AUTOHSCROLL, place.x, place.y,
            place.width, place.height, static_cast<HWND>(frame->GetHandle()), nullptr,
            GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, plain);
        SendMessageW(plain, WM_SETFONT, SendMessageW(display, WM_GETFONT, 0, 0), TRUE);
        SendMessageW(plain, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                     SendMessageW(display, EM_GETMARGINS, 0, 0));
        SetWindowPos(plain, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        focus();
        if (focused)
            SetFocus(plain);
        settle();
        drag(characterPoint(plain, from), characterPoint(plain, to));
        DWORD first = 0, last = 0;
        SendMessageW(plain, EM_GETSEL, reinterpret_cast<WPARAM>(&first),
                     reinterpret_cast<LPARAM>(&last));
        DestroyWindow(plain);
        const wxString selected = text.Mid(first, last - first);
#else
        const wxString selected = text.Mid(from, to - from);
#endif
        focus();
        drag(characterPoint(frame->display, from), characterPoint(frame->display, to));
        EXPECT_EQ(selected.utf8_string(), frame->display->GetStringSelection().utf8_string());
        // The copy is looked for once the window has had the keys: the clipboard may hold the
        // same text from the round before.
        pressKey('c', wxMOD_CONTROL);
        const std::string copied = (selected.empty() ? text : selected).utf8_string();
        EXPECT_TRUE(yieldUntil([&] { return clipboardText() == copied; }))
            << "Ctrl+C copied " << clipboardText();
    }
}

#ifdef __WXGTK__
// The theme's focus ring goes round the display whole, a mark drawn or not: in each theme each
// row of the focused display outside the text's line looks the same under the mark as beside it.
TEST_F(DisplayViewTest, TheFocusRingStaysWholeUnderTheMark)
{
    run("2 ^ 1 3 0 =");
    frame->display->SetFocus();
    ASSERT_TRUE(yieldUntil([&] { return wxWindow::FindFocus() == frame->display; }));
    GtkSettings* settings = gtk_settings_get_default();
    gchar* theme = nullptr;
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-theme-name", &theme, "gtk-application-prefer-dark-theme", &dark,
                 nullptr);
    const struct {
        const char* name;
        gboolean dark;
    } kThemes[] = {
        {"Adwaita", FALSE}, {"Adwaita", TRUE}, {"HighContrast", FALSE},
        {"HighContrastInverse", FALSE},
    };
    GtkWidget* widget = frame->display->GetHandle();
    for (const auto& t : kThemes) {
        SCOPED_TRACE(wxString(t.name) + (t.dark ? " dark" : ""));
        g_object_set(settings, "gtk-theme-name", t.name, "gtk-application-prefer-dark-theme",
                     t.dark, nullptr);
        settle();
        ASSERT_NE(0, gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_FOCUSED);
        GtkEntry* entry = GTK_ENTRY(widget);
        GdkRectangle area;
        gtk_entry_get_text_area(entry, &area);
        int x = 0, y = 0, lineHeight = 0;
        gtk_entry_get_layout_offsets(entry, &x, &y);
        pango_layout_get_pixel_size(gtk_entry_get_layout(entry), nullptr, &lineHeight);
        // The number is cut, shown from its start: the mark is drawn.
        const View view = viewOf(frame->display, L"\u2026 \u22481.3611e+39");
        ASSERT_GT(view.textWidth, view.area);
        ASSERT_EQ(0, view.scrolled);

        const int width = gtk_widget_get_allocated_width(widget);
        const int height = gtk_widget_get_allocated_height(widget);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        gtk_widget_draw(widget, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const auto* pixels =
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
        const int stride = cairo_image_surface_get_stride(surface) / 4;
        const int under = area.x + area.width - 2;  // in the mark's box, right of its text
        const int beside = area.x + 2;              // under the number's first character
        for (int row = 0; row < height; ++row) {
            if (row >= y && row < y + lineHeight)
                continue;
            EXPECT_EQ(pixels[row * stride + beside] & 0xffffff,
                      pixels[row * stride + under] & 0xffffff)
                << "row " << row << ", column " << under << " under the mark and " << beside;
        }
        cairo_surface_destroy(surface);
    }
    g_object_set(settings, "gtk-theme-name", theme, "gtk-application-prefer-dark-theme", dark,
                 nullptr);
    g_free(theme);
    settle();
}
#endif

}  // namespace
