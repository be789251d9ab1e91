#!/usr/bin/env python3
"""The real program typed on under one keyboard layout on Wayland, through mutter's remote desktop
interface, which presses keys by their hardware codes as a keyboard does.

    wayland_layouts_test.py PROGRAM LAYOUT KEY...

KEY are the X key codes of the ten keys that carry the digits 1 to 9 and 0 on LAYOUT (a line of
keyboard_layouts.txt), altgr+N for one pressed with AltGr, and the line's words of what a build
types otherwise (wayland:ROUND=TYPED). They are pressed plain, then with Shift, then keypad 1,
the keypad's decimal key and keypad 5 with Num Lock on, and the display is read back over the
accessibility bus after each round. Runs on mutter started with that layout, in its D-Bus session
(desktop.sh).
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

sys.dont_write_bytecode = True  # no compiled copy of the module below in the source tree
from accessibility_test import end, find_window, walk

# Linux input event codes: an X key code less 8.
KEY_LEFTSHIFT = 42
KEY_RIGHTALT = 100  # AltGr
KEY_NUMLOCK = 69
KEY_KP1, KEY_KPDOT, KEY_KP5 = 79, 83, 76

REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(path, interface, method, args=None, reply=None):
    """Calls a method of mutter's remote desktop service and waits up to ten seconds for its
    reply."""
    try:
        return bus.call_sync(REMOTE_DESKTOP, path, interface, method, args,
                             GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE,
                             10000, None)
    except GLib.Error as error:
        sys.exit("FAIL: mutter's %s.%s: %s" % (interface, method, error.message))


def wait_for(condition):
    """Whether CONDITION holds, at once or within five seconds."""
    deadline = time.monotonic() + 5
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def read_display(display, want):
    """The display's text, once it reads WANT or after five seconds."""
    wait_for(lambda: display.queryText().getText(0, -1) == want)
    return display.queryText().getText(0, -1)


def main():
    program, layout = sys.argv[1:3]
    typed_in = {"plain": "1234567890", "shift": "1234567890", "keypad": "1.5"}
    digit_keys = []  # each a tuple of the modifier keys to hold and the key
    for word in sys.argv[3:]:
        if ":" in word:
            build, _, rest = word.partition(":")
            round_name, _, typed = rest.partition("=")
            if round_name not in typed_in:
                sys.exit("FAIL: %s: no round %s" % (layout, round_name))
            if build == "wayland":
                typed_in[round_name] = "" if typed == "-" else typed
        elif word.startswith("altgr+"):
            digit_keys.append((KEY_RIGHTALT, int(word[len("altgr+"):]) - 8))
        else:
            digit_keys.append((int(word) - 8,))
    session = call("/org/gnome/Mutter/RemoteDesktop", REMOTE_DESKTOP, "CreateSession",
                   reply="(o)")[0]
    call(session, REMOTE_DESKTOP + ".Session", "Start")

    def press(*codes):
        """Presses the keys together, in order, and lets them go in reverse order."""
        for down, order in ((True, codes), (False, reversed(codes))):
            for code in order:
                call(session, REMOTE_DESKTOP + ".Session", "NotifyKeyboardKeycode",
                     GLib.Variant("(ub)", (code, down)))

    process = subprocess.Popen([program])
    failures = 0
    try:
        window = find_window()
        display = next(a for a in walk(window) if a.getRole() == pyatspi.ROLE_TEXT)
        if read_display(display, "0") != "0":
            sys.exit("FAIL: %s: the program did not start with 0" % layout)
        # mutter's seat has no keyboard until the first key of the session: a Shift alone brings
        # it, and the window the keyboard, which focuses the display.
        press(KEY_LEFTSHIFT)
        if not wait_for(lambda: display.getState().contains(pyatspi.STATE_FOCUSED)):
            sys.exit("FAIL: %s: the window did not get the keyboard" % layout)
        # The entry grows by each round: typing is never cleared in between.
        typed = ""
        for name, presses in (
                ("plain", digit_keys),
                ("shift", [(KEY_LEFTSHIFT,) + keys for keys in digit_keys]),
                ("keypad", [(KEY_NUMLOCK,), (KEY_KP1,), (KEY_KPDOT,), (KEY_KP5,)])):
            for keys in presses:
                press(*keys)
            typed += typed_in[name]
            want = typed or "0"  # a display with nothing typed shows 0
            shown = read_display(display, want)
            if shown == want:
                print("ok: %s, %s keys: %s" % (layout, name, shown))
            else:
                print("FAIL: %s, %s keys: the display shows [%s], not [%s]"
                      % (layout, name, shown, want), file=sys.stderr)
                failures += 1
    finally:
        end(process)
        call(session, REMOTE_DESKTOP + ".Session", "Stop")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
