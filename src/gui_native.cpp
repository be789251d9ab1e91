#include "gui_native.h"

#include <wx/textctrl.h>
#include <wx/window.h>

#if defined(__WXGTK__)

#include <gtk/gtk.h>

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

#elif defined(__WXMSW__)

#include <wx/msw/wrapwin.h>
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

#else
#error "no native layer for this toolkit port"
#endif
