#!/usr/bin/env bash
# The real program typed on under each keyboard layout of keyboard_layouts.txt on Wayland, as the
# X11 and Wine tests of the same table do: for each layout a headless mutter is started with it
# (mutter is given its layout when it starts), and wayland_layouts_test.py presses the keys.
# Usage: wayland_layouts_test.sh PROGRAM keyboard_layouts.txt
set -euo pipefail
here=$(dirname "$0")
program=$1
layouts=$2
# The program must look for the accessibility bus: a developer's environment may tell it not to.
unset NO_AT_BRIDGE
failed=()
while read -r layout keys; do
    case "$layout" in "" | "#"*) continue ;; esac
    # shellcheck disable=SC2086  # the key codes are words
    CALQUO_KEYBOARD_LAYOUT=$layout bash "$here/desktop.sh" mutter \
        /usr/bin/python3 "$here/wayland_layouts_test.py" "$program" "$layout" $keys ||
        failed+=("$layout")
done <"$layouts"

[ ${#failed[@]} = 0 ] || { echo "FAIL: typed wrong under ${failed[*]}" >&2; exit 1; }
echo "PASS: every layout types its digits on Wayland, plain and with Shift, and the keypad's point"
