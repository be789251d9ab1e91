#!/usr/bin/env bash
# Calquo.exe under Wine, pasting from an X client that stopped responding after it had copied:
# hung_clipboard_owner (built natively) owns the X server's CLIPBOARD selection, answers the
# request for its list of targets, which Wine makes as soon as the owner changes, and no other.
# Wine then has the program's GetClipboardData wait while it asks the owner for each text target
# in turn, half a second each. Keys pressed after Ctrl+V must show within the row's time (two
# seconds, or one and a half after six pastes, which wait as one), in their order, typing what
# they typed when pressed (the Lithuanian number row's AltGr digits). The paste gives the
# clipboard back as it gives up, though Wine still waits for the owner: half a second after the
# display shows the keys, another program finds it free, and a copy made then lands, where it was
# lost. It lands once Wine's own wait is over, 2.7 s after the paste began: until then Wine has
# every program that opens the clipboard wait for its side of it, busy asking the owner (the
# copy of a row is given three seconds after the display showed it). Each row starts the program
# afresh, since Wine reads the keyboard layout when a program starts.
# Usage: wine_hung_clipboard_test.sh Calquo.exe hung_clipboard_owner press_keys display_text.exe
#                                    close_window [wine]
set -euo pipefail
# shellcheck source=tests/program.sh
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
exe=$1
owner=$2
press_keys=$3
display_text=$4
CALQUO_CLOSE_WINDOW=$5
wine=${6:-wine}
work=$(mktemp -d)
owner_pid=
failures=0
rows=0

stop_owner() {
    if [ -n "$owner_pid" ]; then
        exec {owner_input}>&-
        calquo_end -w 10 "the clipboard's owner" "$owner_pid" || true
        owner_pid=
    fi
}
cleanup() {
    calquo_stop
    stop_owner
    setxkbmap us
    rm -rf "$work"
}
trap cleanup EXIT

trim() {
    local text=$1
    text=${text#"${text%%[! ]*}"}
    printf '%s' "${text%"${text##*[! ]}"}"
}
display() { calquo_ask 30 "$wine" "$display_text" 2>/dev/null | tr -d '\r' || true; }
display_is() { [ "$(display)" = "$1" ]; }
# What another Windows program finds of the clipboard, watched from before the keys on (a program
# started while Wine waits for the owner itself would start only once that wait is over): the
# last state the watch reported by the time given, in milliseconds since 1970.
watch_state_at() {
    tr -d '\r' <"$work/watch.log" | awk -v at="$1" '$1 <= at { $1 = ""; state = substr($0, 2) }
                                                  END { print state }'
}
# Waits up to SECONDS for the owner to report a line matching the pattern: owner_reported
# PATTERN SECONDS.
owner_reported() { calquo_wait -t "$2" grep -qE "$1" "$work/owner.log"; }

# LAYOUT | KEYS | DISPLAY AFTER | WITHIN MS | CLIPBOARD AFTER: what a copy put there, or free
while IFS='|' read -r layout keys shown within copied; do
    layout=$(trim "$layout") keys=$(trim "$keys") shown=$(trim "$shown")
    within=$(trim "$within") copied=$(trim "$copied")
    case "$layout" in "" | "#"*) continue ;; esac
    rows=$((rows + 1))
    label="$layout: $keys"
    setxkbmap "$layout"
    calquo_start "$wine" "$exe"
    if ! calquo_wait_window Calquo || ! calquo_wait -t 10 display_is 0; then
        echo "FAIL: $label: the program did not start" >&2
        exit 1
    fi

    # The owner's input is a pipe the script holds open: closing it ends the owner.
    rm -f "$work/owner.in" "$work/owner.log"
    mkfifo "$work/owner.in"
    "$owner" --targets 600 <"$work/owner.in" >"$work/owner.log" &
    owner_pid=$!
    exec {owner_input}>"$work/owner.in"
    # Wine asks for the list as the owner changes, and has read it once it deleted it.
    if ! owner_reported '^read TARGETS' 10; then
        echo "FAIL: $label: Wine did not read the owner's targets; the owner reported:" \
            "$(tr '\n' ' ' <"$work/owner.log")" >&2
        exit 1
    fi

    watch_pid=
    if [ -n "$copied" ]; then
        "$wine" "$display_text" watch-clipboard 6000 >"$work/watch.log" 2>/dev/null &
        watch_pid=$!
        calquo_wait -t 10 test -s "$work/watch.log" ||
            { echo "FAIL: $label: the clipboard's watch did not start" >&2; exit 1; }
    fi
    # shellcheck disable=SC2086
    "$press_keys" $keys
    pressed=$(calquo_now_ms)
    took=
    for _ in $(seq 100); do
        if display_is "$shown"; then
            took=$(($(calquo_now_ms) - pressed))
            break
        fi
        sleep 0.05
    done
    asked=$(awk '$1 == "request" && $2 != "TARGETS" { printf " %s", $2 }' "$work/owner.log")
    if [ -z "$asked" ]; then
        echo "FAIL: $label: the paste did not reach the clipboard's owner: the row tested" \
            "nothing" >&2
        failures=$((failures + 1))
    elif [ -z "$took" ]; then
        echo "FAIL: $label: the display shows [$(display)], not [$shown]; the owner was asked" \
            "for$asked" >&2
        failures=$((failures + 1))
    elif [ "$took" -gt "$within" ]; then
        echo "FAIL: $label: the display showed [$shown] only $took ms after the keys; the owner" \
            "was asked for$asked" >&2
        failures=$((failures + 1))
    elif [ -n "$watch_pid" ] && ! wait "$watch_pid"; then
        echo "FAIL: $label: the clipboard's watch failed" >&2
        failures=$((failures + 1))
    elif [ "$copied" = free ] &&
        [ "$(watch_state_at $((pressed + took + 500)))" != free ]; then
        echo "FAIL: $label: the clipboard was still held open half a second after the display" \
            "showed [$shown], $((took + 500)) ms after the keys; the watch saw:" \
            "$(tr '\r\n' '  ' <"$work/watch.log")" >&2
        failures=$((failures + 1))
    elif [ -n "$copied" ] && [ "$copied" != free ] &&
        [ "$(watch_state_at $((pressed + took + 3000)))" != "free copied $copied" ]; then
        echo "FAIL: $label: [$copied] was not on the clipboard three seconds after the display" \
            "showed [$shown], $((took + 3000)) ms after the keys; the watch saw:" \
            "$(tr '\r\n' '  ' <"$work/watch.log")" >&2
        failures=$((failures + 1))
    else
        echo "ok: $label: [$shown] $took ms after the keys${copied:+, the clipboard $copied}"
    fi
    stop_owner
    calquo_close Calquo || { echo "FAIL: $label: the window did not close" >&2; exit 1; }
done <<'ROWS'
us | ctrl+v 7 8                  | 78      | 2000 |
us | 1 2 ctrl+v 3                | 123     | 2000 |
us | 1 2 KP_Add ctrl+v 3 Return  | 15.0000 | 2000 |
# a held Ctrl+V: the pastes behind the first join it
us | ctrl+v ctrl+v ctrl+v ctrl+v ctrl+v ctrl+v 7 | 7 | 1500 |
# the clipboard given back as the paste gives up, and a copy made then
us | ctrl+v 4 2                   | 42      | 2000 | free
us | ctrl+v 4 2 ctrl+c            | 42      | 2000 | 42
# Lithuanian: the digits on AltGr, and with Shift and AltGr
lt | ctrl+v shift+altgr+16 altgr+17 | 78    | 2000 |
ROWS

[ "$failures" = 0 ] || { echo "FAIL: $failures of $rows rows" >&2; exit 1; }
echo "PASS: keys after a paste from an owner that does not answer, $rows rows"
