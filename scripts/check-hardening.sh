#!/usr/bin/env bash
# Checks the hardening of the Linux program, from its build folder and from its package.
#   scripts/check-hardening.sh BUILD_DIR calquo_<version>_<amd64|arm64>.deb
# The package's architecture says which marks the code carries; an arm64 one is read with the
# cross binutils (binutils-aarch64-linux-gnu).
# 1. The flags. Every compile command of BUILD_DIR (its compile_commands.json) carries the
#    hardening flags dpkg-buildflags gives for hardening=+all on the package's architecture (not
#    its -g, -O2 and prefix map, which belong to the build type and to
#    cmake/reproducible.cmake), stack clash and control-flow protection (-fcf-protection on
#    amd64, -mbranch-protection=standard on arm64) and position-independent code; the
#    program's link has -z relro, -z now and -pie.
# 2. The packaged binary, read by hardening-check: PIE, stack protector, read-only relocations
#    and immediate binding. Its other lines are printed but not trusted: it finds no protected
#    libc calls (the program's few have object sizes the compiler cannot see), and no
#    stack-clash probes (no frame here is large enough to need one).
# 3. The code, where it shows: the packaged binary calls __stack_chk_fail, and every global
#    function of the program begins with its architecture's landing mark: endbr64 on amd64;
#    on arm64 paciasp (which signs the return address and is a branch target too) or, in a
#    function that keeps its return address in its register, bti c (read from the build's
#    unstripped program, whose code is checked to be the packaged one's).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=$1
deb=$2
export LC_ALL=C  # sort and join must agree on the order of symbol names
arch=$(dpkg-deb --field "$deb" Architecture)
case "$arch" in
    amd64) cross="" control_flow=-fcf-protection marks="endbr64" ;;
    arm64) cross=aarch64-linux-gnu- control_flow=-mbranch-protection=standard marks="paciasp|bti" ;;
    *) fail "$deb: no hardening marks known for architecture [$arch]" ;;
esac
if [ -n "$cross" ]; then
    calquo_require_packages devscripts dpkg-dev "binutils-${cross%-}"
else
    calquo_require_packages devscripts dpkg-dev binutils
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- 1. the flags -----------------------------------------------------------------------------
[ -f "$build/compile_commands.json" ] ||
    fail "no $build/compile_commands.json: configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
debian_flags() {
    DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" |
        tr ' ' '\n' |
        grep -vE '^(-g|-O[0-9s]?|-ffile-prefix-map=.*|)$' || true
}
mapfile -t compile_flags < <({ debian_flags CPPFLAGS; debian_flags CXXFLAGS;
    printf '%s\n' -fstack-clash-protection "$control_flow"; } | sort -u)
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
# hardening-check disassembles with the objdump it finds first: for arm64, the cross one.
if [ -n "$cross" ]; then
    mkdir "$work/bin"
    ln -s "$(command -v "${cross}objdump")" "$work/bin/objdump"
fi
report=$(PATH=$work/bin:$PATH hardening-check "$program" || true)
echo "${report//"$work/root/"/(package) /}"
for line in "Position Independent Executable" "Stack protected" "Read-only relocations" \
    "Immediate binding"; do
    grep -q "^ $line: yes" <<<"$report" || fail "hardening-check: $line is not yes"
done

# --- 3. the code ------------------------------------------------------------------------------
imports=$("${cross}objdump" -T "$program")
grep -qw __stack_chk_fail <<<"$imports" || fail "the packaged program does not call __stack_chk_fail"
fortified=$(awk '$NF ~ /^__.*_chk$/ && $NF != "__stack_chk_fail" { print $NF }' <<<"$imports")
echo "Fortified libc calls imported: ${fortified:-none}" >&2
unstripped=$build/calquo
"${cross}objcopy" -O binary --only-section=.text "$unstripped" "$work/built.text"
"${cross}objcopy" -O binary --only-section=.text "$program" "$work/packaged.text"
cmp -s "$work/built.text" "$work/packaged.text" ||
    fail "the code of $unstripped is not the packaged program's"
# Global functions of the program (not the C runtime's start-up code) and their first
# instruction. Functions only ever called directly (local ones, cold parts) need no mark.
"${cross}nm" --defined-only "$unstripped" |
    awk '$2 ~ /^[TW]$/ && $3 !~ /^_(start|init|fini)$/ { print $3 }' |
    sort >"$work/global"
"${cross}objdump" -d --no-show-raw-insn "$unstripped" |
    awk '/^[0-9a-f]+ <[^>]*>:$/ { name = substr($2, 2, length($2) - 3); getline; print name, $2 }' |
    sort >"$work/entries"
total=$(join "$work/global" "$work/entries" | wc -l)
without=$(join "$work/global" "$work/entries" |
    awk -v marks="^($marks)\$" '$2 !~ marks { print $1 }')
[ "$total" -gt 0 ] || fail "no global function found in $unstripped"
[ -z "$without" ] ||
    fail "global functions without ${marks//|/ or }: $(c++filt <<<"$without" | paste -sd' ')"
echo "Code: __stack_chk_fail called; all $total global functions begin with ${marks//|/ or }" >&2
echo "PASS: hardening of $(basename "$deb")"
