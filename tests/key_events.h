// Key presses sent straight to the window's event handlers, as the toolkit delivers a press there,
// for the tests and the fuzzer that drive the keyboard handling without the display server.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

// Sends one key-down to a window: its key value (GDK's key value on GTK, the virtual key on
// Windows), its character and, on GTK, its hardware key code (unused on Windows). Returns
// whether the window's handlers took it, and so kept it from the control's own handling.
inline bool sendKeyDown(wxWindow* target, wxUint32 rawCode, wxChar unicode, wxUint32 hardwareCode = 0)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_rawCode = rawCode;
    event.m_uniChar = unicode;
    event.m_rawFlags = hardwareCode;
    event.SetEventObject(target);
    return target->GetEventHandler()->ProcessEvent(event);
}
