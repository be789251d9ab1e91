// What the program does on Windows as it starts, before the toolkit, and the icons it carries.
// Built into the program alone, not into the tests' programs.
#include "platform.h"

#include "system.h"

#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/toplevel.h>

#include <wx/msw/wrapwin.h>

#include <shellscalingapi.h>

namespace {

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

// The declaration must come before the process's first window, and the
// toolkit makes windows of its own as it starts: it is made as the program is loaded, before
// WinMain hands over to the toolkit.
const struct DpiAwareness {
    DpiAwareness() { declareDpiAwareness(); }
} dpiAwareness;

}  // namespace

// The system loads each size from the executable's icon group (res/calc.rc), and the toolkit
// gives the title bar and the taskbar the one they ask for at the window's DPI, again after a
// change of DPI.
void giveIcon(wxTopLevelWindow* window)
{
    wxIconBundle icons;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icons.AddIcon(wxIcon("icon1", wxBITMAP_TYPE_ICO_RESOURCE, size, size));
    window->SetIcons(icons);
}
