// Calls of Windows that newer versions add, looked up by name where the program makes them: it
// imports nothing newer than Windows Vista has, so that it starts there, and calls what a newer
// system adds only where it finds it.
#pragma once

#include <wx/msw/wrapwin.h>

template <typename Function>
Function lookUp(HMODULE module, const char* name)
{
    if (module == nullptr)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

inline HMODULE user32() { return GetModuleHandleW(L"user32.dll"); }
