#!/usr/bin/env bash
# Checks the size of the Windows executable as it ships, stripped, against its budget. The
# toolkit is built with only the features the calculator uses and the link keeps only what
# the program reaches; growth past the budget means code came in that the program does not
# need (a toolkit feature turned on, a lost link option).
# Usage: windows_size_test.sh Calquo.exe budget-in-bytes [strip]
set -euo pipefail
exe=$1
budget=$2
strip=${3:-x86_64-w64-mingw32-strip}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$strip" -o "$work/stripped.exe" "$exe"
size=$(stat -c %s "$work/stripped.exe")
if [ "$size" -gt "$budget" ]; then
    echo "FAIL: the stripped executable is $size bytes, over its budget of $budget bytes" >&2
    exit 1
fi
echo "PASS: the stripped executable is $size bytes, within its budget of $budget bytes"
