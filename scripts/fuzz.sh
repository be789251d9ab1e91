#!/usr/bin/env bash
# Builds the fuzzers with clang in build-fuzz/, runs each for a bounded time from a copy of the
# committed seeds, then runs the real program under Valgrind's memcheck. Fails on any finding:
# a crash, a sanitizer report, a leak, a broken rule of the calculator's state, a hang.
#   scripts/fuzz.sh [SECONDS_PER_FUZZER]     (default 60)
# Findings are written to build-fuzz/findings/; replay one with
#   scripts/with-display.sh build-fuzz/fuzz/gui_fuzzer build-fuzz/findings/crash-...
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# The whole run, the builds and memcheck included, took 4 minutes on two loaded cores: it is
# stopped once the fuzzers' own time and ten minutes more have gone by.
calquo_limit_script $((3 * ${1:-60} + 600)) "$0" "$@"
root=$(calquo_root)
seconds=${1:-60}

calquo_require_packages "${CALQUO_BUILD_PACKAGES[@]}" "${CALQUO_TEST_PACKAGES[@]}" \
    "${CALQUO_FUZZ_PACKAGES[@]}"

cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++-14 -DCALQUO_FUZZ=ON \
    -DCALQUO_TESTS=OFF
cmake --build "$root/build-fuzz" --parallel "$(nproc)" --target gui_fuzzer calc_math_fuzzer \
    pasted_number_fuzzer
# memcheck.sh runs the plain build of the program and closes it with the test helper: build/ is
# configured with the tests, as scripts/test.sh configures it, whoever configured it before.
cmake -S "$root" -B "$root/build" -DCALQUO_TESTS=ON -DCALQUO_WERROR=ON
cmake --build "$root/build" --parallel "$(nproc)" --target calquo close_window

# New inputs go to a scratch copy of the seeds, never into the work tree.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=$root/build-fuzz/findings
mkdir -p "$findings"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# The window fuzzer drives the calculator, not what a screen reader reads of it: GTK is kept from
# connecting to the accessibility bus, whose connection it keeps for the life of the process. The
# suppressions name that connection by the function that makes it, which only a full unwinding of
# every allocation finds, which would slow the fuzzer many times over. The window tests check the
# accessibility layer under the sanitizers, with full unwinding.
export NO_AT_BRIDGE=1
# A GTK critical warning is a misuse of the toolkit: it aborts, and so counts as a finding.
export G_DEBUG=fatal-criticals

status=0
for name in gui calc_math pasted_number; do
    cp -r "$root/fuzz/corpus/$name" "$work/$name"
    log=$root/build-fuzz/$name.log
    echo "== ${name}_fuzzer for $seconds s" >&2
    # -timeout: any one input running that long is a hang. A fuzzer still running two minutes
    # past its time is stopped.
    limit=$((seconds + 120))
    fuzzed=0
    calquo_with_display timeout --kill-after=30 "$limit" "$root/build-fuzz/fuzz/${name}_fuzzer" \
        -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$work/$name" >"$log" 2>&1 || fuzzed=$?
    if [ "$fuzzed" != 0 ]; then
        tail -n 60 "$log" >&2
        if [ "$fuzzed" = 124 ] || [ "$fuzzed" = 137 ]; then
            echo "${name}_fuzzer: FAIL: still running after $limit s, and stopped; the whole" \
                "log is in $log" >&2
        else
            echo "${name}_fuzzer: FINDING; the input is in $findings, the whole log in $log" >&2
        fi
        status=1
        continue
    fi
    summary='^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec)|events in|calls$'
    grep -E "$summary" "$log" | sed "/^${name}_fuzzer: /!s/^/${name}_fuzzer: /" >&2
done

echo "== memcheck of the real program" >&2
calquo_with_display bash "$root/fuzz/memcheck.sh" "$root/build" || status=1
exit "$status"
