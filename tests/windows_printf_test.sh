#!/usr/bin/env bash
# Checks that the Windows executable writes its numbers with mingw-w64's own printf family,
# which prints every digit of a long fixed-notation result, and not with the system C
# runtime's (msvcrt.dll pads the digits beyond the 17th with zeros). Wine's runtime prints
# exactly, so a run under Wine cannot show this; the linked code can.
#
# A result goes through wxString::Format, the wide-character path: wxVsnprintf, then the
# toolkit's own positional-argument formatter wxCRT_VsnprintfW, which hands each number to
# snprintf. So:
#   1. the executable imports no function of any DLL's printf family that writes to memory
#      (sprintf, snprintf, _vsnprintf, swprintf, _vsnwprintf, vswprintf, ...); were the
#      toolkit built to format through the runtime's wide functions, they would show here;
#   2. in the toolkit library, the object that defines wxCRT_VsnprintfW refers to mingw-w64's
#      __mingw_vsnprintf and to no other function of the printf family.
# Usage: windows_printf_test.sh Calquo.exe libwx_baseu-3.2-x86_64-w64-mingw32.a [objdump] [nm]
set -euo pipefail
exe=$1
toolkit_base=$2
objdump=${3:-x86_64-w64-mingw32-objdump}
nm=${4:-x86_64-w64-mingw32-nm}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[ -f "$toolkit_base" ] || { fail "no toolkit library [$toolkit_base]"; exit 1; }

# 1. Imports: "DLL Name: X" starts each DLL's list of "hint name" lines.
imports=$("$objdump" -p "$exe" | awk '
    /^\tDLL Name: / { dll = $3; next }
    /^$/ { dll = "" }
    dll != "" && /^\t[0-9a-f]+\t +[0-9]+  / { print dll ": " $3 }')
[ -n "$imports" ] || fail "no imports read from $exe"
# Formatting into memory: an "s" (string) then letters, then "printf".
memory_printf=$(grep -E ': _*[a-z_]*s[a-z]*printf' <<<"$imports" || true)
[ -z "$memory_printf" ] || fail "imports formatting into memory from a DLL: $(paste -sd' ' <<<"$memory_printf")"

# 2. The toolkit's wide formatter.
formatter=$("$nm" -A "$toolkit_base" 2>/dev/null |
    awk '$2 == "T" && $3 ~ /^_Z16wxCRT_VsnprintfW/ { sub(/:[^:]*$/, "", $1); print $1 }' |
    sed 's/.*://')
if [ -z "$formatter" ]; then
    fail "no object of $toolkit_base defines wxCRT_VsnprintfW (the toolkit formats otherwise)"
else
    references=$("$nm" -A "$toolkit_base" 2>/dev/null |
        awk -v member="$formatter" '{ split($1, p, ":"); if (p[2] == member && $2 == "U") print $3 }' |
        grep -i 'printf' || true)
    grep -qx '__mingw_vsnprintf' <<<"$references" ||
        fail "$formatter does not use __mingw_vsnprintf; it refers to: $(paste -sd' ' <<<"$references")"
    others=$(grep -v '^__mingw_' <<<"$references" || true)
    [ -z "$others" ] || fail "$formatter uses the runtime's printf: $(paste -sd' ' <<<"$others")"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "PASS: printf: no memory-formatting printf imported; wxCRT_VsnprintfW ($formatter) formats with __mingw_vsnprintf"
