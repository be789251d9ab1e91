#!/usr/bin/env bash
# Runs the real program under Valgrind's memcheck: memcheck.sh [BUILD_DIR] (default build/,
# which must hold calquo and tests/close_window). Clicks through a calculation and presses keypad
# keys through the display server, asks the window to close and fails on any memory error or
# definitely lost block whose stack passes through our own sources, whichever library made the
# block. The toolkit's libraries keep caches to the end of the process; what they lose with no
# call of ours on the stack is not ours to report.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
# It took 23 s on two loaded cores, under Valgrind: it is stopped after five minutes.
calquo_limit_script 300 "$0" "$@"
root=$(calquo_root)
build=${1:-$root/build}
build=$(cd "$build" && pwd)

# It clicks and presses keys: on a virtual X server of its own, never on the caller's desktop.
if [ -z "${CALQUO_PRIVATE_DISPLAY:-}" ]; then
    calquo_with_display bash "${BASH_SOURCE[0]}" "$build"
    exit
fi

# shellcheck source=tests/program.sh
source "$root/tests/program.sh"
CALQUO_CLOSE_WINDOW=$build/tests/close_window
log=$build/memcheck.log
# GLib hands memory back to the system at once, so that Valgrind sees every block.
G_SLICE=always-malloc G_DEBUG=gc-friendly NO_AT_BRIDGE=1 \
    calquo_start valgrind --tool=memcheck --leak-check=full --num-callers=60 --log-file="$log" \
    --suppressions="$root/fuzz/valgrind.supp" "$build/calquo"
trap calquo_stop EXIT

# Waits until the window is shown and stays in place for a second: under Valgrind it opens
# slowly.
place() {
    local info
    info=$(xwininfo -name Calquo) && [[ $info == *IsViewable* ]] || return 1
    echo "$(calquo_field "Absolute upper-left X" "$info")" \
        "$(calquo_field "Absolute upper-left Y" "$info")"
}
settled() {
    local before
    before=$(place) || return 1
    sleep 1
    [ "$(place)" = "$before" ]
}
shown=0
calquo_wait -t 120 settled || shown=$?
[ "$shown" != 1 ] || fail "the program ended before its window opened; see $log"
[ "$shown" = 0 ] || fail "the window never settled on the screen"
read -r x0 y0 < <(place)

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
    done
}
display_pixels() {
    calquo_ask 20 import -window root -crop "240x40+$((x0 + 5))+$((y0 + 5))" rgb:- | md5sum
}

before=$(display_pixels)
click 1 2 + 3 = X! '|X|' +/- . 5 root 2 '<-' CLR
click 1 0 ^ 3 0 0 = / 7 = CLR 0 . 0 0 0 1 ^ 8 0 =
# The keypad through the keyboard: the pointer stays over the window, which keeps the focus.
xdotool key KP_7 KP_Multiply KP_6 Return BackSpace KP_4 KP_Decimal KP_2 KP_Add 9 KP_Enter
# The clicks and keys queue at the X server in their order, and the program, slow under
# Valgrind, takes them in that order: the display ends on 13.2000, not on the start's 0, and
# stays there. (It passes the start's look on the way, after each CLR.)
ended() {
    local now
    now=$(display_pixels)
    [ "$now" != "$before" ] && sleep 1 && [ "$(display_pixels)" = "$now" ]
}
if ! calquo_wait -t 300 ended; then
    calquo_ask 20 import -window root "$build/memcheck-screen.png" || true
    fail "the display never changed: the clicks did not arrive (see $build/memcheck-screen.png)"
fi

# Valgrind searches for leaks once the program has ended, which takes a while.
calquo_close -t 600 Calquo || fail "the window did not close; see $log"
[ "$CALQUO_STATUS" = 0 ] || fail "the program ended with status $CALQUO_STATUS; see $log"

# Valgrind writes one record per error or loss, ended by a line holding its prefix alone. A
# record is ours when any frame of its stacks (where the block was allocated or the access made)
# is in our sources, whichever library allocated: a GObject we create and fail to unref is
# allocated by GLib, and lost by us. The toolkit's records are those without a frame of ours.
# main is left out: the toolkit's macro writes it in our sources, and it is under every stack.
kinds='definitely lost in loss record|Invalid (read|write|free)|uninitialised|Mismatched free'
kinds+='|overlap|Syscall param|Source and destination'
ours=$(cd "$root/src" && printf '%s\n' *.cpp *.h | sed 's/[.]/[.]/g' | paste -sd'|')
findings=$(kinds=$kinds ours="^==[0-9]+== +(at|by) 0x[0-9A-F]+: .* \\(($ours):[0-9]+\\)$" awk '
    /^==[0-9]+== *$/ {
        if (kind && mine) print record
        record = ""; kind = 0; mine = 0; next
    }
    {
        record = record $0 "\n"
        if ($0 ~ ENVIRON["kinds"]) kind = 1
        if ($0 ~ ENVIRON["ours"] && $0 !~ /: main \(/) mine = 1
    }' "$log")
grep -E "definitely lost:|ERROR SUMMARY" "$log" | sed 's/^==[0-9]*== */memcheck: /' >&2
if [ -n "$findings" ]; then
    printf '%s\n' "$findings" >&2
    fail "memory errors or lost blocks in our code; the whole report is in $log"
fi
echo "memcheck: PASS: no memory error and no lost block in our code"
