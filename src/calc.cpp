#include "calc.h"

#include "gui.h"

#include <wx/icon.h>
#include <wx/iconbndl.h>
#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>

#include "gui_native.h"
#else
#include <wx/bitmap.h>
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
#elif defined(__WXMSW__)
// Windows draws a program that has not declared itself aware of the screen's DPI as if at 96 DPI,
// stretching the picture. The declaration is made before the toolkit starts, as it must come
// before the process's first window: the toolkit makes windows of its own as it starts.
wxIMPLEMENT_APP_NO_MAIN(App);

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, wxCmdLineArgType commandLine,
                              int show)
{
    wxDISABLE_DEBUG_SUPPORT();
    declareDpiAwareness();
    return wxEntry(instance, previous, commandLine, show);
}
#else
wxIMPLEMENT_APP(App);
#endif

App::~App() = default;

namespace {

// Gives the window the calculator icon, every size of it: the toolkit gives the window the one
// its title bar and its taskbar button ask for at the window's DPI, or the nearest larger (again
// after a change of DPI), where a single icon would be stretched. Windows takes them from the
// executable's icon group; elsewhere every drawn size is built into the program as decoded
// pixels, so nothing is read or decoded at run time (decoding the six PNGs cost more than 2% of
// the whole start-up).
void giveIcon(CalcFrame* frame)
{
    wxIconBundle icons;
#ifdef __WXMSW__
    // The sizes of the images of the group (res/calc.rc), each loaded by the system from it.
    for (const int size : {16, 32, 48, 64, 128, 256})
        icons.AddIcon(wxIcon("icon1", wxBITMAP_TYPE_ICO_RESOURCE, size, size));
#else
    for (const EmbeddedIcon& pixels : kIcons) {
        // The image borrows the built-in pixels; the bitmap made from it has its own copy.
        const wxImage image(pixels.width, pixels.height, const_cast<unsigned char*>(pixels.rgb),
                            const_cast<unsigned char*>(pixels.alpha), true);
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        icons.AddIcon(icon);
    }
#endif
    frame->SetIcons(icons);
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
