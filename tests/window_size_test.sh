#!/usr/bin/env bash
# Starts the real program on the desktop it is given (tests/desktop.sh starts one) and reads the
# size of its content area from outside, at start and at the smallest and largest size the
# window allows. The content must be 255x355 at start and stay within 250x350 to 255x355, which
# holds the layout (240x315: four columns of 60, the display row and six rows of buttons).
#
#   window_size_test.sh CALQUO CLOSE_WINDOW
#
# On Wayland the sizes come from the protocol the program speaks (WAYLAND_DEBUG): the window
# geometry and its minimum and maximum sizes, less the title bar GTK draws inside them, whose
# height is read off a plain GTK window of known content size on the same desktop. Under X11
# they come from the X server: the client window's size and its WM_NORMAL_HINTS.
set -euo pipefail
# shellcheck source=tests/program.sh
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
calquo=$1
CALQUO_CLOSE_WINDOW=$2

check() {  # check WHAT WIDTHxHEIGHT WANT
    echo "$1: content $2" >&2
    [ "$2" = "$3" ] || fail "$1: content $2, expected $3"
}

# The last WIDTH HEIGHT a protocol request was sent with: last_size LOG REQUEST
last_size() {
    grep -E -- "-> [a-z_]+@[0-9]+\.$2\(" "$1" | tail -n 1 |
        sed -E 's/.*\(([-0-9, ]*)\).*/\1/' | awk -F', *' '{ print $(NF - 1), $NF }'
}

work=$(mktemp -d)
trap 'calquo_stop; rm -rf "$work"' EXIT

if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    # Starts a program with the protocol logged, once it has set its window geometry.
    logged_start() {  # logged_start LOG PROGRAM [ARGS...]
        local log=$1
        shift
        WAYLAND_DEBUG=client calquo_start "$@" 2>"$log"
        calquo_wait grep -q "set_window_geometry" "$log" || fail "$* set no window geometry"
    }

    # A plain GTK window asking for a content area of 200x100.
    logged_start "$work/reference.log" /usr/bin/python3 -c '
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="reference")
window.set_default_size(200, 100)
window.show_all()
Gtk.main()'
    read -r ref_w ref_h < <(last_size "$work/reference.log" set_window_geometry)
    [ "$ref_w" = 200 ] || fail "the reference window is $ref_w wide, not 200"
    title=$((ref_h - 100))
    echo "title bar: $title pixels" >&2

    logged_start "$work/calquo.log" "$calquo"
    content() {  # the content size the last request of a kind stood for
        local w h
        read -r w h < <(last_size "$work/calquo.log" "$1")
        echo "${w}x$((h - title))"
    }
    sizes() { echo "$(content set_window_geometry) $(content set_min_size) $(content set_max_size)"; }
else
    # X11 under a window manager.
    calquo_start "$calquo"
    framed() { xprop -name Calquo _NET_FRAME_EXTENTS | grep -q =; }
    calquo_wait framed || fail "no window manager framed the window"
    extents=$(xprop -name Calquo _NET_FRAME_EXTENTS)
    echo "frame extents (left, right, top, bottom): ${extents#*= }" >&2

    field() { calquo_field "$1" "$(xwininfo -name Calquo)"; }
    hint() { xprop -name Calquo WM_NORMAL_HINTS | sed -nE "s/.*$1 size: ([0-9]+) by ([0-9]+).*/\1x\2/p"; }
    sizes() { echo "$(field Width)x$(field Height) $(hint minimum) $(hint maximum)"; }
fi

# The program gives its limits again once it knows its decorations: wait for that, then check.
settled() { [ "$(sizes)" = "255x355 250x350 255x355" ]; }
calquo_wait settled || true
read -r at_start minimum maximum < <(sizes)
check "at start" "$at_start" 255x355
check "minimum" "$minimum" 250x350
check "maximum" "$maximum" 255x355

if [ -z "${WAYLAND_DISPLAY:-}" ]; then
    calquo_close Calquo || fail "the window did not close"
    [ "$CALQUO_STATUS" = 0 ] || fail "exit status $CALQUO_STATUS"
fi
echo "PASS: the content area holds the layout" >&2
