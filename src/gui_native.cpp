#include "gui_native.h"

#include <wx/event.h>
#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <string>
#include <vector>

#if defined(__WXGTK__)

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

// GTK draws the text cursor of a focused entry even when it cannot be edited. A transparent
// cursor colour hides it and nothing else: the focus ring, the text and its place stay.
void hideTextCursor(wxTextCtrl* text)
{
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        css, "entry { caret-color: transparent; -gtk-secondary-caret-color: transparent; }", -1,
        nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(text->GetHandle()),
                                   GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// An entry keeps its text vertically centred and its padding whatever its font. But GTK's own
// theme eases an entry from one style to the next over 200 ms, its font size included: while it
// shrank, a number too wide for the display in between would be shown cut. The display takes
// each style at once.
void keepTextInPlace(wxTextCtrl* text)
{
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "entry { transition: none; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(text->GetHandle()),
                                   GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// An entry lays its text out inside its CSS margin, border and padding. They are read from its
// style rather than from its allocation, which GTK makes only once the window is laid out: the
// toolkit's size of the control is already final.
int textAreaWidth(wxTextCtrl* text)
{
    GtkStyleContext* style = gtk_widget_get_style_context(text->GetHandle());
    const GtkStateFlags state = gtk_style_context_get_state(style);
    GtkBorder margin, border, padding;
    gtk_style_context_get_margin(style, state, &margin);
    gtk_style_context_get_border(style, state, &border);
    gtk_style_context_get_padding(style, state, &padding);
    return text->GetSize().x - margin.left - margin.right - border.left - border.right -
           padding.left - padding.right;
}

// Measured as the entry measures its own text to place it: the logical width of its one line,
// laid out in the entry's Pango context and rounded to whole pixels.
int drawnTextWidth(wxTextCtrl* text, const wxString& s, const wxFont& font)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(text->GetHandle(), s.utf8_str());
    pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
    g_object_unref(layout);
    return PANGO_PIXELS(logical.width);
}

// The name goes to the control's ATK object, which the accessibility bus reads; a name set
// there takes the place of the one GTK would take from the label.
void setAccessibleName(wxWindow* control, const wxString& name)
{
    atk_object_set_name(gtk_widget_get_accessible(control->GetHandle()), name.utf8_str());
}

// The screen reader of GNOME speaks an object of role notification that starts showing, whatever
// has the focus, and ignores the accessibility bus's announcement events. So the window keeps one
// such object beside its controls, made on first use and owned by the window's own ATK object;
// its name is the text to speak, and each announcement shows it anew (hidden, then shown).
void announce(wxTextCtrl* display, const wxString&, const wxString& text)
{
    static const char kKey[] = "calquo-announcement";
    AtkObject* parent = gtk_widget_get_accessible(wxGetTopLevelParent(display)->GetHandle());
    auto* notice = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(parent), kKey));
    if (notice == nullptr) {
        notice = ATK_OBJECT(g_object_new(ATK_TYPE_OBJECT, nullptr));
        atk_object_set_role(notice, ATK_ROLE_NOTIFICATION);
        atk_object_set_parent(notice, parent);
        g_object_set_data_full(G_OBJECT(parent), kKey, notice, g_object_unref);
    }
    atk_object_set_name(notice, text.utf8_str());
    atk_object_notify_state_change(notice, ATK_STATE_SHOWING, FALSE);
    atk_object_notify_state_change(notice, ATK_STATE_SHOWING, TRUE);
}

// The digit keys of the main keyboard: a key types the digit that the active layout puts on it
// plain or with Shift, as Windows gives those keys VK_0 .. VK_9. The character of the event would
// not do: Czech, Slovak, French and Belgian number rows give letters and signs unshifted (ě š č,
// & é "), and for a shifted key the toolkit reports the character of whichever key it finds
// first for the shifted value (Shift+9 on a US keyboard is reported as the "(" of a key that
// most keyboards lack). So GDK's keymap is asked what the key's hardware code gives plain and
// with Shift, in the layout group of the press GTK is dispatching (the toolkit's key event
// carries no group; a key event sent from within the program has none, and takes the first).
// The keymap's list of a key's values is no help here: on Wayland GTK gives the plain value for
// every level in it.
char mainKeyboardDigit(const wxKeyEvent& event)
{
    // A key that sends the value of a function key (Backspace, Enter, the keypad, a modifier)
    // carries no digit of the main keyboard, and is not looked up.
    if (event.GetRawKeyCode() >= 0xff00 && event.GetRawKeyCode() <= 0xffff)
        return 0;
    gint group = 0;
    if (GdkEvent* press = gtk_get_current_event()) {
        if (press->type == GDK_KEY_PRESS)
            group = press->key.group;
        gdk_event_free(press);
    }
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    for (const GdkModifierType level : {static_cast<GdkModifierType>(0), GDK_SHIFT_MASK}) {
        guint value = 0;
        if (gdk_keymap_translate_keyboard_state(keymap, event.GetRawKeyFlags(), level, group,
                                                &value, nullptr, nullptr, nullptr) &&
            value >= GDK_KEY_0 && value <= GDK_KEY_9)
            return static_cast<char>('0' + (value - GDK_KEY_0));
    }
    return 0;
}

// The toolkit pins a frame's content widget to the size it was given until it is next idle, by
// when the window has been drawn, and lifting the pin then draws all of it again. The window's
// limits hold its size already, so the pin is lifted at once.
void releaseContentSize(WXWidget content) { gtk_widget_set_size_request(content, -1, -1); }

// GTK gives a new window's first focus to its first control that takes the focus, which the
// display, created first, is.
void focusFirst(wxTopLevelWindow*, wxWindow*) {}

// GTK draws a focused control's focus ring always.
void showFocusCues(wxWindow*) {}

// --- display scales ---------------------------------------------------------------------------

// GTK scales the whole window itself, by the display's scale factor (GDK_SCALE).
void declareDpiAwareness() {}
void followDpiChanges(wxTopLevelWindow*) {}

// Pango draws a character its font lacks in another font of the system that has it.
void giveLabelGlyphs(wxWindow*) {}

// Each character laid out alone as drawnTextWidth lays out a text, its logical width rounded up.
int widestCharacterWidth(wxTextCtrl* text, const wxString& characters, const wxFont& font)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(text->GetHandle(), nullptr);
    pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
    int widest = 0;
    for (const wxUniChar c : characters) {
        pango_layout_set_text(layout, wxString(c).utf8_str(), -1);
        PangoRectangle logical;
        pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
        widest = std::max(widest, PANGO_PIXELS_CEIL(logical.width));
    }
    g_object_unref(layout);
    return widest;
}

// Pango draws a font of n points n/72 of an inch high at the resolution of the widget's context:
// 96 dots an inch times the desktop's text scale (GDK_DPI_SCALE, or GNOME's text scaling factor
// through the gtk-xft-dpi setting), which sizes in pixels do not follow.
double textScale(wxWindow* window)
{
    const double resolution =
        pango_cairo_context_get_resolution(gtk_widget_get_pango_context(window->GetHandle()));
    return resolution > 0 ? resolution / 96.0 : 1.0;
}

namespace {

const char kWindowKey[] = "calquo-window";
const char kChangedKey[] = "calquo-text-settings-changed";

void tellOfTextSettings(GtkWidget* widget)
{
    auto* window = static_cast<wxWindow*>(g_object_get_data(G_OBJECT(widget), kWindowKey));
    auto* event = new wxSysColourChangedEvent;
    event->SetEventObject(window);
    window->GetEventHandler()->QueueEvent(event);
}

void textSettingsChanged(GObject*, GParamSpec*, gpointer widget)
{
    g_object_set_data(G_OBJECT(widget), kChangedKey, GINT_TO_POINTER(1));
    tellOfTextSettings(GTK_WIDGET(widget));
}

void restyled(GtkWidget* widget, gpointer)
{
    if (g_object_get_data(G_OBJECT(widget), kChangedKey)) {
        g_object_set_data(G_OBJECT(widget), kChangedKey, nullptr);
        tellOfTextSettings(widget);
    }
}

}  // namespace

// The toolkit tells its windows of a change of GTK's theme, but not of its font or resolution.
// Both settings are followed for as long as the window's widget lives. GTK gives the widget's
// texts their new size only once it restyles the widget, when it next lays it out: the window is
// told of a change at once, and again after that restyling.
void followTextSettings(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    g_object_set_data(G_OBJECT(widget), kWindowKey, window);
    for (const char* signal : {"notify::gtk-xft-dpi", "notify::gtk-font-name"})
        g_signal_connect_object(gtk_settings_get_default(), signal,
                                G_CALLBACK(textSettingsChanged), widget, GConnectFlags(0));
    g_signal_connect(widget, "style-updated", G_CALLBACK(restyled), nullptr);
}

#elif defined(__WXMSW__)

#include <wx/msw/wrapwin.h>

#include <commctrl.h>
#include <shellscalingapi.h>
// The property service's identifiers are defined here, in the one file that uses them.
#include <initguid.h>
#include <oleacc.h>

namespace {

// Two identifiers of the accessibility of Windows 8, which the compiler's headers lack or give
// only to programs that require Windows 8: the event a live region raises when what it shows has
// changed, and the UI Automation property that makes a window a live region, with its value for
// changes that are spoken once the screen reader has finished what it is saying.
constexpr DWORD kLiveRegionChangedEvent = 0x8019;
const GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kLiveSettingPolite = 1;

// Hands the system's accessibility property service to use, where there is one. The service
// keeps what it is given for a control's window, and screen readers read it there.
template <typename Use>
void withPropertyService(Use use)
{
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services))))
        return;
    use(services);
    services->Release();
}

}  // namespace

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
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(window)));
    if (brush == nullptr)
        brush = GetSysColorBrush(COLOR_BTNFACE);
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
// control's frame, with the bands above and below it painted as the control's background; and a
// new font keeps the margins of the old.
void keepTextInPlace(wxTextCtrl* text)
{
    const HWND window = static_cast<HWND>(text->GetHandle());
    SetWindowSubclass(window, keepTextInPlaceProc, 0, 0);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, kFrameChanged);
}

// An edit control lays its text out in its formatting rectangle: its client area less the margins
// it keeps at either end, and less a pixel on each side where it has a sunken edge.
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

// The toolkit is built without its accessibility layer, and Windows names a control by its
// text. The system's property service keeps another name for the control's window, which
// screen readers get in place of the text; without the service the label stays the name.
void setAccessibleName(wxWindow* control, const wxString& name)
{
    withPropertyService([&](IAccPropServices* services) {
        services->SetHwndPropStr(static_cast<HWND>(control->GetHandle()), OBJID_CLIENT,
                                 CHILDID_SELF, PROPID_ACC_NAME, name.wc_str());
    });
}

// The display is a live region, as a control becomes one without an automation provider of its
// own: the live setting through the property service, and the live region's event for each
// change, raised on the display's window. Both calls are older than Windows Vista, so the
// program starts on every system it supports; one older than Windows 8 lets the property and
// the event pass unread. Narrator and NVDA speak the name of a live region that changed, not
// its text, so the name carries the text after its own ("Displej 5.0000"); the value stays the
// text alone. Without the service (Wine has none) the event is raised all the same.
void announce(wxTextCtrl* display, const wxString& name, const wxString& text)
{
    const HWND window = static_cast<HWND>(display->GetHandle());
    withPropertyService([&](IAccPropServices* services) {
        VARIANT polite{};
        polite.vt = VT_I4;
        polite.lVal = kLiveSettingPolite;
        services->SetHwndProp(window, OBJID_CLIENT, CHILDID_SELF, kLiveSettingProperty, polite);
        services->SetHwndPropStr(window, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME,
                                 (name + " " + text).wc_str());
    });
    NotifyWinEvent(kLiveRegionChangedEvent, window, OBJID_CLIENT, CHILDID_SELF);
}

// The digit keys of the main keyboard are VK_0 .. VK_9 on every layout, whatever it prints on
// them and with Shift or not, and the toolkit reports each of them as its digit character.
char mainKeyboardDigit(const wxKeyEvent& event)
{
    const wxChar character = event.GetUnicodeKey();
    return character >= '0' && character <= '9' ? static_cast<char>(character) : 0;
}

// The content area of a Windows frame takes the size the frame gives it; nothing is pinned.
void releaseContentSize(WXWidget) {}

// The toolkit gives a frame's first focus to the first control that takes it from the keyboard,
// which a read-only text control does not. A control the frame is told of through the toolkit's
// own hook comes first instead, when the frame is first activated.
void focusFirst(wxTopLevelWindow* window, wxWindow* control) { window->WXSetPendingFocus(control); }

// Windows draws focus rectangles once the keyboard has been used to move between controls; a
// frame whose keys are handled by the program is told so itself.
void showFocusCues(wxWindow* window)
{
    SendMessageW(static_cast<HWND>(window->GetHandle()), WM_CHANGEUISTATE,
                 MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

// --- display scales ---------------------------------------------------------------------------

namespace {

// A function of a system DLL, looked up by name: the program imports nothing newer than Windows
// Vista has, and calls what a newer system adds only where it finds it.
template <typename Function>
Function lookUp(HMODULE module, const char* name)
{
    if (module == nullptr)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

HMODULE user32() { return GetModuleHandleW(L"user32.dll"); }

}  // namespace

// Windows stretches the drawing of a program that does not declare itself DPI aware, blurring
// it, at every scale but 100 %. The declaration is a call, the first the system has of: aware per
// monitor in the second way (Windows 10 from 1703), under which the system also scales the
// window's frame; per monitor (Windows 8.1, shcore.dll); of the system's DPI (Windows Vista),
// under which the system stretches the window on a monitor of another DPI. A window aware per
// monitor is told of a move to a monitor of another DPI (WM_DPICHANGED): see followDpiChanges.
void declareDpiAwareness()
{
    using DeclareContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    if (const auto declare = lookUp<DeclareContext>(user32(), "SetProcessDpiAwarenessContext"))
        if (declare(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
            return;
    // From the system's own folder only; where it is, the search flag is known too.
    if (HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        using Declare = HRESULT(WINAPI*)(PROCESS_DPI_AWARENESS);
        const auto declare = lookUp<Declare>(shcore, "SetProcessDpiAwareness");
        const bool declared = declare && SUCCEEDED(declare(PROCESS_PER_MONITOR_DPI_AWARE));
        FreeLibrary(shcore);
        if (declared)
            return;
    }
    if (const auto declare = lookUp<BOOL(WINAPI*)()>(user32(), "SetProcessDPIAware"))
        declare();
}

namespace {

// The DPI the window was last laid out for, kept with its window.
const wchar_t kWindowDpi[] = L"calquo-dpi";

LRESULT CALLBACK followDpiChangesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR data)
{
    switch (message) {
    case WM_DPICHANGED: {
        auto* frame = reinterpret_cast<wxTopLevelWindow*>(data);
        const int from = static_cast<int>(reinterpret_cast<UINT_PTR>(GetPropW(window, kWindowDpi)));
        const int to = HIWORD(wParam);
        SetPropW(window, kWindowDpi, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(to)));
        frame->MSWUpdateOnDPIChange(wxSize(from, from), wxSize(to, to));
        const RECT& asked = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, asked.left, asked.top, asked.right - asked.left,
                     asked.bottom - asked.top, SWP_NOZORDER | SWP_NOACTIVATE);
        frame->Refresh();
        return 0;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, followDpiChangesProc, 0);
        RemovePropW(window, kWindowDpi);
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// The toolkit follows a change of DPI only in a window aware per monitor in the second way: not
// on Windows 8.1 and Windows 10 before 1703, nor under Wine, which knows only the first way. The
// window then follows it here, the same way.
void followDpiChanges(wxTopLevelWindow* window)
{
    const HWND handle = static_cast<HWND>(window->GetHandle());
    using Context = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
    using Equal = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
    const auto context = lookUp<Context>(user32(), "GetWindowDpiAwarenessContext");
    const auto equal = lookUp<Equal>(user32(), "AreDpiAwarenessContextsEqual");
    if (context && equal && equal(context(handle), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        return;
    const auto dpi = static_cast<UINT_PTR>(window->GetDPI().y);
    SetPropW(handle, kWindowDpi, reinterpret_cast<HANDLE>(dpi));
    SetWindowSubclass(handle, followDpiChangesProc, 0, reinterpret_cast<DWORD_PTR>(window));
}

namespace {

// Whether a font has a glyph for each character of a text; given a family, whether the font is of
// that family, not one the system put in the place of a family it lacks.
bool hasGlyphs(HDC dc, const wxFont& font, const wxString& text, const wxString& family = "")
{
    const std::wstring characters = text.ToStdWstring();
    std::vector<WORD> glyphs(characters.size());
    wchar_t face[LF_FACESIZE] = {};
    HGDIOBJ previous = SelectObject(dc, font.GetHFONT());
    const bool found = GetGlyphIndicesW(dc, characters.c_str(), static_cast<int>(characters.size()),
                                        glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, previous);
    return found && std::find(glyphs.begin(), glyphs.end(), 0xffff) == glyphs.end() &&
           (family.empty() || family.CmpNoCase(face) == 0);
}

// The system's font families that map characters to glyphs by Unicode, each once.
std::vector<wxString> fontFamilies(HDC dc)
{
    std::vector<wxString> families;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(
        dc, &all,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) -> int {
            auto& families = *reinterpret_cast<std::vector<wxString>*>(data);
            const wxString name(font->lfFaceName);
            // Not a font for vertical writing ("@..."), a symbol font or a bitmap font.
            if (!name.StartsWith("@") && font->lfCharSet != SYMBOL_CHARSET &&
                (type & TRUETYPE_FONTTYPE) &&
                std::find(families.begin(), families.end(), name) == families.end())
                families.push_back(name);
            return 1;
        },
        reinterpret_cast<LPARAM>(&families), 0);
    return families;
}

}  // namespace

// A button draws its label in its one font, with no other font for a character that font lacks:
// the dialog font of Windows before 10 (Segoe UI; Tahoma under Wine) has no "⌫", which it draws
// as an empty box. Such a label takes the first font that has every one of its characters, of the
// system's symbol font first, then of the families the system has, at the button's size.
void giveLabelGlyphs(wxWindow* control)
{
    const wxString label = control->GetLabel();
    const HWND window = static_cast<HWND>(control->GetHandle());
    HDC dc = GetDC(window);
    const auto takeFontOf = [&](const wxString& family) {
        wxFont font = control->GetFont();
        font.SetFaceName(family);
        if (!hasGlyphs(dc, font, label, family))
            return false;
        control->SetFont(font);
        return true;
    };
    if (!hasGlyphs(dc, control->GetFont(), label) && !takeFontOf("Segoe UI Symbol")) {
        for (const wxString& family : fontFamilies(dc))
            if (takeFontOf(family))
                break;
    }
    ReleaseDC(window, dc);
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

// The display's font is its own, in points, which only a change of DPI resizes; the toolkit
// reports that itself.
void followTextSettings(wxWindow*) {}

#else
#error "no native layer for this toolkit port"
#endif
