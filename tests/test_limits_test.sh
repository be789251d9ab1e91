#!/usr/bin/env bash
# Every test has a time limit, and a test past it is reported by ctest by name, as a timeout,
# with what it printed:
#   1. every test of the build directory given, as ctest lists it (each test of a test program
#      one by one), has a TIMEOUT property;
#   2. in a small project of its own that takes its limits from cmake/test-limits.cmake, a test
#      whose command never returns, added with no limit of its own, fails as a timeout once the
#      project's default has passed, named, with the line it printed about what it waits for,
#      while the other test passes.
#
#   test_limits_test.sh CMAKE CTEST BUILD_DIR SOURCE_DIR
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
cmake=$1
ctest=$2
build=$3
source_dir=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- 1. the build's tests ---------------------------------------------------------------------
"$ctest" --test-dir "$build" --show-only=json-v1 >"$work/tests.json"
unlimited=$(/usr/bin/python3 -c '
import json, sys
tests = json.load(open(sys.argv[1]))["tests"]
if not tests:
    sys.exit("no tests listed")
for test in tests:
    limits = [p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"]
    if not limits or float(limits[0]) <= 0:
        print(test["name"])
' "$work/tests.json") || fail "ctest's list of the tests could not be read"
[ -z "$unlimited" ] || fail "tests without a time limit (TIMEOUT): $(tr "\n" " " <<<"$unlimited")"
echo "ok: every test of $build has a time limit"

# --- 2. a test that hangs ---------------------------------------------------------------------
limit=3
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<PROJECT
cmake_minimum_required(VERSION 3.25)
project(hang NONE)
enable_testing()
include("$source_dir/cmake/test-limits.cmake")
calquo_test_limits($limit)
calquo_limit_tests_at_end()
add_test(NAME answers COMMAND true)
add_test(NAME waits_for_an_answer
         COMMAND bash -c "echo 'waiting for an answer that never comes'; exec sleep 600")
PROJECT
"$cmake" -S "$work/project" -B "$work/build" >/dev/null
status=0
"$ctest" --test-dir "$work/build" --output-on-failure >"$work/ctest.log" 2>&1 || status=$?
cat "$work/ctest.log"
[ "$status" != 0 ] || fail "ctest passed a test that never returns"
reported=$(sed -nE 's/.* Test +#[0-9]+: waits_for_an_answer \.+\*\*\*Timeout +([0-9.]+) sec.*/\1/p' \
    "$work/ctest.log")
[ -n "$reported" ] || fail "ctest did not report waits_for_an_answer as a timeout"
awk -v t="$reported" -v l="$limit" 'BEGIN { exit !(t >= l && t < l + 5) }' ||
    fail "waits_for_an_answer was stopped after $reported s, not at its limit of $limit s"
grep -qx "waiting for an answer that never comes" "$work/ctest.log" ||
    fail "ctest did not show what the test printed"
grep -qE "Test +#[0-9]+: answers \.+ +Passed" "$work/ctest.log" ||
    fail "the test that returns did not pass"
echo "ok: a test that never returns is reported by name as a timeout after $reported s"
