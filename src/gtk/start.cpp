// What the program does on GTK as it starts, before and beside the toolkit, and the icons it
// carries. Built into the program alone, not into the tests' windows.
#include "platform.h"

#include <wx/app.h>
#include <wx/module.h>
#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "icon_pixels.h"  // decoded at build time from res/icon-<N>.png

namespace {

// A desktop finds the entry of a running window, and with it the icon its task switcher and dock
// show, by the window's application id on Wayland and by its WM_CLASS under X11: both must be the
// entry's name, CALQUO_APP_ID. GTK sends the program name as the application id and as WM_CLASS's
// instance part; when it opens the display it takes the name from argv[0] ("calquo") unless the
// program has named itself before. The toolkit opens the display first thing as it starts, so the
// program is named as it is loaded, before main.
const struct ProgramName {
    ProgramName() { g_set_prgname(CALQUO_APP_ID); }
} programName;

}  // namespace

// WM_CLASS's class part is GTK's program class, which the toolkit sets to the application's
// display name each time it creates a top-level window; that name would otherwise be the
// executable's with a capital, "Calquo". It is given as the toolkit starts its modules, once the
// application object exists and before it opens a window. The toolkit shows the display name
// elsewhere only in the titles of its about box and of the dialogs that report logged errors.
class ProgramClassModule : public wxModule {
public:
    bool OnInit() override
    {
        wxTheApp->SetAppDisplayName(CALQUO_APP_ID);
        return true;
    }
    void OnExit() override {}

private:
    wxDECLARE_DYNAMIC_CLASS(ProgramClassModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(ProgramClassModule, wxModule);

namespace {

// The icon of one size, as an image of RGBA bytes for GDK; nullptr where there is none.
GdkPixbuf* iconImage(uint32_t size)
{
    for (size_t at = 0; at + 2 <= std::size(kWindowIcon);
         at += 2 + size_t(kWindowIcon[at]) * kWindowIcon[at + 1]) {
        if (kWindowIcon[at] != size || kWindowIcon[at + 1] != size)
            continue;
        const uint32_t* pixels = kWindowIcon + at + 2;
        GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, int(size), int(size));
        guchar* rows = gdk_pixbuf_get_pixels(image);
        const int stride = gdk_pixbuf_get_rowstride(image);
        for (uint32_t y = 0; y < size; ++y) {
            for (uint32_t x = 0; x < size; ++x) {
                const uint32_t argb = pixels[y * size + x];
                guchar* rgba = rows + y * stride + 4 * x;
                rgba[0] = guchar(argb >> 16);
                rgba[1] = guchar(argb >> 8);
                rgba[2] = guchar(argb);
                rgba[3] = guchar(argb >> 24);
            }
        }
        return image;
    }
    return nullptr;
}

// The window's icons go to the window system as the property that lists them, every size, for
// the title bar, the task switcher and the dock to pick the sharp one from, written once as the
// window gets its X11 window. The toolkit's own way there would make a bitmap of each size, and
// GTK an image of each again and a pixmap of the largest for the window's hints: more than twice
// what all the rest of the program's own start-up costs.
void giveIconProperty(GtkWidget* widget, gpointer)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window))
        return;
    // Window managers older than the property show the one icon of the window's hints, a pixmap
    // GDK draws from the images it is given along with the property: it is given the 48-pixel
    // image alone, the size they show, and the property is written anew after it.
    if (GdkPixbuf* hinted = iconImage(48)) {
        GList images = {hinted, nullptr, nullptr};
        gdk_window_set_icon_list(window, &images);
        g_object_unref(hinted);
    }
    // The property's items are 32 bits each, but Xlib takes them as longs.
    const std::vector<unsigned long> items(std::begin(kWindowIcon), std::end(kWindowIcon));
    gdk_property_change(window, gdk_atom_intern_static_string("_NET_WM_ICON"),
                        gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(items.data()),
                        static_cast<gint>(items.size()));
}

}  // namespace

// Every size is built into the program in the property's own form, so nothing is decoded or
// converted at run time. On Wayland a desktop takes the icon from the program's desktop entry,
// found by the application id, and GTK hands a window's icons to no one.
void giveIcon(wxTopLevelWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (gtk_widget_get_realized(widget))
        giveIconProperty(widget, nullptr);
    else
        g_signal_connect_after(widget, "realize", G_CALLBACK(giveIconProperty), nullptr);
}
