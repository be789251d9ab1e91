// Asks the top-level window with the given title to close, as a window manager's close
// button does (WM_DELETE_WINDOW), and prints nothing. Exits 1 if no such window exists.
#include "x11_window.h"

#include <X11/Xlib.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TITLE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const Window window = findByTitle(display, DefaultRootWindow(display), argv[1]);
    if (!window) {
        XCloseDisplay(display);
        return 1;
    }
    askToClose(display, window);
    XCloseDisplay(display);
    return 0;
}
