#!/usr/bin/env bash
# Checks the hardening and the reproducibility of the Windows executable, read from its PE
# header and its import table (objdump -p):
#   - ASLR with a high-entropy 64-bit address space, and no execution of data pages: the DLL
#     characteristics DYNAMIC_BASE, HIGH_ENTROPY_VA and NX_COMPAT;
#   - no build time: the header's time stamp is 0, so building the same sources again gives
#     the same bytes;
#   - the stack protector, from the static runtime: the program carries libssp's failure
#     handler (only linked in when compiled code calls it) and imports no runtime DLL.
# Usage: windows_pe_test.sh Calquo.exe [objdump]
set -euo pipefail
exe=$1
objdump=${2:-x86_64-w64-mingw32-objdump}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

header=$(TZ=UTC "$objdump" -p "$exe")
field() { sed -n "\\|^$1[[:space:]]| { s|^$1[[:space:]]*||p; q }" <<<"$header"; }

characteristics=$((0x$(field DllCharacteristics)))
for flag in 0x20:HIGH_ENTROPY_VA 0x40:DYNAMIC_BASE 0x100:NX_COMPAT; do
    (( characteristics & ${flag%%:*} )) || fail "DllCharacteristics $(field DllCharacteristics) lack ${flag#*:}"
done

# The COFF header's TimeDateStamp, 4 bytes at 8 past the "PE\0\0" signature whose offset is at
# 0x3c; objdump shows it as a date, 0 as the start of 1970.
bytes() { od -An -tu4 -j "$1" -N 4 "$exe" | tr -d ' '; }
stamp=$(bytes $(($(bytes 60) + 8)))
[ "$stamp" = 0 ] || fail "the header holds a build time: $stamp ($(field Time/Date))"

dlls=$(sed -n 's/^\tDLL Name: //p' <<<"$header")
[ -n "$dlls" ] || fail "no imports read from $exe"
runtime=$(grep -iE '^lib|^(msvcp|vcruntime)' <<<"$dlls" || true)
[ -z "$runtime" ] || fail "imports runtime DLLs: $(paste -sd' ' <<<"$runtime")"
grep -qa 'stack smashing detected' "$exe" ||
    fail "no stack protector: libssp's __stack_chk_fail is not linked in"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "PASS: PE: DllCharacteristics $(field DllCharacteristics) (HIGH_ENTROPY_VA DYNAMIC_BASE" \
    "NX_COMPAT), time stamp 0, stack protector linked statically; imports $(paste -sd' ' <<<"$dlls")"
