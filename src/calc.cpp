#include "calc.h"

#include "gui.h"

#include <wx/icon.h>
#ifndef __WXMSW__
#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include "icon_pixels.h"  // decoded at build time from res/icon-<N>.png
#endif
#ifdef __WXGTK__
#include <glib.h>
#endif

#ifdef __WXGTK__
// A desktop finds the entry of a running window, and with it the icon its task switcher and
// dock show, by the window's application id on Wayland and by its WM_CLASS under X11: both
// must be the entry's name, CALQUO_APP_ID. GTK sends the program name as the application id
// and as WM_CLASS's instance part; when it opens the display it takes the name from argv[0]
// ("calquo") unless the program has named itself before. wxEntry opens the display first
// thing (wxApp::Initialize calls gtk_init_check), so the name is given here, ahead of it.
// WM_CLASS's class part is set in OnInit.
wxIMPLEMENT_APP_NO_MAIN(App);

int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    g_set_prgname(CALQUO_APP_ID);
    return wxEntry(argc, argv);
}
#else
wxIMPLEMENT_APP(App);
#endif

App::~App() = default;

namespace {

// Gives the window the calculator icon. Windows takes it from the executable's icon group;
// elsewhere every drawn size is built into the program as decoded pixels, so nothing is read
// or decoded at run time (decoding the six PNGs cost more than 2% of the whole start-up).
void giveIcon(CalcFrame* frame)
{
#ifdef __WXMSW__
    frame->SetIcon(wxIcon("icon1", wxBITMAP_TYPE_ICO_RESOURCE, -1, -1));
#else
    wxIconBundle icons;
    for (const EmbeddedIcon& pixels : kIcons) {
        // The image borrows the built-in pixels; the bitmap made from it has its own copy.
        const wxImage image(pixels.width, pixels.height, const_cast<unsigned char*>(pixels.rgb),
                            const_cast<unsigned char*>(pixels.alpha), true);
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        icons.AddIcon(icon);
    }
    frame->SetIcons(icons);
#endif
}

}  // namespace

// The base OnInit is not called: the command line is accepted and ignored.
bool App::OnInit()
{
#ifdef __WXGTK__
    // WM_CLASS's class part is GTK's program class, which the toolkit sets to the application's
    // display name each time it creates a top-level window; that name would otherwise be the
    // executable's with a capital, "Calquo". The toolkit shows it elsewhere only in the titles
    // of its about box and of the dialogs that report logged errors.
    SetAppDisplayName(CALQUO_APP_ID);
#endif
    const wxString title("Calquo");
    CalcFrame* frame = new CalcFrame(title);
    giveIcon(frame);
    frame->Show(true);
    return true;
}
