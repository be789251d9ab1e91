#!/usr/bin/env bash
# Starts the Windows executable under Wine with arguments it must ignore and checks it from
# outside, through the X server: exactly one window titled "Calquo", 255x355 and centred on
# the screen, carrying the 32x32 image of the executable's own icon group; asked to close
# (WM_DELETE_WINDOW, which Wine turns into WM_CLOSE), the program ends with status 0.
# The Wine prefix is expected to keep its windows unmanaged (scripts/build-windows.sh sets
# it up so), so the X window is the whole window, frame included.
# Usage: wine_start_test.sh Calquo.exe close_window [wine]
set -euo pipefail
# shellcheck source=tests/program.sh
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
exe=$1
CALQUO_CLOSE_WINDOW=$2
wine=${3:-wine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The 32x32 image of the icon group, as the window icon must show it: ARGB pixels in rows from
# the top. The image is a 32-bit bitmap whose 40-byte header is followed by BGRA pixels in
# rows from the bottom, i.e. little-endian ARGB words.
icon=""
for id in $(wrestool -l "$exe" | sed -n 's/^--type=3 --name=\([0-9]*\) .*/\1/p'); do
    wrestool -x --raw --type=3 --name="$id" -o "$work/icon-$id" "$exe"
    # A bitmap header (40 bytes) of width 32.
    [ "$(od -An -tu4 -N8 "$work/icon-$id" | tr -s ' ')" = " 40 32" ] && icon="$work/icon-$id"
done
[ -n "$icon" ] || fail "the executable has no 32x32 icon bitmap"
od -An -tu4 -v -j40 -N4096 "$icon" | tr -s ' ' '\n' | sed '/^$/d' >"$work/bottom-up"
for row in $(seq 31 -1 0); do
    sed -n "$((row * 32 + 1)),$((row * 32 + 32))p" "$work/bottom-up"
done >"$work/exe-icon"
# The window's icon: width, height, then the pixels.
window_icon() {
    xprop -len 100000000 -name Calquo -notype 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*= //' |
        tr ',' '\n' | tr -d ' ' | sed -n '3,1026p'
}

calquo_start "$wine" "$exe" --junk -x "two words" --help
trap 'calquo_stop; rm -rf "$work"' EXIT

# Wine takes a few seconds to start a program in a cold prefix; the icon follows the window.
icon_shown() {
    window_icon >"$work/window-icon" || true  # no window yet
    cmp -s "$work/exe-icon" "$work/window-icon"
}
shown=0
calquo_wait icon_shown || shown=$?
[ "$shown" != 1 ] || fail "the program ended before showing its window"
info=$(xwininfo -name Calquo) ||
    fail "no window titled Calquo; the named windows are:" \
        "$(xwininfo -root -tree | grep -E '^ *0x[0-9a-f]+ "' || true)"
cmp -s "$work/exe-icon" "$work/window-icon" ||
    fail "the window's 32x32 icon is not the one of the executable's icon group"

windows=$(xwininfo -root -tree | grep -cE '^ *0x[0-9a-f]+ "Calquo":' || true)
[ "$windows" = 1 ] || fail "expected one window titled Calquo, found $windows"

width=$(calquo_field "Width" "$info")
height=$(calquo_field "Height" "$info")
x=$(calquo_field "Absolute upper-left X" "$info")
y=$(calquo_field "Absolute upper-left Y" "$info")
root=$(xwininfo -root)
screen_w=$(calquo_field "Width" "$root")
screen_h=$(calquo_field "Height" "$root")
[[ $width = 255 && $height = 355 ]] || fail "size ${width}x${height}"
dx=$(( x - (screen_w - width) / 2 )); dy=$(( y - (screen_h - height) / 2 ))
[[ ${dx#-} -le 1 && ${dy#-} -le 1 ]] || fail "not centred: at $x,$y on ${screen_w}x${screen_h}"

calquo_close -t 10 Calquo || fail "the window did not close"
[ "$CALQUO_STATUS" = 0 ] || fail "exit status $CALQUO_STATUS"
echo "PASS: under Wine: one centred window with the executable's icon; closed with status 0"
