// Finds a window by its title through the X server, for the programs that drive the calculator
// from outside (tests/close_window.cpp, bench/xbench.cpp).
#pragma once

#include <X11/Xlib.h>

#include <cstring>

// The first window named TITLE in the tree under WINDOW, WINDOW itself included; 0 if none is.
inline Window findByTitle(Display* display, Window window, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return window;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = findByTitle(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}
