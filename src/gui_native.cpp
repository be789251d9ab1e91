#include "gui_native.h"

#include <wx/event.h>
#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__WXGTK__)

#include <gtk/gtk.h>
#include <langinfo.h>
#include <locale.h>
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

// The mark is drawn after GTK has drawn the entry, while the entry shows the start of its text:
// over the character the mark's place begins in and all after it, a box of the entry's own
// background, and on it the mark, in the entry's font and colour, on its text's line, ending
// where the text area ends. The handler
// is connected only while there is a mark, so a text that fits costs no drawing at all.
namespace {

const char kCutMark[] = "calquo-cut-mark";
const char kCutMarkHandler[] = "calquo-cut-mark-handler";

gboolean drawCutMark(GtkWidget* widget, cairo_t* cr, gpointer)
{
    const auto* mark = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kCutMark));
    gint scrolled = 0;
    g_object_get(widget, "scroll-offset", &scrolled, nullptr);
    if (mark == nullptr || scrolled != 0)
        return FALSE;
    GtkEntry* entry = GTK_ENTRY(widget);
    GdkRectangle area;
    gtk_entry_get_text_area(entry, &area);
    PangoLayout* markLayout = gtk_widget_create_pango_layout(widget, mark);
    int markWidth = 0;
    pango_layout_get_pixel_size(markLayout, &markWidth, nullptr);
    // The first character that does not end left of the mark's place.
    PangoLayout* layout = gtk_entry_get_layout(entry);
    int x = 0, y = 0;
    gtk_entry_get_layout_offsets(entry, &x, &y);
    const int room = (area.x + area.width - markWidth - x) * PANGO_SCALE;
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, room, 0, &index, &trailing);
    PangoRectangle character;
    pango_layout_index_to_pos(layout, index, &character);
    int cut = character.x;
    if (character.x + character.width <= room)
        cut += character.width;
    cut = x + PANGO_PIXELS(cut);

    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    GdkRGBA* background = nullptr;
    gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color",
                          &background, nullptr);
    if (background != nullptr) {
        cairo_save(cr);
        cairo_rectangle(cr, cut, area.y, area.x + area.width - cut, area.height);
        gdk_cairo_set_source_rgba(cr, background);
        cairo_fill(cr);
        cairo_restore(cr);
        gdk_rgba_free(background);
    }
    gtk_render_layout(style, cr, area.x + area.width - markWidth, y, markLayout);
    g_object_unref(markLayout);
    return FALSE;
}

}  // namespace

void showCutMark(wxTextCtrl* text, const wxString& mark)
{
    GObject* entry = G_OBJECT(text->GetHandle());
    g_object_set_data_full(entry, kCutMark, g_strdup(mark.utf8_str()), g_free);
    if (g_object_get_data(entry, kCutMarkHandler) == nullptr) {
        const gulong handler = g_signal_connect_after(entry, "draw", G_CALLBACK(drawCutMark),
                                                      nullptr);
        g_object_set_data(entry, kCutMarkHandler, GSIZE_TO_POINTER(handler));
    }
    gtk_widget_queue_draw(text->GetHandle());
}

void removeCutMark(wxTextCtrl* text)
{
    GObject* entry = G_OBJECT(text->GetHandle());
    if (const gpointer handler = g_object_get_data(entry, kCutMarkHandler)) {
        g_signal_handler_disconnect(entry, GPOINTER_TO_SIZE(handler));
        g_object_set_data(entry, kCutMarkHandler, nullptr);
    }
    g_object_set_data(entry, kCutMark, nullptr);
    gtk_widget_queue_draw(text->GetHandle());
}

// The name goes to the control's ATK object, which the accessibility bus reads; a name set
// there takes the place of the one GTK would take from the label.
void setAccessibleName(wxWindow* control, const wxString& name)
{
    atk_object_set_name(gtk_widget_get_accessible(control->GetHandle()), name.utf8_str());
}

// The screen reader of GNOME speaks an object of role notification that starts showing, whatever
// has the focus, and ignores the accessibility bus's announcement events. So the window keeps one
// such object beside its controls, made on first use; its name is the text to speak, and each
// announcement shows it anew (hidden, then shown). The window's widget owns it, not the window's
// ATK object: the notification holds its ATK parent, and a parent owning it too would keep both
// alive for ever.
void announce(wxTextCtrl* display, const wxString&, const wxString& text)
{
    static const char kKey[] = "calquo-announcement";
    GtkWidget* window = wxGetTopLevelParent(display)->GetHandle();
    auto* notice = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(window), kKey));
    if (notice == nullptr) {
        notice = ATK_OBJECT(g_object_new(ATK_TYPE_OBJECT, nullptr));
        atk_object_set_role(notice, ATK_ROLE_NOTIFICATION);
        atk_object_set_parent(notice, gtk_widget_get_accessible(window));
        g_object_set_data_full(G_OBJECT(window), kKey, notice, g_object_unref);
    }
    atk_object_set_name(notice, text.utf8_str());
    atk_object_notify_state_change(notice, ATK_STATE_SHOWING, FALSE);
    atk_object_notify_state_change(notice, ATK_STATE_SHOWING, TRUE);
}

namespace {

// The value of a key value as a decimal digit, 0 to 9, of any script (the Arabic-Indic, Persian,
// Devanagari, Thai, ... digits as well as 0 to 9), or -1 for a value that is no digit. The
// keypad's own values (KP_0 .. KP_9) count as none: the keypad is matched by its codes.
int digitValue(guint value)
{
    if (value >= GDK_KEY_0 && value <= GDK_KEY_9)
        return static_cast<int>(value - GDK_KEY_0);
    // No other Latin-1 value is a digit, and no function key's value is one of the main keyboard.
    if (value < 0x100 || (value >= 0xff00 && value <= 0xffff))
        return -1;
    return g_unichar_digit_value(gdk_keyval_to_unicode(value));
}

// The modifiers and the layout group of the press GTK is dispatching. The toolkit's key event
// carries neither; a key event sent from within the program has none, and takes the first group.
struct Press {
    GdkModifierType state = static_cast<GdkModifierType>(0);
    gint group = 0;
};

Press currentPress()
{
    Press press;
    if (GdkEvent* event = gtk_get_current_event()) {
        if (event->type == GDK_KEY_PRESS) {
            press.state = static_cast<GdkModifierType>(event->key.state);
            press.group = event->key.group;
        }
        gdk_event_free(event);
    }
    return press;
}

// The value the active layout puts on the key with the hardware code given, at the modifiers
// given, or 0 where it puts none.
guint layoutValue(guint hardwareCode, GdkModifierType state, gint group)
{
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    guint value = 0;
    if (!gdk_keymap_translate_keyboard_state(keymap, hardwareCode, state, group, &value, nullptr,
                                             nullptr, nullptr))
        return 0;
    return value;
}

}  // namespace

// The digit keys: a key types a digit when the press gives one, of any script (Persian and
// Hindi number rows give their own digits, Lithuanian ones give 1 .. 0 with AltGr), and when
// the active layout puts a digit on the key plain or with Shift, as Windows gives the number
// row VK_0 .. VK_9 whatever it prints. The character of the event would not do for the second:
// Czech, Slovak, French and Belgian number rows give letters and signs unshifted (ě š č, & é "),
// and for a shifted key the toolkit reports the character of whichever key it finds first for
// the shifted value (Shift+9 on a US keyboard is reported as the "(" of a key that most
// keyboards lack). So GDK's keymap is asked what the key's hardware code gives plain and with
// Shift, and, for a press with Shift and another modifier, at the press's own level without
// Shift (Shift+AltGr on a Lithuanian number row), in the layout group of the press. The
// keymap's list of a key's values is no help here: on Wayland GTK gives the plain value for
// every level in it. A key value 0 to 9, the common case, is decided without the keymap.
char mainKeyboardDigit(const wxKeyEvent& event)
{
    const guint pressed = event.GetRawKeyCode();
    if (const int digit = digitValue(pressed); digit >= 0)
        return static_cast<char>('0' + digit);
    // A key that sends the value of a function key (Backspace, Enter, the keypad, a modifier)
    // carries no digit of the main keyboard, and is not looked up.
    if (pressed >= 0xff00 && pressed <= 0xffff)
        return 0;
    const Press press = currentPress();
    auto digitAt = [&](GdkModifierType level) {
        return digitValue(layoutValue(event.GetRawKeyFlags(), level, press.group));
    };
    int digit = digitAt(static_cast<GdkModifierType>(0));
    if (digit < 0)
        digit = digitAt(GDK_SHIFT_MASK);
    // Shift with another modifier (AltGr): the level the press is at, without Shift.
    const auto unshifted =
        static_cast<GdkModifierType>(press.state & ~(GDK_SHIFT_MASK | GDK_LOCK_MASK));
    if (digit < 0 && (press.state & GDK_SHIFT_MASK) && unshifted != 0)
        digit = digitAt(unshifted);
    return digit >= 0 ? static_cast<char>('0' + digit) : 0;
}

// The keypad's decimal key is the point with Num Lock on whatever the layout has it send there:
// KP_Decimal or KP_Separator (both in the key table), or a period (French bépo and AFNOR), a
// comma, the Arabic decimal separator U+066B. So the key is known by what it is, the key that
// gives KP_Delete without Num Lock, on every layout; with Num Lock off it sends KP_Delete itself,
// a function key's value, which does nothing.
bool isKeypadDecimal(const wxKeyEvent& event)
{
    const guint pressed = event.GetRawKeyCode();
    if (pressed >= 0xff00 && pressed <= 0xffff)
        return false;
    return layoutValue(event.GetRawKeyFlags(), static_cast<GdkModifierType>(0),
                       currentPress().group) == GDK_KEY_KP_Delete;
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

// The system clipboard is the one Ctrl+C and Ctrl+V use everywhere: on X11 the CLIPBOARD
// selection, not the PRIMARY one a mouse selection fills, and Wayland's clipboard. The toolkit's
// clipboard would do here, but its Windows build is made without it, so both ports go to the
// system's. A clipboard manager may keep the text once the calculator has closed.
void setClipboardText(wxWindow*, const wxString& text)
{
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, text.utf8_str(), -1);
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
}

// The clipboard's owner is another program, asked through the display server: the answer comes
// back through the event loop, which goes on meanwhile. (Waiting for it in a loop of its own
// would also run the key presses and the window's closing that arrive in between.)
void requestClipboardText(wxWindow*, std::function<void(const std::optional<std::string>&)> done)
{
    using Done = std::function<void(const std::optional<std::string>&)>;
    const GtkClipboardTextReceivedFunc received = [](GtkClipboard*, const gchar* text,
                                                     gpointer data) {
        const std::unique_ptr<Done> done(static_cast<Done*>(data));
        (*done)(text ? std::optional<std::string>(text) : std::nullopt);
    };
    gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), received,
                               new Done(std::move(done)));
}

// The C library's locale of the user, from LC_ALL, LC_NUMERIC and LANG as it resolves them,
// opened beside the program's own, which stays "C" so that numbers are read and written with a
// point. A mark in a locale's own 8-bit encoding is taken only where it is the no-break space
// that all of them write as 0xA0.
NumberMarks userNumberMarks()
{
    NumberMarks marks{".", ""};
    const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return marks;
    const auto utf8 = [](const char* mark) -> std::optional<std::string> {
        if (std::strcmp(mark, "\xa0") == 0)
            return std::string("\u00a0");
        if (*mark == '\0' || !wxString::FromUTF8(mark).empty())
            return std::string(mark);
        return std::nullopt;
    };
    if (const std::optional<std::string> decimal = utf8(nl_langinfo_l(RADIXCHAR, user));
        decimal && !decimal->empty())
        marks.decimal = *decimal;
    marks.group = utf8(nl_langinfo_l(THOUSEP, user)).value_or("");
    freelocale(user);
    return marks;
}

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
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(window)));
    if (brush == nullptr)
        brush = GetSysColorBrush(COLOR_BTNFACE);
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

// The keypad's decimal key is VK_DECIMAL on every layout, which the key table has.
bool isKeypadDecimal(const wxKeyEvent&) { return false; }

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

namespace {

// Another program may have the clipboard open for a moment; it is tried a few times.
bool openClipboard(wxWindow* window)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(static_cast<HWND>(window->GetHandle())))
            return true;
        Sleep(5);
    }
    return false;
}

}  // namespace

// The system clipboard, as Unicode text: what other programs paste. The toolkit's own
// clipboard is left out of its Windows build, to keep the executable small.
void setClipboardText(wxWindow* window, const wxString& text)
{
    const std::wstring wide = text.ToStdWstring();
    const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr)
        return;
    std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (openClipboard(window)) {
        EmptyClipboard();
        if (SetClipboardData(CF_UNICODETEXT, memory) != nullptr)
            memory = nullptr;  // the clipboard owns it now
        CloseClipboard();
    }
    if (memory != nullptr)
        GlobalFree(memory);
}

// The system hands the text over at once; a text with unpaired surrogates reaches done with
// replacement characters in their place.
void requestClipboardText(wxWindow* window,
                          std::function<void(const std::optional<std::string>&)> done)
{
    std::optional<std::string> text;
    if (openClipboard(window)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                const size_t length = wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t));
                if (length <= static_cast<size_t>(INT_MAX / 3)) {
                    const int count = static_cast<int>(length);
                    std::string utf8(static_cast<size_t>(count) * 3, '\0');
                    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, chars, count, &utf8[0],
                                                    static_cast<int>(utf8.size()), nullptr,
                                                    nullptr));
                    text = std::move(utf8);
                }
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    done(text);
}

// The user's own choice of marks in the system's regional settings; the program's C runtime
// locale is not touched.
NumberMarks userNumberMarks()
{
    const auto mark = [](LCTYPE type) {
        wchar_t text[8] = {};
        if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 8) == 0)
            return std::string();
        return std::string(wxString(text).utf8_str());
    };
    NumberMarks marks{mark(LOCALE_SDECIMAL), mark(LOCALE_STHOUSAND)};
    if (marks.decimal.empty())
        marks.decimal = ".";
    return marks;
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
