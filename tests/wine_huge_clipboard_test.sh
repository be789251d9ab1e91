#!/usr/bin/env bash
# Calquo.exe under Wine, pasting clipboard texts longer than any number, which xclip serves
# through the X server's clipboard that Wine shares: a text of 4 KiB of UTF-8 pastes the number
# it holds, one byte more is refused, and so is one of 50 MB, within the paste's second. The
# program reads another program's text through a reader process of its own, which takes the
# text and hands over no more than the limit: the program's own memory never grows by the text
# (its peak, reset before the paste, is read from /proc), and it goes on typing.
# Usage: wine_huge_clipboard_test.sh Calquo.exe press_keys display_text.exe close_window [wine]
set -euo pipefail
# shellcheck source=tests/program.sh
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
exe=$1
press_keys=$2
display_text=$3
CALQUO_CLOSE_WINDOW=$4
wine=${5:-wine}
work=$(mktemp -d)
trap 'calquo_stop; rm -rf "$work"' EXIT

display() { "$wine" "$display_text" 2>/dev/null | tr -d '\r' || true; }
display_is() { [ "$(display)" = "$1" ]; }
clipboard_starts() { [ "$(calquo_clipboard | head -c "${#1}")" = "$1" ]; }
# A number followed by COUNT spaces, and COUNT ones: spaced COUNT, ones COUNT.
spaced() { printf '5%*s' "$1" ''; }
ones() { head -c "$1" /dev/zero | tr '\0' 1; }
# A field of the program's /proc status, in kB: memory VmRSS.
memory() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$CALQUO_PID/status"; }

calquo_start "$wine" "$exe"
if ! calquo_wait_window Calquo || ! calquo_wait -t 30 display_is 0; then
    fail "the program did not start"
fi

# THE TEXT | DISPLAY AFTER ctrl+v 7 | WITHIN MS
while IFS='|' read -r making shown within; do
    making=$(echo "$making" | sed 's/^ *//; s/ *$//') shown=${shown// /} within=${within// /}
    # shellcheck disable=SC2086
    $making >"$work/text"
    bytes=$(stat -c %s "$work/text")
    label="a text of $bytes bytes"
    xclip -selection clipboard -i "$work/text" >/dev/null 2>&1
    calquo_wait -t 30 clipboard_starts "$(head -c 4 "$work/text")" ||
        fail "$label: the clipboard could not be primed"
    "$press_keys" Return BackSpace
    calquo_wait -t 30 display_is 0 || fail "$label: the calculator did not clear"
    before=$(memory VmRSS)
    echo 5 >"/proc/$CALQUO_PID/clear_refs"  # the peak starts from here
    "$press_keys" ctrl+v 7
    pressed=$(calquo_now_ms)
    calquo_wait -t 30 display_is "$shown" ||
        fail "$label: the display shows [$(display)], not [$shown]"
    took=$(($(calquo_now_ms) - pressed))
    [ "$took" -le "$within" ] ||
        fail "$label: the display showed [$shown] only $took ms after the keys"
    grown=$(($(memory VmHWM) - before))
    [ "$grown" -lt 16384 ] || fail "$label: the program's memory grew by $grown kB as it pasted"
    echo "ok: $label: [$shown] $took ms after the keys, the memory $grown kB above"
done <<'ROWS'
spaced 4095   | 57 | 30000
spaced 4096   | 7  | 30000
ones 52428800 | 7  | 1500
ROWS

printf 77 | xclip -selection clipboard -i >/dev/null 2>&1
calquo_close Calquo || fail "the window did not close"
echo "PASS: clipboard texts past the limit refused, the program's memory as it was"
