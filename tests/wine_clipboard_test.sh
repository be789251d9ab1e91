#!/usr/bin/env bash
# Calquo.exe under Wine, held to the clipboard table the Linux build is tested with
# (clipboard_table.txt): Wine shares its clipboard with the X server, so xclip primes it and
# reads back what the program copied, and the keys are pressed through the X server. The program
# runs under each locale of the table's rows (LC_ALL), from which Wine gives it the regional
# settings of that locale, which the program reads its marks from: the rows of any locale under
# the plain one, and the Czech and German rows under those. Each row starts from a clear
# calculator (Enter, then Backspace on the result) and ends once the clipboard reads as the row
# says and the display, copied by the program behind the row's keys (Ctrl+Insert, which writes
# the locale's decimal mark), does too. A row's select:FROM-TO and menu-copy are done by
# display_text.exe, which selects that part of the display, and sends it the WM_COPY its context
# menu's Copy sends, once the display shows what the row ends with; such a row's display is read
# by display_text.exe, as a copy would take the selected part alone.
# Usage: wine_clipboard_test.sh Calquo.exe clipboard_table.txt press_keys display_text.exe
#                               close_window [wine]
set -euo pipefail
# shellcheck source=tests/program.sh
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
exe=$1
table=$2
press_keys=$3
display_text=$4
CALQUO_CLOSE_WINDOW=$5
wine=${6:-wine}
failures=0
rows=0
trap calquo_stop EXIT

clipboard() { calquo_clipboard || true; }
display() { calquo_ask 30 "$wine" "$display_text" 2>/dev/null | tr -d '\r' || true; }

# Whether the command prints WANT. (Its output is compared with a dot after it: command
# substitution would drop a final newline, which some texts end with.)
prints() {
    local want=$1 got
    shift
    got=$("$@"; echo .)
    [ "${got%.}" = "$want" ]
}

# Whether the display (display_text prints the text and a line break) or the clipboard comes to
# read the text.
shown_is() { calquo_wait -t 30 prints "$1"$'\n' display; }
clipboard_is() { calquo_wait -t 30 prints "$1" clipboard; }

field() { local f=$1; f=${f#*\"}; printf '%b' "${f%\"*}"; }

for locale in C cs_CZ de_DE; do
    # Wine writes the regional settings of a new locale into the prefix when a program starts
    # under it, and that program still reads the old ones: a first program does it. A program
    # reads them from the prefix the first time it asks, and keeps what it read: the helpers run
    # under the same locale, as one started under another locale before the calculator's first
    # copy or paste would have it read that locale's marks.
    export LC_ALL=$locale.UTF-8
    mark=.
    [ "$locale" = C ] || mark=,
    calquo_ask 60 "$wine" reg query 'HKCU\Control Panel\International' >/dev/null 2>&1
    calquo_start "$wine" "$exe"
    if ! calquo_wait_window Calquo || ! shown_is 0; then
        echo "FAIL: $locale: the program did not start" >&2
        exit 1
    fi
    while IFS='|' read -r row_locale before keys after shown; do
        row_locale=$(echo "$row_locale" | tr -d ' ')
        case "$row_locale" in "" | "#"*) continue ;; esac
        [ "$row_locale" = any ] || [ "$row_locale" = "$locale" ] || continue
        rows=$((rows + 1))
        before=$(field "$before"; echo .) before=${before%.}
        after=$(field "$after"; echo .) after=${after%.}
        shown=$(field "$shown"; echo .) shown=${shown%.}
        read -ra row_keys <<<"$keys"
        label="$locale: [$before] ${row_keys[*]}"

        printf '%s' "$before" | xclip -selection clipboard -i >/dev/null 2>&1
        clipboard_is "$before" || { echo "FAIL: $label: the clipboard could not be primed" >&2; exit 1; }
        args=(Return BackSpace)
        selects=
        for key in "${row_keys[@]}"; do
            case "$key" in
                select:* | menu-copy)
                    [ ${#args[@]} = 0 ] || "$press_keys" "${args[@]}"
                    args=()
                    selects=1
                    # The keys before are handled first: the display then shows what the row
                    # ends with, as selecting and copying change nothing on it.
                    shown_is "$shown" || true
                    if [ "$key" = menu-copy ]; then
                        calquo_ask 30 "$wine" "$display_text" copy
                    else
                        range=${key#select:}
                        calquo_ask 30 "$wine" "$display_text" select "${range%-*}" "${range#*-}"
                    fi
                    continue ;;
            esac
            count=1
            if [[ $key == *\** ]]; then count=${key##*\*} key=${key%\**}; fi
            for _ in $(seq "$count"); do args+=("$key"); done
        done
        [ ${#args[@]} = 0 ] || "$press_keys" "${args[@]}"
        # The clipboard as the row leaves it, then the display once every key of the row and a
        # paste among them are done: the program copies it behind them, over the same text, so
        # that a paste still to come reads what the row gave it (and the next row is primed only
        # after that copy). The copy writes the locale's decimal mark.
        if clipboard_is "$after"; then
            if [ -n "$selects" ]; then
                shown_is "$shown" && copied=$shown || copied=$(display)
                expected=$shown
            else
                copied=$(calquo_copied_display "$press_keys" "$after") || copied="(nothing copied)"
                expected=${shown//./$mark}
            fi
            if [ "$copied" = "$expected" ]; then
                echo "ok: $label"
            else
                echo "FAIL: $label: once the keys were done the display showed" \
                    "[${copied:0:80}], not [${expected:0:80}]" >&2
                failures=$((failures + 1))
            fi
        else
            echo "FAIL: $label: the clipboard holds [$(clipboard | head -c 80)], not" \
                "[${after:0:80}]" >&2
            failures=$((failures + 1))
        fi
    done <"$table"
    calquo_close Calquo || { echo "FAIL: $locale: the window did not close" >&2; exit 1; }
done

[ "$rows" -gt 0 ] || { echo "FAIL: no rows read from $table" >&2; exit 1; }
[ "$failures" = 0 ] || { echo "FAIL: $failures of $rows rows" >&2; exit 1; }
echo "PASS: the clipboard table, $rows rows"
