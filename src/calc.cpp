#include "calc.h"

#include "gui.h"
#include "platform.h"

wxIMPLEMENT_APP(App);

App::~App() = default;

// The base OnInit is not called: the command line is accepted and ignored.
bool App::OnInit()
{
    useUserLanguage();
    const wxString title("Calquo");
    CalcFrame* frame = new CalcFrame(title);
    giveIcon(frame);
    frame->Show(true);
    return true;
}
