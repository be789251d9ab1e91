// What the program does on GTK as it starts, before and beside the toolkit, and the icons it
// carries. Built into the program alone, not into the tests' windows.
#include "platform.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/module.h>
#include <wx/toplevel.h>

#include <glib.h>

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

// Every drawn size is built into the program as decoded pixels, so nothing is read or decoded at
// run time (decoding the six PNGs cost more than 2% of the whole start-up).
void giveIcon(wxTopLevelWindow* window)
{
    wxIconBundle icons;
    for (const EmbeddedIcon& pixels : kIcons) {
        // The image borrows the built-in pixels; the bitmap made from it has its own copy.
        const wxImage image(pixels.width, pixels.height, const_cast<unsigned char*>(pixels.rgb),
                            const_cast<unsigned char*>(pixels.alpha), true);
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        icons.AddIcon(icon);
    }
    window->SetIcons(icons);
}
