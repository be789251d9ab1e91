#!/usr/bin/env bash
# Calquo.exe under Wine with no window manager, as on Windows, where no window manager takes the
# window's own keys before it: Alt+Space opens the window menu and Alt+F4 closes the window (the
# program ends with status 0), with the display focused and with a button focused, while a digit
# typed with Alt held still types the digit. The keys are pressed through the X server; the
# display and the focus are read from outside by programs of their own under the emulator.
# Usage: wine_system_keys_test.sh Calquo.exe press_keys display_text.exe keyboard_state.exe
#                                 [wine]
set -euo pipefail
# shellcheck source=tests/program.sh
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
exe=$1
press_keys=$2
display_text=$3
keyboard_state=$4
wine=${5:-wine}
trap calquo_stop EXIT

display() { calquo_ask 30 "$wine" "$display_text" 2>/dev/null | tr -d '\r'; }
keyboard() { calquo_ask 30 "$wine" "$keyboard_state" 2>/dev/null | tr -d '\r'; }
shown_is() { [ "$(display)" = "$1" ]; }
keyboard_is() { [ "$(keyboard)" = "$1" ]; }

# Starts the program and waits until its display has the focus.
start() {
    calquo_start "$wine" "$exe"
    if ! calquo_wait_window Calquo || ! calquo_wait shown_is 0 ||
        ! calquo_wait keyboard_is Edit; then
        fail "the program did not start with its display focused ($(keyboard || true))"
    fi
}

# Presses Alt+F4 and waits for the program to end: calquo_wait gives 1 once it has.
closes() {
    "$press_keys" alt+F4
    local ended=0
    calquo_wait -t 20 false 2>/dev/null || ended=$?
    [ "$ended" = 1 ] || fail "$1: Alt+F4 left the window open"
    [ "$CALQUO_STATUS" = 0 ] || fail "$1: Alt+F4 ended the program with status $CALQUO_STATUS"
    echo "ok: $1: Alt+F4 closed the window, status 0"
}

# Alt+Space opens the window menu, with the control focused that was before; Escape closes the
# menu and a second Escape leaves the window's menu mode, as on Windows.
opens_menu() {
    "$press_keys" alt+space
    calquo_wait -t 10 keyboard_is "$1 menu" ||
        fail "$1 focused: Alt+Space opened no window menu ($(keyboard || true))"
    "$press_keys" Escape Escape
    calquo_wait -t 10 keyboard_is "$1" ||
        fail "$1 focused: Escape left the window menu open ($(keyboard || true))"
    echo "ok: $1 focused: Alt+Space opened the window menu"
}

start
"$press_keys" alt+7
calquo_wait -t 10 shown_is 7 || fail "Alt+7 did not type 7: the display shows [$(display)]"
opens_menu Edit
shown_is 7 || fail "the window menu changed the display to [$(display)]"
"$press_keys" Tab
calquo_wait -t 10 keyboard_is Button || fail "Tab did not move the focus to a button"
"$press_keys" alt+8
calquo_wait -t 10 shown_is 78 || fail "Alt+8 on a button did not type 8: [$(display)]"
opens_menu Button
closes "a button focused"

start
closes "the display focused"
echo "PASS: under Wine the window's own keys reach it, and a digit with Alt still types"
