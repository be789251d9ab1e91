#!/usr/bin/env bash
# Calquo.exe under Wine, typed on through the X server with each keyboard layout of
# keyboard_layouts.txt, as the Linux build's test of the same table does: for each layout the
# program is started afresh (Wine reads the layout when a program starts), the ten keys that
# carry the digits are pressed plain, then with Shift, then keypad 1, the keypad's decimal key
# and keypad 5 with Num Lock on, and the display is read back after each round (from outside, or,
# for a round that types nothing, as the program copies it behind the round's keys).
# Usage: wine_layouts_test.sh Calquo.exe keyboard_layouts.txt press_keys display_text.exe
#                             close_window [wine]
set -euo pipefail
# shellcheck source=tests/program.sh
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
exe=$1
layouts=$2
press_keys=$3
display_text=$4
CALQUO_CLOSE_WINDOW=$5
wine=${6:-wine}
failures=0
# The display server is left as the other tests expect it: the US layout, Num Lock off.
cleanup() {
    calquo_stop
    setxkbmap us
    "$press_keys" numlock-off
}
trap cleanup EXIT

# Whether the display reads the text, read from outside.
display_reads() { [ "$(calquo_ask 30 "$wine" "$display_text" 2>/dev/null | tr -d '\r')" = "$1" ]; }

while read -r layout words; do
    case "$layout" in "" | "#"*) continue ;; esac
    # The key codes (altgr+N for one pressed with AltGr), and what Wine types otherwise in a round
    # (wine:ROUND=TYPED, "-" for nothing).
    digit_keys=()
    declare -A typed_in=([plain]=1234567890 [shift]=1234567890 [keypad]=1.5)
    for word in $words; do
        case "$word" in
            wine:*=*) word=${word#wine:} typed_in[${word%%=*}]=${word#*=} ;;
            *:*) ;;
            *) digit_keys+=("$word") ;;
        esac
    done
    [ "${#typed_in[@]}" = 3 ] || { echo "FAIL: $layout: a round the test does not have" >&2; exit 1; }
    setxkbmap "$layout"
    calquo_start "$wine" "$exe"
    if ! calquo_wait_window Calquo || ! calquo_wait -t 30 display_reads 0; then
        echo "FAIL: $layout: the program did not start" >&2
        exit 1
    fi

    # The entry grows by each round: typing is never cleared in between.
    typed=""
    for round in plain shift keypad; do
        case $round in
            plain) args=("${digit_keys[@]}") ;;
            shift) args=("${digit_keys[@]/#/shift+}") ;;
            keypad) args=(numlock-on 87 91 84) ;;
        esac
        "$press_keys" "${args[@]}"
        add=${typed_in[$round]}
        [ "$add" = - ] && add=""
        typed+=$add
        want=${typed:-0}  # a display with nothing typed shows 0
        # A round that types something is read once the display shows it, which it reaches only
        # after the round's keys (the next round reads the text whole, so a key typed late shows
        # there). A round that types nothing is read behind its keys: the program copies its
        # display after them (Ctrl+Insert).
        if [ -n "$add" ]; then
            calquo_wait -t 30 display_reads "$want" || true
            shown=$(calquo_ask 30 "$wine" "$display_text" 2>/dev/null | tr -d '\r') || shown=""
        else
            shown=$(calquo_copied_display "$press_keys" "no copy yet") || shown="(nothing copied)"
        fi
        if [ "$shown" = "$want" ]; then
            echo "ok: $layout, $round keys: $shown"
        else
            echo "FAIL: $layout, $round keys: the display shows [$shown], not [$want]" >&2
            failures=$((failures + 1))
        fi
    done

    # Num Lock goes off while the program runs, so that Wine, which keeps its own copy of the
    # lock and syncs it from the server only for a window with the focus, keeps it off too.
    "$press_keys" numlock-off
    calquo_close Calquo || { echo "FAIL: $layout: the window did not close" >&2; exit 1; }
done <"$layouts"

[ "$failures" = 0 ] || { echo "FAIL: $failures rounds typed wrong" >&2; exit 1; }
echo "PASS: every layout types its digits, plain and with Shift, and the keypad's point"
