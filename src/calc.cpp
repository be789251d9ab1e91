#include "calc.h"

#include "gui.h"

#include <wx/icon.h>
#ifndef __WXMSW__
#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include "icon_pixels.h"  // decoded at build time from res/icon-<N>.png
#endif

wxIMPLEMENT_APP(App);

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
    const wxString title("Calquo");
    CalcFrame* frame = new CalcFrame(title);
    giveIcon(frame);
    frame->Show(true);
    return true;
}
