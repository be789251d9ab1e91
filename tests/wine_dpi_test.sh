#!/usr/bin/env bash
# Calquo.exe at each display scale of the table below, under Wine: for each row the prefix is
# given the row's DPI (HKCU\Control Panel\Desktop\LogPixels, which Wine reads as a program
# starts), and windows_dpi_test.exe starts the program and checks it from inside (see that file):
# its layout is the one of 96 DPI scaled, every label and the display's text are drawn whole, its
# background is the dialog colour, its icons the icon group's nearest images, and at 96 DPI a move
# to 144 DPI and back lays it out anew. A last row gives the dialog a font that has the "⌫"
# (DejaVu Sans), which that button then keeps; with Wine's own (Tahoma, which lacks it) the button
# takes a font of the system that has it. The rows with a text size give the prefix Windows' text
# size as its setting does (Wine has none): TextScaleFactor under
# HKCU\Software\Microsoft\Accessibility, and the dialog font grown by as much; the window is
# then checked at its DPI and that text size, and the last row changes the text size while the
# program runs, and back. Every setting of the prefix the test changes is given
# back as it was, however the test ends; meanwhile the prefix is the test's alone (ctest's display
# lock), as every program started in it would take the setting too.
#
# It checks the executable itself first: it looks its DPI awareness calls up by name, importing
# none of them.
#
# Given --screenshots DIR, it also leaves the window of each row of the table that has a name
# showing a 21-character result, and writes a screenshot of it to DIR/<name>.png (ImageMagick's
# import, from the X server).
# Usage: wine_dpi_test.sh Calquo.exe windows_dpi_test.exe windows_dpi_probe.dll objdump wine
#                         [--screenshots DIR]
set -euo pipefail
exe=$1
test=$2
probe=$3
objdump=$4
wine=$5
screenshots=""
if [ "${6:-}" = --screenshots ]; then
    mkdir -p "$7"
    screenshots=$(realpath "$7")
fi

# The table: a label, the DPI, the font of the dialog ("" for Wine's own), and the options of the
# test; the label names the screenshot.
rows=(
    "win-96dpi|96||--change 144"
    "win-120dpi|120||"
    "win-144dpi|144||"
    "win-192dpi|192||"
    "dialog-font-with-the-glyph|96|DejaVu Sans|"
    "win-text-150|96||--text-size 150"
    "win-text-225|96||--text-size 225"
    "win-text-change|96||--text-size 100 --text-change 225"
)

# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"  # fail
failures=0

# --- the executable --------------------------------------------------------------------------
calls=0
# Each name whole, as the executable holds it: a string of its own, ended by a zero byte (one
# name is the start of another).
for call in SetProcessDpiAwarenessContext SetProcessDpiAwareness SetProcessDPIAware; do
    grep -qax "$call" < <(tr '\0' '\n' <"$exe") && calls=$((calls + 1))
done
imported='^\s+[0-9a-f]+\s+[0-9]+\s+(SetProcessDpiAwareness|SetProcessDPIAware)'
if "$objdump" -p "$exe" | grep -qE "$imported"; then
    echo "FAIL: the executable imports a DPI awareness call, which not every system it runs on has"
    failures=$((failures + 1))
elif [ "$calls" != 3 ]; then
    echo "FAIL: the executable does not look up the three DPI awareness calls"
    failures=$((failures + 1))
else
    echo "ok: the executable looks its DPI awareness calls up by name and imports none of them"
fi

# --- the prefix's settings -------------------------------------------------------------------
desktop='HKCU\Control Panel\Desktop'
metrics='HKCU\Control Panel\Desktop\WindowMetrics'
# A value as reg query shows it: its type and data, or nothing when there is none.
query() {
    calquo_ask 60 "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { print $2, $3 }' || true
}
set_value() { calquo_ask 60 "$wine" reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null; }
restore() {  # restore KEY NAME "TYPE DATA"
    if [ -n "$3" ]; then
        set_value "$1" "$2" "${3%% *}" "${3#* }"
    else
        calquo_ask 60 "$wine" reg delete "$1" /v "$2" /f >/dev/null 2>&1 || true
    fi
}
accessibility='HKCU\Software\Microsoft\Accessibility'
dpi_before=$(query "$desktop" LogPixels)
font_before=$(query "$metrics" MessageFont)
text_size_before=$(query "$accessibility" TextScaleFactor)
[ -n "$font_before" ] || fail "the prefix has no dialog font (MessageFont)"
pid=""
cleanup() {
    [ -z "$pid" ] || calquo_end "$test" "$pid" || true
    restore "$desktop" LogPixels "$dpi_before"
    restore "$metrics" MessageFont "$font_before"
    restore "$accessibility" TextScaleFactor "$text_size_before"
}
trap cleanup EXIT

# Wine's dialog font with another face: its LOGFONTW, in hexadecimal as reg gives it, with the
# 32 characters of the face from byte 28.
font_with_face() {
    local data=${font_before#* } face
    face=$(printf '%s' "$1" | iconv -t UTF-16LE | od -An -tx1 -v | tr -d ' \n')
    face=$(printf '%-128s' "$face" | tr ' ' 0)
    echo "${data:0:56}${face:0:128}${data:184}"
}

# Wine's dialog font grown to a text size in percent: its height (the LOGFONTW's first four bytes,
# a negative number of pixels, least significant byte first) times the size, rounded.
font_at_size() {
    local data=${font_before#* } height
    height=$(( 0x${data:6:2}${data:4:2}${data:2:2}${data:0:2} ))
    [ "$height" -lt 2147483648 ] || height=$(( height - 4294967296 ))
    height=$(( (height * $1 - 50) / 100 ))
    height=$(printf '%08x' $(( height & 0xffffffff )))
    echo "${height:6:2}${height:4:2}${height:2:2}${height:0:2}${data:8}"
}

# --- the table -------------------------------------------------------------------------------
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT
for row in "${rows[@]}"; do
    IFS='|' read -r name dpi face options <<<"$row"
    set_value "$desktop" LogPixels REG_DWORD "$dpi"
    read -ra args <<<"$options"
    text_size=""
    for ((i = 0; i + 1 < ${#args[@]}; i++)); do
        [ "${args[i]}" != --text-size ] || text_size=${args[i + 1]}
    done
    if [ -n "$face" ]; then
        set_value "$metrics" MessageFont REG_BINARY "$(font_with_face "$face")"
    elif [ -n "$text_size" ]; then
        set_value "$metrics" MessageFont REG_BINARY "$(font_at_size "$text_size")"
    else
        restore "$metrics" MessageFont "$font_before"
    fi
    if [ -n "$text_size" ]; then
        set_value "$accessibility" TextScaleFactor REG_DWORD "$text_size"
    else
        restore "$accessibility" TextScaleFactor "$text_size_before"
    fi
    echo "== $name: $dpi DPI${face:+, the dialog font $face}${text_size:+, text size $text_size %}"
    if [ -n "$screenshots" ]; then
        args+=(--hold "Z:$work/taken")
    fi
    rm -f "$work/taken"
    "$wine" "$test" "$exe" "$probe" "$dpi" "${args[@]}" >"$work/out" 2>&1 &
    pid=$!
    if [ -n "$screenshots" ]; then
        for _ in $(seq 600); do
            grep -q '^holding' "$work/out" && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if grep -q '^holding' "$work/out"; then
            geometry=$(calquo_ask 20 xwininfo -name Calquo | awk '/Absolute upper-left X/ { x = $4 }
                /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
                END { printf "%dx%d+%d+%d", w, h, x, y }')
            calquo_ask 60 import -window root -crop "$geometry" +repage "$screenshots/$name.png"
            echo "screenshot: $screenshots/$name.png ($geometry)"
        fi
        touch "$work/taken"
    fi
    # The program and the test end by themselves once the checks are done.
    calquo_end -w 120 "$test at $name" "$pid" || true
    status=$CALQUO_END_STATUS
    pid=""
    tr -d '\r' <"$work/out"
    [ "$status" = 0 ] || failures=$((failures + 1))
done

[ "$failures" = 0 ] || fail "$failures check(s) of the executable and the ${#rows[@]} scales"
echo "PASS: Calquo.exe at every scale of the table"
