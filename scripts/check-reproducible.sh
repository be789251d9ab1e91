#!/usr/bin/env bash
# Checks that the release is reproducible: makes it twice from the commit checked out and
# compares the files by their SHA-256 sums.
#   1. scripts/release.sh --no-test here, in dist/;
#   2. scripts/release.sh --no-test in a fresh clone of the same commit in another folder
#      (build-repro/clone), later, with another umask, locale and time zone.
# Every file must be bit-identical. On a mismatch it names the file and where its bytes
# differ: the first differing offsets, and diffoscope's report of what differs inside.
# It runs none of the test suites (the hardening check stays): scripts/test.sh and
# scripts/build-windows.sh --test test the same sources, CI runs them just before, and
# scripts/release.sh tests the files it makes.
#   scripts/check-reproducible.sh
set -euo pipefail
exec </dev/null
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# It took 78 s on two loaded cores with the Windows toolkit built before; building that as well
# takes much longer.
calquo_limit_script 3600 "$0" "$@"
root=$(calquo_root)
[ $# = 0 ] || { echo "usage: $0" >&2; exit 2; }
started=$SECONDS
step() { echo "== $* ($((SECONDS - started)) s)" >&2; }

step "first build, in $root"
bash "$root/scripts/release.sh" --no-test
first=$root/dist

commit=$(git -C "$root" rev-parse HEAD)
second_root=$root/build-repro/clone
step "second build, of $commit in $second_root"
rm -rf "$root/build-repro"
git clone -q --no-hardlinks "$root" "$second_root"
git -C "$second_root" checkout -q --detach "$commit"
calquo_require_locales
(
    umask 0077
    export LC_ALL=cs_CZ.UTF-8 TZ=Asia/Kathmandu
    bash "$second_root/scripts/release.sh" --no-test
)
second=$second_root/dist

# Where two files differ: the first differing bytes, then what diffoscope finds inside them.
report_difference() {
    local a=$1 b=$2 count
    echo "MISMATCH: $(basename "$a"): $(stat -c %s "$a") and $(stat -c %s "$b") bytes" >&2
    count=$(cmp -l "$a" "$b" 2>/dev/null | wc -l || true)
    echo "  $count differing bytes in the common length; the first (offset from 0: byte, byte):" >&2
    cmp -l "$a" "$b" 2>/dev/null | head -n 16 |
        awk 'function octal(s,  v, i) { for (i = 1; i <= length(s); i++) v = v * 8 + substr(s, i, 1); return v }
            { printf "  0x%08x: 0x%02x 0x%02x\n", $1 - 1, octal($2), octal($3) }' >&2 ||
        true
    if [ "$(id -u)" -eq 0 ] || command -v diffoscope >/dev/null; then
        calquo_require_packages diffoscope-minimal
        echo "  diffoscope:" >&2
        { diffoscope --text - "$a" "$b" || true; } | head -n 400 >&2 || true
    fi
}

step "comparing"
echo "First build ($first):" >&2
cat "$first/SHA256SUMS" >&2
echo "Second build ($second):" >&2
cat "$second/SHA256SUMS" >&2
mismatches=0
names=$(awk '{ print $2 }' "$first/SHA256SUMS")
[ "$names" = "$(awk '{ print $2 }' "$second/SHA256SUMS")" ] ||
    fail "the two builds made different files"
for name in $names; do
    if ! cmp -s "$first/$name" "$second/$name"; then
        report_difference "$first/$name" "$second/$name"
        mismatches=$((mismatches + 1))
    fi
done
[ "$mismatches" = 0 ] || fail "$mismatches of $(wc -w <<<"$names") release files differ between the builds"
cmp -s "$first/SHA256SUMS" "$second/SHA256SUMS" || fail "the SHA256SUMS files differ"
echo "PASS: two builds of $commit made identical files ($((SECONDS - started)) s):"
cat "$first/SHA256SUMS"
