#!/usr/bin/env bash
# Measures Calquo.exe's start-up under Wine against its floor, bench/floor.cpp built for Windows
# with the calculator's manifest; both built alike in build-bench-windows/ and run in one virtual
# X server and one Wine prefix, each shown, settled and closed from outside:
#   requests   the requests Wine's server answers from the program's exec to its exit, one run
#              each: every one is a round trip to another process, where Windows does most of the
#              same work within the program, so their count says what the program asks of Wine
#              almost whatever the machine's load
#   CPU time   the CPU time of the program's process from exec to exit (perf's task-clock),
#              which is mostly the kernel's part of those round trips; several runs each,
#              interleaved, medians
# Prints one table. No figure has a goal and CI runs none: the instructions inside Wine cannot be
# counted, and the times swing on a shared machine, so only the ratios of one run count.
#   scripts/bench-wine.sh
# It needs the Wine prefix scripts/build-windows.sh --test makes, which it copies.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(calquo_root)
build=$root/build-bench-windows
runs=9

[ $# -eq 0 ] || { echo "usage: scripts/bench-wine.sh" >&2; exit 2; }

if [ -z "${CALQUO_BENCH_XVFB:-}" ]; then
    calquo_require_packages "${CALQUO_BUILD_PACKAGES[@]}" "${CALQUO_WINDOWS_BUILD_PACKAGES[@]}" \
        "${CALQUO_WINDOWS_TEST_PACKAGES[@]}" libxdamage-dev linux-perf
    [ -f "$root/build-windows/wine/system.reg" ] ||
        fail "no Wine prefix: run scripts/build-windows.sh --test once first"
    toolkit=$(bash "$root/scripts/windows-toolkit.sh" | tail -n 1)
    calquo_build "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DwxWidgets_ROOT_DIR="$toolkit" -DCMAKE_BUILD_TYPE=Release -DCALQUO_WERROR=ON \
        -DCALQUO_TESTS=OFF -DCALQUO_BENCH=ON >&2
    # The X helper of scripts/bench.sh, in its build directory.
    calquo_build "$root/build-bench" -DCALQUO_TESTS=OFF -DCALQUO_WERROR=ON -DCALQUO_BENCH=ON >&2
    # A copy of the tests' prefix, with their settings, so that neither run disturbs the other.
    if [ ! -f "$build/wine/system.reg" ]; then
        rm -rf "$build/wine"
        cp -a "$root/build-windows/wine" "$build/wine"
    fi
    status=0
    CALQUO_BENCH_XVFB=1 calquo_with_display bash "${BASH_SOURCE[0]}" || status=$?
    exit "$status"
fi

export WINEPREFIX=$build/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
xbench=$root/build-bench/bench/xbench
out=$build/bench-out
rm -rf "$out"
mkdir -p "$out"
server=""
trap '[ -z "$server" ] || wineserver -k 2>/dev/null || true' EXIT

exe_of() { if [ "$1" = calquo ]; then echo "$build/Calquo.exe"; else echo "$build/bench/calquo_floor.exe"; fi; }
title_of() { if [ "$1" = calquo ]; then echo Calquo; else echo "Calquo floor"; fi; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# Starts Wine's server for the prefix, with OPTIONS, and its system processes, so that neither
# counts to the first program: start_server LOG [OPTION...]. The server goes to the background
# once programs can reach it, writing what it traces to LOG.
start_server() {
    local log=$1
    shift
    wineserver -p "$@" 2>"$log"
    server=1
    "$wine" wineboot </dev/null >/dev/null 2>&1
}

stop_server() {
    wineserver -k 2>/dev/null || true
    timeout 60 wineserver -w || { echo "bench-wine: Wine's server did not end" >&2; exit 1; }
    server=""
}

# Waits until the program running as process PROGRAM has shown its window and settled, then
# closes the window and waits for process STARTED, the program or what started it, to end with
# status 0: settle_and_close PROGRAM STARTED NAME
settle_and_close() {
    "$xbench" settle "$1" "$(title_of "$3")" 1000 120
    "$xbench" close "$(title_of "$3")"
    local status=0
    wait "$2" || status=$?
    [ "$status" = 0 ] || { echo "bench-wine: $3 ended with status $status" >&2; exit 1; }
}

echo "== requests to Wine's server, one run each" >&2
start_server "$out/server.log" -d2
for name in calquo floor; do
    before=$(wc -l <"$out/server.log")
    "$wine" "$(exe_of $name)" </dev/null >/dev/null 2>&1 &
    settle_and_close $! $! $name
    # The server writes a line for each request it answers: "THREAD: request( ARGUMENTS )".
    tail -n +"$((before + 1))" "$out/server.log" | grep -cE '^[0-9a-f]+: [a-z_]+\(' >"$out/requests.$name"
done
stop_server

echo "== CPU time from exec to exit, $runs runs each" >&2
start_server /dev/null
for run in $(seq "$runs"); do
    for name in calquo floor; do
        perf stat -e task-clock -x, -o "$out/perf.$name.$run" "$wine" "$(exe_of $name)" \
            </dev/null >/dev/null 2>&1 &
        # perf starts the program as its child.
        perf=$! program=""
        for _ in $(seq 500); do
            program=$(cat /proc/$perf/task/*/children 2>/dev/null | tr -d ' ')
            [ -n "$program" ] && break
            sleep 0.01
        done
        [ -n "$program" ] || { echo "bench-wine: $name did not start" >&2; exit 1; }
        settle_and_close "$program" "$perf" "$name"
        awk -F, '$3 == "task-clock" { print $1 }' "$out/perf.$name.$run" >>"$out/cpu.$name"
    done
done
stop_server

requests_calquo=$(cat "$out/requests.calquo") requests_floor=$(cat "$out/requests.floor")
cpu_calquo=$(median <"$out/cpu.calquo") cpu_floor=$(median <"$out/cpu.floor")
echo "calquo: $(paste -sd' ' "$out/cpu.calquo")" >&2
echo "floor: $(paste -sd' ' "$out/cpu.floor")" >&2
echo
echo "| figure | Calquo.exe | floor | ratio |"
echo "|---|---|---|---|"
echo "| requests to Wine's server from exec to exit | $requests_calquo | $requests_floor | $(ratio "$requests_calquo" "$requests_floor") |"
echo "| CPU time from exec to exit, median of $runs | $cpu_calquo ms | $cpu_floor ms | $(ratio "$cpu_calquo" "$cpu_floor") |"
