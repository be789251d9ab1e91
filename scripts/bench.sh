#!/usr/bin/env bash
# Measures Calquo against its floor, the smallest wxWidgets program with the same controls
# (bench/floor.cpp), both built alike in build-bench/ and run in one virtual X server:
#   start-up   instructions from exec to exit under callgrind: the window shown, settled and
#              closed from outside; three runs each, interleaved, medians
#   memory     RSS and PSS once the window has settled; three runs each, medians
#   latency    real key presses (XTest) to the window's first repaint (DAMAGE), 400 each,
#              the programs taking turns every two presses; medians and the middle half
#   key path   instructions a key press costs under callgrind, its repaint included: the latency's
#              keys, 200 a run, one at a time, counted from the first press until the program is
#              idle after the last; three runs each, interleaved, medians
#   session    84,000 keypad presses into one Calquo, RSS read after each 14,000 once its queue
#              has drained; the growth after the first 14,000
# Prints one table, writes the figures as JSON (build-bench/bench.json) and fails when a figure
# misses its goal. Absolute times on a shared machine are noise; the ratios of one run count.
#   scripts/bench.sh          everything
#   scripts/bench.sh --ci     the steady figures only (instructions and the session)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# With --ci it took 4 minutes on two loaded cores, built before; the latency's presses and a
# build add to that. It is stopped after half an hour.
calquo_limit_script 1800 "$0" "$@"
root=$(calquo_root)
build=$root/build-bench

mode=all
case "${1:-}" in
"") ;;
--ci) mode=ci ;;
*)
    echo "usage: scripts/bench.sh [--ci]" >&2
    exit 2
    ;;
esac

# Goals: ratios to the floor, and the session's growth in KiB.
goal_instructions=1.03
goal_key_instructions=1.02
goal_rss=1.05
goal_latency=1.05
goal_growth_kib=256
runs=3
latency_rounds=200
latency_presses=2
key_presses=200
key_warmup=18  # each keypad digit once, each followed by Backspace
session_rounds=6
session_presses=14000

# Every figure is taken in a virtual X server of its own, never on a desktop, whose window
# manager and compositor would take part in every repaint.
if [ -z "${CALQUO_BENCH_XVFB:-}" ]; then
    calquo_require_packages "${CALQUO_BUILD_PACKAGES[@]}" xvfb xauth valgrind libxtst-dev \
        libxdamage-dev
    calquo_build "$build" -DCALQUO_TESTS=OFF -DCALQUO_WERROR=ON -DCALQUO_BENCH=ON >&2
    # The tests' own server, which GTK and everything the benchmark presses keep to, away from
    # any desktop the caller has.
    status=0
    CALQUO_BENCH_XVFB=1 calquo_with_display bash "${BASH_SOURCE[0]}" "$@" || status=$?
    exit "$status"
fi

# Both programs run in the same environment: no accessibility bus is looked for, and numbers
# are written with a decimal point whatever the desktop's language.
export NO_AT_BRIDGE=1 LC_ALL=C.UTF-8
calquo=$build/calquo
floor=$build/bench/calquo_floor
xbench=$build/bench/xbench
out=$build/bench-out
rm -rf "$out"
mkdir -p "$out"
pid=""
trap '[ -z "$pid" ] || calquo_end "bench: process $pid" "$pid" || true' EXIT

title_of() { if [ "$1" = calquo ]; then echo Calquo; else echo "Calquo floor"; fi; }
program_of() { if [ "$1" = calquo ]; then echo "$calquo"; else echo "$floor"; fi; }

# Closes the window of the program running as $pid and waits for it to end with status 0 (under
# Valgrind it writes its counts first); one still running after five minutes is stopped.
close_and_wait() {
    "$xbench" close "$1"
    calquo_end -w 300 "bench: $1" "$pid" || true
    pid=""
    [ "$CALQUO_END_STATUS" = 0 ] || {
        echo "bench: $1 ended with status $CALQUO_END_STATUS" >&2
        exit 1
    }
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# millions COUNT [DECIMALS]
millions() { awk -v n="$1" -v d="${2:-1}" 'BEGIN { printf "%.*f M", d, n / 1e6 }'; }
mebibytes() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
# milliseconds MEDIAN "FIRST_QUARTILE, THIRD_QUARTILE"
milliseconds() { awk -v m="$1" -v s="$2" 'BEGIN { split(s, q, ", "); printf "%.2f ms (%.2f–%.2f)", m, q[1], q[2] }'; }
within() { awk -v v="$1" -v g="$2" 'BEGIN { exit !(v <= g) }'; }

failed=()
rows=()
json=()
declare -A rss pss latency spread
# row FIGURE CALQUO FLOOR RATIO GOAL: a line of the table; a ratio past its goal fails the run.
row() {
    local verdict=ok
    if ! within "$4" "$5"; then
        verdict=MISSED
        failed+=("$1")
    fi
    rows+=("$1|$2|$3|$4|≤ $5|$verdict")
}

# Runs a program under callgrind, writing its counts to FILE, until its window has settled:
#   start_callgrind NAME FILE [VALGRIND_OPTION...]
start_callgrind() {
    local name=$1 file=$2
    shift 2
    valgrind --tool=callgrind -q --callgrind-out-file="$file" "$@" "$(program_of "$name")" &
    pid=$!
    "$xbench" settle "$pid" "$(title_of "$name")" 1000 600
}

# Switches callgrind's instrumentation of the program running as $pid on or off, and asks it
# back: vgdb reaches a program that is blocked waiting for events through ptrace, and would
# report success for a command the program never took.
instrumentation() {
    local state
    state=$(vgdb --pid="$pid" --cmd-time-out=60 instrumentation "$1" -c instrumentation 2>/dev/null)
    [ "$state" = "instrumentation: $1" ] || {
        echo "bench: callgrind's instrumentation of process $pid did not switch $1" >&2
        exit 1
    }
}

# A count taken in every run of each program, one a line in $out/KEY.calquo and
# $out/KEY.floor: the medians, a row of the table and an entry of the JSON.
#   counted KEY FIGURE GOAL DECIMALS [JSON_FIELDS...]
counted() {
    local key=$1 figure=$2 goal=$3 decimals=$4 name r
    local -A m
    for name in calquo floor; do
        m[$name]=$(median <"$out/$key.$name")
        echo "$name: $(paste -sd' ' "$out/$key.$name")" >&2
    done
    r=$(ratio "${m[calquo]}" "${m[floor]}")
    row "$figure" "$(millions "${m[calquo]}" "$decimals")" "$(millions "${m[floor]}" "$decimals")" \
        "$r" "$goal"
    json+=("\"$key\": {${5:-}\"calquo\": ${m[calquo]}, \"floor\": ${m[floor]}, \"ratio\": $r, \"goal\": $goal, \"runs\": {\"calquo\": [$(paste -sd, "$out/$key.calquo")], \"floor\": [$(paste -sd, "$out/$key.floor")]}}")
}

echo "== start-up instructions under callgrind, $runs runs each" >&2
for run in $(seq "$runs"); do
    for name in calquo floor; do
        file=$out/callgrind.$name.$run
        start_callgrind $name "$file"
        close_and_wait "$(title_of $name)"
        awk '/^summary:/ { print $2 }' "$file" >>"$out/instructions.$name"
    done
done
counted instructions "instructions from exec to exit" "$goal_instructions" 1

if [ "$mode" = all ]; then
    echo "== memory once the window has settled, $runs runs each" >&2
    for run in $(seq "$runs"); do
        for name in calquo floor; do
            "$(program_of $name)" &
            pid=$!
            "$xbench" settle "$pid" "$(title_of $name)" 500 60
            "$xbench" memory "$pid" >>"$out/memory.$name"
            close_and_wait "$(title_of $name)"
        done
    done
    for name in calquo floor; do
        rss[$name]=$(cut -d' ' -f1 "$out/memory.$name" | median)
        pss[$name]=$(cut -d' ' -f2 "$out/memory.$name" | median)
    done
    r=$(ratio "${rss[calquo]}" "${rss[floor]}")
    row "RSS after the window settles" "$(mebibytes "${rss[calquo]}")" \
        "$(mebibytes "${rss[floor]}")" "$r" "$goal_rss"
    json+=("\"rss_kib\": {\"calquo\": ${rss[calquo]}, \"floor\": ${rss[floor]}, \"ratio\": $r, \"goal\": $goal_rss}")
    r=$(ratio "${pss[calquo]}" "${pss[floor]}")
    rows+=("PSS after the window settles|$(mebibytes "${pss[calquo]}")|$(mebibytes "${pss[floor]}")|$r|—|")
    json+=("\"pss_kib\": {\"calquo\": ${pss[calquo]}, \"floor\": ${pss[floor]}, \"ratio\": $r}")

    presses=$((latency_rounds * latency_presses))
    echo "== key press to first repaint, $presses presses each" >&2
    "$calquo" &
    pid=$!
    "$xbench" settle "$pid" Calquo 500 60
    calquo_pid=$pid
    "$floor" &
    floor_pid=$!
    trap 'calquo_end "bench: Calquo" "$calquo_pid" || true
        calquo_end "bench: the floor" "$floor_pid" || true' EXIT
    "$xbench" settle "$floor_pid" "Calquo floor" 500 60
    "$xbench" latency "$latency_rounds" "$latency_presses" Calquo "Calquo floor" >"$out/latency"
    pid=$floor_pid
    close_and_wait "Calquo floor"
    pid=$calquo_pid
    close_and_wait Calquo
    trap '[ -z "$pid" ] || calquo_end "bench: process $pid" "$pid" || true' EXIT
    for name in calquo floor; do
        awk -F'\t' -v t="$(title_of $name)" '$1 == t { print $2 }' "$out/latency" | sort -g \
            >"$out/latency.$name"
        count=$(wc -l <"$out/latency.$name")
        latency[$name]=$(median <"$out/latency.$name")
        # The middle half of the presses: from the first quartile to the third.
        spread[$name]=$(awk -v n="$count" '{ v[NR] = $1 }
            END { printf "%.3f, %.3f", v[int(n / 4) + 1], v[int(3 * n / 4)] }' "$out/latency.$name")
    done
    r=$(ratio "${latency[calquo]}" "${latency[floor]}")
    row "key press to first repaint, median of $presses (middle half)" \
        "$(milliseconds "${latency[calquo]}" "${spread[calquo]}")" \
        "$(milliseconds "${latency[floor]}" "${spread[floor]}")" "$r" "$goal_latency"
    json+=("\"key_latency_ms\": {\"presses\": $presses, \"calquo\": ${latency[calquo]}, \"floor\": ${latency[floor]}, \"ratio\": $r, \"goal\": $goal_latency, \"middle_half\": {\"calquo\": [${spread[calquo]}], \"floor\": [${spread[floor]}]}}")
fi

# The key path. Callgrind starts with its instrumentation off; vgdb switches it on once the
# window has the keyboard and the program waits for events, and off once the program is idle
# after the last press, before the window closes. Counted is all the program runs in between:
# reading the key events, the toolkit's dispatch, the key handler, the repaint, and whatever else
# its main loop wakes for meanwhile. Left out: start-up and shutdown, the X server's work and the
# kernel's. Collection switched by --toggle-collect could not do this: it follows the calls of a
# named function, and a press's key event and its repaint are dispatched apart. A round of the
# keys beforehand pays what only the first press of each digit costs (a round counted first
# costs Calquo 12 % more a press than the next).
# Switching the instrumentation restarts callgrind's summary line; its totals line keeps the sum.
echo "== key-path instructions under callgrind, $key_presses presses each, $runs runs each" >&2
for run in $(seq "$runs"); do
    for name in calquo floor; do
        file=$out/callgrind.keys.$name.$run
        start_callgrind $name "$file" --instr-atstart=no
        "$xbench" focus "$(title_of $name)"
        "$xbench" presses "$pid" "$(title_of $name)" "$key_warmup"
        "$xbench" settle "$pid" "$(title_of $name)" 300 600
        instrumentation on
        "$xbench" presses "$pid" "$(title_of $name)" "$key_presses"
        "$xbench" settle "$pid" "$(title_of $name)" 300 600
        instrumentation off
        close_and_wait "$(title_of $name)"
        awk -v n="$key_presses" '/^totals:/ { printf "%.0f\n", $2 / n }' "$file" \
            >>"$out/key_instructions.$name"
    done
done
counted key_instructions "instructions a key press costs, repaint included" \
    "$goal_key_instructions" 3 "\"presses\": $key_presses, "

session_total=$((session_rounds * session_presses))
echo "== long session: $session_total keypad presses into one Calquo" >&2
"$calquo" &
pid=$!
"$xbench" settle "$pid" Calquo 500 60
"$xbench" session "$pid" Calquo "$session_rounds" "$session_presses" | tee "$out/session" >&2
close_and_wait Calquo
first=$(awk 'NR == 1 { print $2 }' "$out/session")
growth=$(awk -v first="$first" 'NR > 1 && $2 - first > max { max = $2 - first } END { print max + 0 }' \
    "$out/session")
verdict=ok
if [ "$growth" -gt "$goal_growth_kib" ]; then
    verdict=MISSED
    failed+=("long-session growth")
fi
rows+=("RSS growth over $((session_total - session_presses)) keypad presses, after the first $session_presses|$growth KiB|—|—|≤ $goal_growth_kib KiB|$verdict")
json+=("\"long_session\": {\"presses\": $session_total, \"rss_kib\": [$(cut -d' ' -f2 "$out/session" | paste -sd,)], \"growth_kib\": $growth, \"goal_kib\": $goal_growth_kib}")

{
    echo
    echo "| figure | Calquo | floor | ratio | goal | |"
    echo "|---|---|---|---|---|---|"
    for line in "${rows[@]}"; do
        echo "| ${line//|/ | } |"
    done
} | sed 's/  *|/ |/g'
json_file=$build/bench.json
{
    echo "{"
    echo "  \"mode\": \"$mode\","
    last=$((${#json[@]} - 1))
    for i in "${!json[@]}"; do
        if [ "$i" -lt "$last" ]; then echo "  ${json[$i]},"; else echo "  ${json[$i]}"; fi
    done
    echo "}"
} >"$json_file"
echo "The figures as JSON: $json_file" >&2

if [ ${#failed[@]} -gt 0 ]; then
    echo "bench: FAIL: past the goal:" >&2
    printf '  %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "bench: PASS: every figure within its goal" >&2
