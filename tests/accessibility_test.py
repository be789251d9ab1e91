#!/usr/bin/env python3
"""What a screen reader learns from the real calculator over the accessibility bus.

    accessibility_test.py PROGRAM LANGUAGE

Starts PROGRAM, finds its window "Calquo" on the bus and checks that the display and every button
have names a speech synthesiser can say, those of LANGUAGE (a key of NAMES: the language the
desktop's environment should get them in), then presses keys (through the X server, to the focused
window) and clicks buttons (through their accessible actions, as a screen reader does) and checks
that each change of the display is announced once, as a notification carrying the display text.
Needs the accessibility bus of a D-Bus session (accessibility_test.sh starts both) and a desktop
that gives the window the keyboard focus.
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# A result too long for the display: a screen reader reads it as the display's text, and its
# description gives the magnitude alone, not the digits again.
LONG_RESULT = "1361129467683753853853498429727072845824.0000"
LONG_DESCRIPTION = "\u2248 1.3611e+39"
# Each step, and the display texts announced after it, in order.
STEPS = [
    (("key", "2"), ["2"]),
    (("click", "Plus"), ["2.0000"]),  # a click names the button in English, the sources' own
    (("key", "3"), ["3"]),
    (("key", "Return"), ["5.0000"]),
    (("click", "Divided by"), []),  # 5.0000 stays 5.0000: nothing changes, nothing is said
    (("key", "0"), ["0"]),
    (("key", "Return"), ["0.0000"]),  # division by zero shows 0
    (("key", "7"), ["7"]),
    (("key", "BackSpace"), ["0"]),
    (("key", "4"), ["4"]),
    (("click", "Clear all"), ["0"]),
    (("key", "2"), ["2"]),
    (("click", "Power"), ["2.0000"]),
    (("key", "1"), ["1"]),
    (("key", "3"), ["13"]),
    (("key", "0"), ["130"]),
    (("key", "Return"), [LONG_RESULT]),
]
# In each language, the display's name and the buttons' names in the order Tab reaches them:
# words where the label is a symbol, spelt with their diacritics (a Czech voice reads "Deleno" as
# written, not as "Děleno").
def read_names():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "spoken_names.txt")
    with open(path, encoding="utf-8") as table:
        rows = [line.rstrip("\n").split("\t") for line in table if not line.startswith("#")]
    return {language: (column[0], list(column[1:]))
            for language, *column in zip(*rows)}


NAMES = read_names()
# A name is a digit or words: what a speech synthesiser says as it is written. A name garbled
# on its way (UTF-8 read as another encoding) has letters outside the alphabets.
UPPER = "A-ZÁČĎÉĚÍŇÓŘŠŤÚŮÝŽÄÖÜ"
LOWER = "a-záčďéěíňóřšťúůýžäöüß"
SPEAKABLE = re.compile(r"^([0-9]|[%s][%s]*( [%s]+)*)$" % (UPPER, LOWER, LOWER))

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def end(process, grace=5):
    """Ends a program the test started: SIGTERM, then SIGKILL if it still runs GRACE seconds
    later, said on stderr."""
    process.terminate()
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        print("%s still ran %d s after SIGTERM: sending it SIGKILL" % (process.args[0], grace),
              file=sys.stderr)
        process.kill()
        process.wait(timeout=grace)


def walk(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_window(timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is None:
                continue
            for i in range(app.childCount):
                window = app.getChildAtIndex(i)
                if window is not None and window.name == "Calquo":
                    return window
        time.sleep(0.2)
    sys.exit("FAIL: no window named Calquo on the accessibility bus")


def check_names(window, display_name, expected):
    controls = list(walk(window))
    texts = [a for a in controls if a.getRole() == pyatspi.ROLE_TEXT]
    buttons = [a for a in controls if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    print("display %r" % [t.name for t in texts])
    if len(texts) != 1 or texts[0].name != display_name:
        fail("the display's name: %s" % [t.name for t in texts])
        sys.exit(1)
    if len(buttons) != 23:
        fail("%d push buttons, not 23" % len(buttons))
    names = [b.name for b in buttons]
    for button in buttons:
        print("button %-20r description %r" % (button.name, button.description))
        if not SPEAKABLE.match(button.name or ""):
            fail("button name %r is not a digit or words" % button.name)
        if not button.description:
            fail("button %r has no description" % button.name)
    if len(set(names)) != len(names):
        fail("two buttons share a name: %s" % names)
    if names != expected:
        fail("the buttons' names in Tab order are %s, not %s" % (names, expected))
    # Each button by its English name, the steps' own, through its place in the Tab order.
    return texts[0], {english: b for english, b in zip(NAMES["en"][1], buttons)}


def check_long_result(display, display_name):
    """The display's text, name and description once it shows LONG_RESULT."""
    text = display.queryText()
    shown = text.getText(0, text.characterCount)
    description = display.description or ""
    print("display %r: %r, description %r" % (display.name, shown, description))
    if shown != LONG_RESULT or display.name != display_name:
        fail("the display reads %r, named %r" % (shown, display.name))
    if description != LONG_DESCRIPTION:
        fail("the display's description is %r, not %r" % (description, LONG_DESCRIPTION))


def main():
    program, language = sys.argv[1:3]
    display_name, names = NAMES[language]
    process = subprocess.Popen([program])
    try:
        window = find_window()
        display, buttons = check_names(window, display_name, names)
        heard = []

        def on_showing(event):
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                heard.append(event.source.name)

        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
        steps = iter(STEPS)
        expected = []
        state = {"since": time.monotonic(), "done": False}

        def next_step():
            # Waits for what the previous step should bring (and a little more, so that an
            # announcement made twice arrives too), then takes the next step.
            waited = time.monotonic() - state["since"]
            if (len(heard) < len(expected) and waited < 5) or waited < 0.5:
                return True
            step = next(steps, None)
            if step is None:
                pyatspi.Registry.stop()
                return False
            (kind, what), texts = step
            print("step: %s %s" % (kind, what))
            if kind == "key":
                subprocess.run(["xdotool", "key", what], check=True, timeout=20)
            elif what not in buttons:
                fail("no button named %r" % what)
            else:
                buttons[what].queryAction().doAction(0)
            expected.extend(texts)
            state["since"] = time.monotonic()
            return True

        GLib.timeout_add(100, next_step)
        pyatspi.Registry.start()
        print("announced: %s" % heard)
        if heard != expected:
            fail("announced %s, expected %s" % (heard, expected))
        check_long_result(display, display_name)
    finally:
        end(process)
    if failures:
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
