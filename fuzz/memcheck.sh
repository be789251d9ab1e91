#!/usr/bin/env bash
# Runs the real program under Valgrind's memcheck: memcheck.sh [BUILD_DIR] (default build/,
# which must hold calquo and tests/close_window). Clicks through a calculation and presses keypad
# keys through the display server, asks the window to close and fails on any memory error or
# definitely lost block whose stack passes through our own sources. The toolkit's libraries keep
# caches to the end of the process; what they lose on their own is not ours to report.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
root=$(calquo_root)
build=${1:-$root/build}
build=$(cd "$build" && pwd)

# It clicks and presses keys: on a virtual X server of its own, never on the caller's desktop.
if [ -z "${CALQUO_PRIVATE_DISPLAY:-}" ]; then
    calquo_with_display bash "${BASH_SOURCE[0]}" "$build"
    exit
fi

log=$build/memcheck.log
# GLib hands memory back to the system at once, so that Valgrind sees every block.
G_SLICE=always-malloc G_DEBUG=gc-friendly NO_AT_BRIDGE=1 \
    valgrind --tool=memcheck --leak-check=full --num-callers=60 --log-file="$log" \
    --suppressions="$root/fuzz/valgrind.supp" \
    "$build/calquo" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
fail() { echo "memcheck: FAIL: $*" >&2; exit 1; }

# Waits until the window is shown and stays in place: under Valgrind it opens slowly.
field() { awk -F: -v key="$1" '$1 ~ key { gsub(/ /, "", $2); print $2 }' <<<"$2"; }
place="" previous=""
for _ in $(seq 120); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window opened; see $log"
    info=$(xwininfo -name Calquo 2>/dev/null) || info=""
    if [[ $info == *IsViewable* ]]; then
        place="$(field "Absolute upper-left X" "$info") $(field "Absolute upper-left Y" "$info")"
        [ "$place" = "$previous" ] && break
        previous=$place
    fi
    sleep 1
done
[ -n "$place" ] && [ "$place" = "$previous" ] || fail "the window never settled on the screen"
read -r x0 y0 <<<"$place"

# Buttons sit on a grid of cells 60 wide and 45 high; "|X|" in row 0, column 0 is centred 30
# pixels from the left and 69 from the top.
declare -A cell=(
    ['|X|']="0 0" [X!]="0 1" [CLR]="0 2" [\<-]="0 3" [root]="1 0" [^]="1 1" [/]="1 2" [*]="1 3"
    [7]="2 0" [8]="2 1" [9]="2 2" [-]="2 3" [4]="3 0" [5]="3 1" [6]="3 2" [+]="3 3"
    [1]="4 0" [2]="4 1" [3]="4 2" [=]="4 3" [+/-]="5 0" [0]="5 1" [.]="5 2"
)
click() {
    local name row column
    for name in "$@"; do
        read -r row column <<<"${cell[$name]}"
        xdotool mousemove $((x0 + 30 + 60 * column)) $((y0 + 69 + 45 * row)) click 1
        sleep 0.3
    done
}
display_pixels() { import -window root -crop "240x40+$((x0 + 5))+$((y0 + 5))" rgb:- | md5sum; }

before=$(display_pixels)
click 1 2 + 3 = X! '|X|' +/- . 5 root 2 '<-' CLR
click 1 0 ^ 3 0 0 = / 7 = CLR 0 . 0 0 0 1 ^ 8 0 =
# The keypad through the keyboard: the pointer stays over the window, which keeps the focus.
xdotool key --delay 300 KP_7 KP_Multiply KP_6 Return BackSpace KP_4 KP_Decimal KP_2 KP_Add 9 \
    KP_Enter
sleep 3
after=$(display_pixels)
if [ "$before" = "$after" ]; then
    import -window root "$build/memcheck-screen.png"
    fail "the display never changed: the clicks did not arrive (see $build/memcheck-screen.png)"
fi

"$build/tests/close_window" Calquo || fail "could not ask the window to close"
status=0
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
wait "$pid" || status=$?
trap - EXIT
[ "$status" = 0 ] || fail "the program ended with status $status; see $log"

# Valgrind writes one record per error or loss, ended by a line holding its prefix alone. A
# record is ours when, going up its stack from where the block was allocated or the access
# made, a frame of our sources comes before any frame of the toolkit's libraries (GTK, GLib,
# Pango, fontconfig, X and the like). Frames of the C and C++ runtimes and of wxWidgets are
# passed over: they run on behalf of their caller.
kinds='definitely lost in loss record|Invalid (read|write|free)|uninitialised|Mismatched free'
kinds+='|overlap|Syscall param|Source and destination'
runtimes='vgpreload_[a-z0-9_-]+|libc|libstdc\+\+|libgcc_s|libm|libwx_[a-z0-9_]+-3\.2'
findings=$(kinds=$kinds runtimes="\(in [^)]*($runtimes)\.so[.0-9]*\)$" awk '
    function decided() { return verdict != "" }
    /^==[0-9]+== *$/ {
        if (kind && verdict == "ours") print record
        record = ""; kind = 0; verdict = ""; next
    }
    {
        record = record $0 "\n"
        if ($0 ~ ENVIRON["kinds"])
            kind = 1
        if (!kind || decided() || $0 !~ /^==[0-9]+== +(at|by) 0x/) next
        if ($0 ~ /\((calc|gui|calc_math)\.cpp:[0-9]+\)$/) verdict = "ours"
        else if ($0 ~ ENVIRON["runtimes"]) next
        else if ($0 ~ /\([^() ]+:[0-9]+\)$/) next  # inlined headers and C library sources
        else verdict = "toolkit"
    }' "$log")
grep -E "definitely lost:|ERROR SUMMARY" "$log" | sed 's/^==[0-9]*== */memcheck: /' >&2
if [ -n "$findings" ]; then
    printf '%s\n' "$findings" >&2
    fail "memory errors or lost blocks in our code; the whole report is in $log"
fi
echo "memcheck: PASS: no memory error and no lost block in our code"
