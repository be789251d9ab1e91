// Presses keys through the X server (XTest) as a keyboard does, by their hardware key codes, so
// that the active keyboard layout decides what each one types. Each argument is one key:
//   N            the key with X key code N, pressed and released
//   shift+N      the same with Shift held
//   altgr+N      the same with AltGr (the layout's level-three shift) held; shift+altgr+N with
//                both
//   numlock-on   Num Lock turned on, if it is off
//   numlock-off  Num Lock turned off, if it is on
// The keys go to whichever window has the keyboard focus. Exits once the server has them all.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Presses the key with the modifier keys given held, and lets them all go again.
void tap(Display* display, unsigned keycode, bool shift = false, bool altGr = false)
{
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode altGrKey = XKeysymToKeycode(display, XK_ISO_Level3_Shift);
    if (shift)
        XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
    if (altGr)
        XTestFakeKeyEvent(display, altGrKey, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    if (altGr)
        XTestFakeKeyEvent(display, altGrKey, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
}

// Takes the prefix off the key if it starts with it.
bool takePrefix(const char*& key, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (std::strncmp(key, prefix, length) != 0)
        return false;
    key += length;
    return true;
}

bool numLockOn(Display* display)
{
    XkbStateRec state;
    XkbGetState(display, XkbUseCoreKbd, &state);
    return (state.locked_mods & XkbKeysymToModifiers(display, XK_Num_Lock)) != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s KEY...  (KEY: N, shift+N, altgr+N, shift+altgr+N, numlock-on or "
                     "numlock-off)\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const char* key = argv[i];
        if (std::strcmp(key, "numlock-on") == 0 || std::strcmp(key, "numlock-off") == 0) {
            if (numLockOn(display) != (std::strcmp(key, "numlock-on") == 0))
                tap(display, XKeysymToKeycode(display, XK_Num_Lock));
            continue;
        }
        const char* code = key;
        const bool shift = takePrefix(code, "shift+");
        const bool altGr = takePrefix(code, "altgr+");
        char* end = nullptr;
        const long keycode = std::strtol(code, &end, 10);
        if (*end != '\0' || keycode < 8 || keycode > 255 ||
            (altGr && XKeysymToKeycode(display, XK_ISO_Level3_Shift) == 0)) {
            std::fprintf(stderr, "not a key: %s\n", key);
            return 2;
        }
        tap(display, static_cast<unsigned>(keycode), shift, altGr);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
