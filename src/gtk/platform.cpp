// The layer below the toolkit on GTK: what the calculator window asks of GTK, GDK, ATK and the C
// library that the toolkit has no call for.
#include "platform.h"

#include <wx/version.h>

// The code below the toolkit is written for one version and one port of it (the build refuses
// others too, where it can tell).
#if !defined(__WXGTK3__)
#error "src/gtk/ is written for the GTK 3 port of wxWidgets"
#endif
#if !wxCHECK_VERSION(3, 2, 0) || wxCHECK_VERSION(3, 3, 0)
#error "src/gtk/ is written for wxWidgets 3.2"
#endif

#include "display_native.h"
#include "languages.h"

#include <wx/display.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/window.h>

#include <gtk/gtk.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

// --- keys -------------------------------------------------------------------------------------

namespace {

// The keys of a Windows keyboard that the calculator knows, by their GDK key values, with Num
// Lock on for the keypad. The keypad's decimal key sends KP_Decimal, or KP_Separator on layouts
// that write a decimal comma (German, Polish, Hungarian, ...): both are its decimal point. Where
// it sends another value (a period on French bépo, U+066B on Arabic) it is found by its hardware
// code (isKeypadDecimal).
constexpr struct {
    guint keyValue;
    KeyCommand::Kind command;
} kKeyTable[] = {
    {GDK_KEY_KP_Multiply, KeyCommand::Multiply},
    {GDK_KEY_KP_Add, KeyCommand::Add},
    {GDK_KEY_KP_Subtract, KeyCommand::Subtract},
    {GDK_KEY_KP_Decimal, KeyCommand::Point},
    {GDK_KEY_KP_Separator, KeyCommand::Point},
    {GDK_KEY_KP_Divide, KeyCommand::Divide},
    {GDK_KEY_BackSpace, KeyCommand::Backspace},
    {GDK_KEY_Return, KeyCommand::Equals},
    {GDK_KEY_KP_Enter, KeyCommand::Equals},
};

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
char typedDigit(const wxKeyEvent& event, const Press& press)
{
    const guint pressed = event.GetRawKeyCode();
    if (const int digit = digitValue(pressed); digit >= 0)
        return static_cast<char>('0' + digit);
    // A key that sends the value of a function key (Backspace, Enter, the keypad, a modifier)
    // carries no digit of the main keyboard, and is not looked up.
    if (pressed >= 0xff00 && pressed <= 0xffff)
        return 0;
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
bool isKeypadDecimal(const wxKeyEvent& event, const Press& press)
{
    const guint pressed = event.GetRawKeyCode();
    if (pressed >= 0xff00 && pressed <= 0xffff)
        return false;
    return layoutValue(event.GetRawKeyFlags(), static_cast<GdkModifierType>(0),
                       press.group) == GDK_KEY_KP_Delete;
}

}  // namespace

// The toolkit reports a key's GDK key value as its raw code and its hardware code as its raw
// flags. The press's modifiers and layout group are read now, while GTK dispatches it: a key
// kept for later (behind a paste) keeps what it does now. The window manager takes the window's
// own keys (Alt+F4, Alt+Space) before the window sees them: no key goes on to GTK, where the
// focused control would handle it.
KeyCommand translateKey(const wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_TAB)
        return {event.ShiftDown() ? KeyCommand::FocusPrevious : KeyCommand::FocusNext};
    const guint pressed = event.GetRawKeyCode();
    if (pressed >= GDK_KEY_KP_0 && pressed <= GDK_KEY_KP_9)
        return {KeyCommand::Digit, static_cast<char>('0' + (pressed - GDK_KEY_KP_0))};
    // The press's modifiers and group are read only for a key looked up in the keymap: one that
    // sends neither a digit nor a function key's value.
    const bool lookedUp = digitValue(pressed) < 0 && !(pressed >= 0xff00 && pressed <= 0xffff);
    const Press press = lookedUp ? currentPress() : Press{};
    if (const char digit = typedDigit(event, press))
        return {KeyCommand::Digit, digit};
    if (const KeyCommand clipboard = clipboardKey(event); clipboard.kind != KeyCommand::None)
        return clipboard;
    for (const auto& key : kKeyTable)
        if (key.keyValue == pressed)
            return {key.command};
    if (isKeypadDecimal(event, press))
        return {KeyCommand::Point};
    return {};
}

// --- the clipboard and the locale's number marks ----------------------------------------------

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

namespace {

// A request for the clipboard's text, answered once: by the clipboard's owner, or by the wait
// for it running out. GTK calls back for every request, with nothing once it gives up itself: its
// callback ends the request, the wait with it.
struct ClipboardRequest {
    std::function<void(const std::optional<std::string>&)> done;  // empty once answered
    guint wait = 0;     // the wait's source, until it has run
    size_t target = 0;  // the form of text asked for, in kTextTargets
};

// The forms of text asked for, in turn, as GTK's own request for text asks for them: each one
// after the owner has refused the one before.
const char* const kTextTargets[] = {"text/plain;charset=utf-8", "UTF8_STRING", "COMPOUND_TEXT",
                                    "STRING"};

void answer(ClipboardRequest* request, const std::optional<std::string>& text)
{
    if (const auto done = std::move(request->done)) {
        request->done = nullptr;
        done(text);
    }
}

void ask(GtkClipboard* clipboard, ClipboardRequest* request);

// The text's length is looked at before it is converted: a text longer than any number is
// refused as it came, unconverted, and GTK frees it. A form the owner does not give has the next
// asked for, unless the paste was given up meanwhile.
void contentsReceived(GtkClipboard* clipboard, GtkSelectionData* data, gpointer pointer)
{
    std::unique_ptr<ClipboardRequest> request(static_cast<ClipboardRequest*>(pointer));
    const gint length = gtk_selection_data_get_length(data);
    if (length > static_cast<gint>(kClipboardTextMaxBytes)) {
        answer(request.get(), std::nullopt);
    } else if (gchar* text = length >= 0
                                 ? reinterpret_cast<gchar*>(gtk_selection_data_get_text(data))
                                 : nullptr) {
        const std::string utf8(text);
        g_free(text);
        answer(request.get(),
               utf8.size() <= kClipboardTextMaxBytes ? std::optional(utf8) : std::nullopt);
    } else if (request->done && ++request->target < std::size(kTextTargets)) {
        ask(clipboard, request.release());
        return;
    } else {
        answer(request.get(), std::nullopt);
    }
    if (request->wait != 0)
        g_source_remove(request->wait);
}

void ask(GtkClipboard* clipboard, ClipboardRequest* request)
{
    gtk_clipboard_request_contents(clipboard,
                                   gdk_atom_intern_static_string(kTextTargets[request->target]),
                                   contentsReceived, request);
}

gboolean waitEnded(gpointer data)
{
    auto* request = static_cast<ClipboardRequest*>(data);
    request->wait = 0;
    answer(request, std::nullopt);
    return G_SOURCE_REMOVE;
}

}  // namespace

// The clipboard's owner is another program, asked through the display server: the answer comes
// back through the event loop, which goes on meanwhile. (Waiting for it in a loop of its own
// would also run the key presses and the window's closing that arrive in between.) An owner that
// does not answer, a program that hangs, would have GTK wait about 30 seconds for each of the
// forms of text it asks for in turn: the paste is given up long before, and GTK's answer, when
// it comes, is dropped, and no other form asked for.
void requestClipboardText(wxWindow*, std::function<void(const std::optional<std::string>&)> done)
{
    auto* request = new ClipboardRequest{std::move(done)};
    request->wait = g_timeout_add(kPasteWaitMs, waitEnded, request);
    ask(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), request);
}

namespace {

// Whether the user's numeric locale, from LC_ALL, LC_NUMERIC and LANG as the C library resolves
// them (the first one set and not empty), is the C or POSIX locale, in any encoding (C.UTF-8).
bool numbersInCLocale()
{
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0')
            break;
    }
    if (name == nullptr || *name == '\0')
        return true;
    const std::string locale(name);
    return locale == "C" || locale == "POSIX" || locale.compare(0, 2, "C.") == 0;
}

}  // namespace

// The C library's locale of the user, from LC_ALL, LC_NUMERIC and LANG as it resolves them,
// opened beside the program's own, which stays "C" so that numbers are read and written with a
// point. A mark in a locale's own 8-bit encoding is taken only where it is the no-break space
// that all of them write as 0xA0. A desktop left in the C or POSIX locale has chosen no
// language, and its numbers are taken as English writes them, with a comma grouping digits, as
// the spreadsheets and Windows take that locale: the C library's own C locale groups none, and a
// grouped number copied from a spreadsheet there ("1,234.5") would be refused.
NumberMarks userNumberMarks()
{
    NumberMarks marks{".", ""};
    if (numbersInCLocale())
        return {".", ","};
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

// --- the user's language ----------------------------------------------------------------------

// The toolkit's translations, with gettext's catalogues: they are installed with the program in
// gettext's folders of its prefix (share/locale/<language>/LC_MESSAGES/), found from the
// program's own folder wherever the prefix is, and the toolkit reads the program's own
// (CALQUO_CATALOGUE.mo). Each language the user asks for is tried in turn, down to English, the
// sources' own, as gettext does. The translations are made only for a language to try: English
// and the plain locale need none.
void useUserLanguage()
{
    wxTranslations* translations = nullptr;
    for (const std::string& language : messageLanguages(std::getenv)) {
        if (language == "en" || language.compare(0, 3, "en_") == 0)
            return;
        if (translations == nullptr) {
            translations = new wxTranslations;
            wxTranslations::Set(translations);
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(
                wxPathOnly(wxStandardPaths::Get().GetExecutablePath()) + "/" + CALQUO_LOCALE_DIR);
        }
        translations->SetLanguage(language);
        if (translations->AddCatalog(CALQUO_CATALOGUE))
            return;
    }
}

wxString translated(const char* text)
{
    return wxTranslations::Get() != nullptr ? wxGetTranslation(text) : wxString(text);
}

// --- screen readers ---------------------------------------------------------------------------

// there takes the place of the one GTK would take from the label.
void setAccessibleName(wxWindow* control, const wxString& name)
{
    atk_object_set_name(gtk_widget_get_accessible(control->GetHandle()), name.utf8_str());
}

// GTK describes a control by its tooltip until it is given a description of its own.
void setAccessibleDescription(wxWindow* control, const wxString& description)
{
    atk_object_set_description(gtk_widget_get_accessible(control->GetHandle()),
                               description.utf8_str());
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

// --- the focus --------------------------------------------------------------------------------

// GTK gives a new window's first focus to its first control that takes the focus, which the
// display, created first, is.
void focusFirst(wxTopLevelWindow*, wxWindow*) {}

// GTK draws a focused control's focus ring always.
void showFocusCues(wxWindow*) {}

// --- the window's size and DPI ----------------------------------------------------------------

// GTK scales the whole window itself, by the display's scale factor (GDK_SCALE): its sizes stay
// those of 96 DPI, whatever DPI the toolkit reports.
int layoutDpi(const wxSize&) { return 96; }

wxSize shownDpi(const wxWindow*, const wxSize& toolkits) { return toolkits; }

// The text scale the window's texts are drawn at, which sizes in pixels do not follow.
double textSizeScale(wxWindow* window) { return textScale(window); }

namespace {

// The limits of a window's content, and what the toolkit counted as its decorations when it
// last gave them; kept with the window's widget.
struct ContentLimits {
    wxSize smallest, largest, decorations;
};

const char kContentLimits[] = "calquo-content-limits";

ContentLimits* contentLimitsOf(wxTopLevelWindow* window)
{
    return static_cast<ContentLimits*>(g_object_get_data(G_OBJECT(window->GetHandle()),
                                                         kContentLimits));
}

// The toolkit takes a frame's limits as outer sizes and hands GTK the size it believes is left
// once the decorations are subtracted, as Windows counts them. GTK sizes are content sizes, and
// the decorations are known only once the window is on screen: a window manager's frame under
// X11, or on Wayland the title bar GTK draws itself inside an invisible shadow, which the toolkit
// counts too. Limits that are outer sizes would cut the window's content by as much as that; here
// they are the content's, the decorations the toolkit knows of added.
void giveContentLimits(wxTopLevelWindow* window)
{
    ContentLimits* limits = contentLimitsOf(window);
    limits->decorations = window->GetSize() - window->GetClientSize();
    window->SetSizeHints(limits->smallest + limits->decorations,
                         limits->largest + limits->decorations);
}

// The content's size the window takes within its limits: the largest the work area of its
// monitor holds, less the decorations the toolkit knows of.
wxSize fittingContentSize(wxTopLevelWindow* window)
{
    const ContentLimits* limits = contentLimitsOf(window);
    const wxSize room = wxDisplay(window).GetClientArea().GetSize() - limits->decorations;
    return sizeWithin(room, limits->smallest, limits->largest);
}

}  // namespace

// The window is given its content's size, not its frame's, which also keeps the toolkit from
// shrinking the content to make room for decorations it learns of once the window is shown. The
// toolkit pins the content widget (its m_wxwindow, the one place it is used) to that size until
// it is next idle, by when the window has been drawn, and lifting the pin then draws all of it
// again; the limits hold the size here, so the pin is lifted at once. The limits are given again
// whenever the toolkit learns other decorations, the content keeping its size: at once, before
// GTK fits the window to the old ones, and again once the event is handled, since GTK may be
// laying the window out then, and limits set during that pass do not always reach an X11 window
// manager.
void openAtSize(wxTopLevelWindow* window, const wxSize& smallest, const wxSize& largest)
{
    g_object_set_data_full(G_OBJECT(window->GetHandle()), kContentLimits,
                           new ContentLimits{smallest, largest, {}},
                           [](gpointer limits) { delete static_cast<ContentLimits*>(limits); });
    giveContentLimits(window);
    window->SetClientSize(fittingContentSize(window));
    gtk_widget_set_size_request(window->m_wxwindow, -1, -1);
    window->Bind(wxEVT_SIZE, [window](wxSizeEvent& event) {
        event.Skip();  // the window is still laid out
        if (window->GetSize() - window->GetClientSize() != contentLimitsOf(window)->decorations) {
            giveContentLimits(window);
            window->CallAfter([window] { giveContentLimits(window); });
        }
    });
}

void limitSize(wxTopLevelWindow* window, const wxSize& smallest, const wxSize& largest)
{
    ContentLimits* limits = contentLimitsOf(window);
    limits->smallest = smallest;
    limits->largest = largest;
    giveContentLimits(window);
}

void resizeWithin(wxTopLevelWindow* window, const wxSize& smallest, const wxSize& largest)
{
    limitSize(window, smallest, largest);
    window->SetClientSize(fittingContentSize(window));
}

// GTK follows a change of the display's scale itself.
void followDpiChanges(wxTopLevelWindow*) {}

// --- the window's face ------------------------------------------------------------------------

// A GTK window has its theme's background, which is a dialog's.
void giveDialogFace(wxTopLevelWindow*) {}

// Pango draws a character its font lacks in another font of the system that has it.
void giveLabelGlyphs(wxWindow*) {}

// A button's label has the desktop's font, which GTK gives it anew itself.
void renewLabelFont(wxWindow*) {}
