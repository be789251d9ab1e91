#!/usr/bin/env bash
# Checks the hardening of the Linux program, from its build folder and from its package.
#   scripts/check-hardening.sh BUILD_DIR calquo_<version>_amd64.deb
# 1. The flags. Every compile command of BUILD_DIR (its compile_commands.json) carries the
#    hardening flags dpkg-buildflags gives for hardening=+all (not its -g, -O2 and prefix map,
#    which belong to the build type and to cmake/reproducible.cmake), stack clash and
#    control-flow protection and position-independent code; the program's link has -z relro,
#    -z now and -pie.
# 2. The packaged binary, read by hardening-check: PIE, stack protector, read-only relocations
#    and immediate binding. Its other lines are printed but not trusted: it finds no protected
#    libc calls (the program's few have object sizes the compiler cannot see), and no
#    stack-clash probes (no frame here is large enough to need one).
# 3. The code, where it shows: the packaged binary calls __stack_chk_fail, and every global
#    function of the program begins with endbr64 (read from the build's unstripped program,
#    whose code is checked to be the packaged one's).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=$1
deb=$2
export LC_ALL=C  # sort and join must agree on the order of symbol names
calquo_require_packages devscripts dpkg-dev binutils
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- 1. the flags -----------------------------------------------------------------------------
[ -f "$build/compile_commands.json" ] ||
    fail "no $build/compile_commands.json: configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
debian_flags() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" | tr ' ' '\n' |
        grep -vE '^(-g|-O[0-9s]?|-ffile-prefix-map=.*|)$' || true
}
mapfile -t compile_flags < <({ debian_flags CPPFLAGS; debian_flags CXXFLAGS;
    printf '%s\n' -fstack-clash-protection -fcf-protection; } | sort -u)
mapfile -t link_flags < <({ debian_flags LDFLAGS; echo -pie; } | sort -u)
[ ${#compile_flags[@]} -ge 5 ] || fail "dpkg-buildflags gave too few flags: ${compile_flags[*]}"
# CMake writes one "command" line per compile.
mapfile -t commands < <(sed -n 's/^ *"command": "\(.*\)",\?$/\1/p' "$build/compile_commands.json")
[ ${#commands[@]} -gt 0 ] || fail "no compile command in $build/compile_commands.json"
absent=0
for command in "${commands[@]}"; do
    words=" $command "
    for flag in "${compile_flags[@]}" "-fPI[CE]"; do
        if ! grep -qE -- " $flag " <<<"$words"; then
            echo "missing $flag: $command" >&2
            absent=$((absent + 1))
        fi
    done
done
[ "$absent" = 0 ] || fail "$absent hardening flag(s) missing from the compile commands"
link=$(cat "$build/CMakeFiles/calquo.dir/link.txt")
for flag in "${link_flags[@]}"; do
    grep -qF -- " $flag " <<<" $link " || fail "the program's link lacks $flag: $link"
done
echo "Flags: ${#commands[@]} compile commands with ${compile_flags[*]} -fPIE/-fPIC;" \
    "the link with ${link_flags[*]}" >&2

# --- 2. the packaged binary -------------------------------------------------------------------
dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/calquo
report=$(hardening-check "$program" || true)
echo "${report//"$work/root/"/(package) /}"
for line in "Position Independent Executable" "Stack protected" "Read-only relocations" \
    "Immediate binding"; do
    grep -q "^ $line: yes" <<<"$report" || fail "hardening-check: $line is not yes"
done

# --- 3. the code ------------------------------------------------------------------------------
imports=$(objdump -T "$program")
grep -qw __stack_chk_fail <<<"$imports" || fail "the packaged program does not call __stack_chk_fail"
fortified=$(awk '$NF ~ /^__.*_chk$/ && $NF != "__stack_chk_fail" { print $NF }' <<<"$imports")
echo "Fortified libc calls imported: ${fortified:-none}" >&2
unstripped=$build/calquo
objcopy -O binary --only-section=.text "$unstripped" "$work/built.text"
objcopy -O binary --only-section=.text "$program" "$work/packaged.text"
cmp -s "$work/built.text" "$work/packaged.text" ||
    fail "the code of $unstripped is not the packaged program's"
# Global functions of the program (not the C runtime's start-up code) and their first
# instruction. Functions only ever called directly (local ones, cold parts) need no endbr64.
nm --defined-only "$unstripped" | awk '$2 ~ /^[TW]$/ && $3 !~ /^_(start|init|fini)$/ { print $3 }' |
    sort >"$work/global"
objdump -d --no-show-raw-insn "$unstripped" |
    awk '/^[0-9a-f]+ <[^>]*>:$/ { name = substr($2, 2, length($2) - 3); getline; print name, $2 }' |
    sort >"$work/entries"
total=$(join "$work/global" "$work/entries" | wc -l)
without=$(join "$work/global" "$work/entries" | awk '$2 != "endbr64" { print $1 }')
[ "$total" -gt 0 ] || fail "no global function found in $unstripped"
[ -z "$without" ] || fail "global functions without endbr64: $(c++filt <<<"$without" | paste -sd' ')"
echo "Code: __stack_chk_fail called; all $total global functions begin with endbr64" >&2
echo "PASS: hardening of $(basename "$deb")"
