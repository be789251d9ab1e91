// Presses keys through the X server (XTest) as a keyboard does, by their hardware key codes, so
// that the active keyboard layout decides what each one types. Each argument is one key:
//   N            the key with X key code N (two or more digits), pressed and released
//   D            a single digit: the main keyboard's key that types it
//   NAME         the key that types the X key symbol NAME (c, Insert, KP_Add, Return, ...)
//   shift+KEY    any of these with Shift held; ctrl+ and alt+ hold Ctrl and Alt, altgr+ the
//                layout's level-three shift (AltGr), and they combine (shift+altgr+N)
//   numlock-on   Num Lock turned on, if it is off
//   numlock-off  Num Lock turned off, if it is on
//   group-N      the layout group N (1 to 4) of a keymap of several layouts locked, as a layout
//                switch does: setxkbmap us,hu then group-2 types on the Hungarian layout
// The keys go to whichever window has the keyboard focus. Exits once the server has them all.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Presses and releases the key with the modifier keys given held down around it.
void tap(Display* display, unsigned keycode, const std::vector<KeySym>& modifiers = {})
{
    for (const KeySym modifier : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *modifier), False, CurrentTime);
}

// The X key code of a key as the arguments name it, or 0 for none.
unsigned keycodeOf(Display* display, const char* key)
{
    char* end = nullptr;
    const long number = std::strtol(key, &end, 10);
    if (*key != '\0' && *end == '\0' && key[1] != '\0')
        return number >= 8 && number <= 255 ? static_cast<unsigned>(number) : 0;
    const KeySym symbol = XStringToKeysym(key);
    return symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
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
        std::fprintf(stderr, "usage: %s KEY...  (KEY: N, D, NAME, shift+KEY, ctrl+KEY, alt+KEY, altgr+KEY, "
                             "numlock-on, numlock-off or group-N)\n", argv[0]);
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
        if (std::strncmp(key, "group-", 6) == 0) {
            const long group = std::strtol(key + 6, nullptr, 10);
            if (group < 1 || group > 4) {
                std::fprintf(stderr, "not a group: %s\n", key);
                return 2;
            }
            XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group - 1));
            continue;
        }
        std::vector<KeySym> modifiers;
        for (bool more = true; more;) {
            more = false;
            for (const auto& m : {std::make_pair("shift+", XK_Shift_L),
                                  std::make_pair("ctrl+", XK_Control_L),
                                  std::make_pair("alt+", XK_Alt_L),
                                  std::make_pair("altgr+", XK_ISO_Level3_Shift)}) {
                if (std::strncmp(key, m.first, std::strlen(m.first)) == 0) {
                    modifiers.push_back(m.second);
                    key += std::strlen(m.first);
                    more = true;
                }
            }
        }
        const unsigned keycode = keycodeOf(display, key);
        const bool modifierMissing =
            std::find_if(modifiers.begin(), modifiers.end(), [&](KeySym modifier) {
                return XKeysymToKeycode(display, modifier) == 0;
            }) != modifiers.end();
        if (keycode == 0 || modifierMissing) {
            std::fprintf(stderr, "not a key: %s\n", argv[i]);
            return 2;
        }
        tap(display, keycode, modifiers);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
