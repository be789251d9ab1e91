#include "calc.h"

#include "gui.h"

#include <wx/icon.h>
#ifndef __WXMSW__
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "icon_data.h"  // generated at build time from res/icon-<N>.png
#endif

wxIMPLEMENT_APP(App);

App::~App() = default;

namespace {

// Gives the window the calculator icon. Windows takes it from the executable's icon group;
// elsewhere every drawn size is built into the program, so nothing is read at run time.
void giveIcon(CalcFrame* frame)
{
#ifdef __WXMSW__
    frame->SetIcon(wxIcon("icon1", wxBITMAP_TYPE_ICO_RESOURCE, -1, -1));
#else
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxIconBundle icons;
    for (const EmbeddedPng& png : kIconPngs) {
        wxMemoryInputStream stream(png.data, png.size);
        icons.AddIcon(stream, wxBITMAP_TYPE_PNG);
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
