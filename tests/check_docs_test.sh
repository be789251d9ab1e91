#!/usr/bin/env bash
# The documents' check itself, on a copy of the tree: it passes on the tree as it is, and fails,
# naming each fault, when a document names a path that does not exist or a file has no line in
# the tree map; in a git checkout and in a plain folder (a release's unpacked sources) alike.
# Usage: check_docs_test.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/common.sh
source "$root/scripts/common.sh"  # fail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Copies the project's files, without its build folders, into a fresh folder.
copy_tree() {
    local to=$1
    mkdir -p "$to"
    (cd "$root" && find . -path ./.git -prune -o -path './build*' -prune -o -path ./dist -prune \
        -o -type f -print | tar -cf - -T -) | tar -xf - -C "$to"
}

# Runs the check in a copy; says whether it failed and what it printed: check MODE FAULT
check() {
    local mode=$1 fault=$2 tree=$work/$1-$2
    copy_tree "$tree"
    if [ "$mode" = git ]; then
        git -C "$tree" init -q && git -C "$tree" add -A
    fi
    # shellcheck disable=SC2016  # the backquotes are the documents' own
    case $fault in
        none) ;;
        stale-path) echo 'Read `src/gone.cpp` and tests/gone_test.sh.' >>"$tree/README.md" ;;
        stale-pattern) echo 'See `docs/gone-*.png`.' >>"$tree/docs/testing.md" ;;
        unlisted-file) touch "$tree/src/unlisted.cpp" ;;
        no-map) sed -i 's/^## The tree$/## Some tree/' "$tree/CONTRIBUTING.md" ;;
    esac
    status=0
    output=$(bash "$tree/scripts/check-docs.sh" 2>&1) || status=$?
}

# Each fault, and what the check must name for it.
rows=(
    "none|"
    "stale-path|README.md:.*: src/gone.cpp does not exist"
    "stale-path|README.md:.*: tests/gone_test.sh does not exist"
    "stale-pattern|docs/testing.md:.*: docs/gone-\*.png matches no file"
    "unlisted-file|src/unlisted.cpp is not in the tree map"
    "no-map|no section \"## The tree\""
)
for mode in git plain; do
    for row in "${rows[@]}"; do
        fault=${row%%|*}
        expected=${row#*|}
        check "$mode" "$fault"
        if [ "$fault" = none ]; then
            if [ "$status" -ne 0 ]; then
                echo "FAIL ($mode): the check fails on the tree as it is: $output" >&2
                failures=$((failures + 1))
            fi
        elif [ "$status" -eq 0 ] || ! grep -q -- "$expected" <<<"$output"; then
            echo "FAIL ($mode, $fault): expected a failure naming \"$expected\", got" \
                "status $status: $output" >&2
            failures=$((failures + 1))
        fi
        rm -rf "$work/$mode-$fault"
    done
done
[ "$failures" -eq 0 ] || fail "$failures case(s) of the documents' check went wrong"
echo "PASS: the documents' check passes on the tree and names every planted fault"
