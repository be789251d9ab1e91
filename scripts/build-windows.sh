#!/usr/bin/env bash
# Cross-builds the Windows executable, build-windows/Calquo.exe: one self-contained, stripped
# 64-bit program that needs only system DLLs. Installs what is missing (as root), gets the
# static Windows toolkit from scripts/windows-toolkit.sh (built once, then reused from its
# cache) and builds with cmake/mingw-w64-x86_64.cmake.
#
#   scripts/build-windows.sh           build
#   scripts/build-windows.sh --test    build, then run the Windows tests under Wine: the test
#                                      programs, the resource and printf checks, and the real
#                                      program started and closed from outside
#
# Without a display the tests start a virtual X server (Xvfb) themselves. Wine runs in a
# prefix of its own, build-windows/wine, made on first use.
set -euo pipefail
exec </dev/null
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(calquo_root)
build=$root/build-windows

case "${1:-}" in
    "") testing=0 ;;
    --test) testing=1 ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

started=$SECONDS
step() { echo "== $* ($((SECONDS - started)) s)" >&2; }

if [ "$testing" = 1 ]; then
    calquo_require_packages "${CALQUO_WINDOWS_BUILD_PACKAGES[@]}" "${CALQUO_WINDOWS_TEST_PACKAGES[@]}"
    # Wine gives a program the regional settings of the locale it starts in, if the system has it.
    calquo_require_locales
else
    calquo_require_packages "${CALQUO_WINDOWS_BUILD_PACKAGES[@]}"
fi

step "the Windows toolkit"
toolkit=$(bash "$root/scripts/windows-toolkit.sh" | tail -n 1)
[ -f "$toolkit/bin/wx-config" ] || { echo "FAIL: no toolkit at [$toolkit]" >&2; exit 1; }

step "building in $build"
options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DwxWidgets_ROOT_DIR="$toolkit"
         -DCMAKE_BUILD_TYPE=Release -DCALQUO_WERROR=ON)
if [ "$testing" = 1 ]; then
    # The start test closes the program's window from outside with a native X client, the
    # layout test presses keys with another, and the hung clipboard's test owns the clipboard
    # with a third.
    mkdir -p "$build"
    g++ -O2 -Wall -Wextra -Werror "$root/tests/close_window.cpp" -lX11 -o "$build/close_window"
    g++ -O2 -Wall -Wextra -Werror "$root/tests/press_keys.cpp" -lX11 -lXtst -o "$build/press_keys"
    g++ -O2 -Wall -Wextra -Werror "$root/tests/hung_clipboard_owner.cpp" -lX11 \
        -o "$build/hung_clipboard_owner"
    options+=(-DCALQUO_TESTS=ON -DCALQUO_CLOSE_WINDOW="$build/close_window"
              -DCALQUO_PRESS_KEYS="$build/press_keys"
              -DCALQUO_HUNG_CLIPBOARD_OWNER="$build/hung_clipboard_owner")
else
    options+=(-DCALQUO_TESTS=OFF)
fi
calquo_build "$build" "${options[@]}"  # the link strips the executable
echo "Built $build/Calquo.exe ($(stat -c %s "$build/Calquo.exe") bytes)" >&2
[ "$testing" = 1 ] || exit 0

# --- the tests, under Wine -------------------------------------------------------------------
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
export WINEPREFIX=$build/wine WINEARCH=win64 WINEDEBUG=-all
# No .NET or HTML engine: nothing here uses them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Runs a command on a display, then waits until Wine's processes of the prefix have ended, so
# that none outlives the virtual X server it was started on. Once the prefix exists, Wine's
# server and its system processes are started first, apart from the command's output, and
# kept for the whole session: started by a test program, they would hold its output open (and
# ctest waiting) until the server shut down, and a test program starting just then could find
# no server to connect to.
wine_session() {
    # shellcheck disable=SC2016
    calquo_with_display bash -c '
        wine=$1
        shift
        kept=0
        if [ -f "$WINEPREFIX/system.reg" ]; then
            wineserver --persistent && "$wine" wineboot </dev/null >/dev/null 2>&1 && kept=1
        fi
        "$@"; status=$?
        if [ $kept = 1 ]; then wineserver --kill; fi
        # Wine'"'"'s processes of the prefix end with its server; one that does not is killed.
        if ! timeout 30 wineserver --wait; then
            echo "wine_session: Wine'"'"'s server still ran 30 s after the command: killing it" >&2
            wineserver --kill=9
            timeout 10 wineserver --wait || echo "wine_session: it still runs" >&2
        fi
        exit $status' wine_session "$wine" "$@"
}

# The prefix's settings, as reg add arguments: key, value name, type, data.
# - The virtual X server has no window manager, for which Wine would wait up to two seconds
#   whenever it hides a window (every window test would take that long). Unmanaged windows
#   Wine places, shows and focuses itself.
# - A program that crashes ends at once with its report on stderr, rather than waiting behind
#   a crash dialog nobody can close.
prefix_settings=(
    'HKCU\Software\Wine\X11 Driver' Managed REG_SZ N
    'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0
)
marker=$WINEPREFIX/.calquo-prefix-settings
# A server left over from an interrupted run.
timeout 30 wineserver -k 2>/dev/null || timeout 10 wineserver -k9 2>/dev/null || true
if [ "$(cat "$marker" 2>/dev/null)" != "${prefix_settings[*]}" ]; then
    step "making the Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    # shellcheck disable=SC2016
    if ! wine_session bash -c '
            wine=$1
            shift
            "$wine" wineboot --init || exit 1
            while [ $# -gt 0 ]; do
                "$wine" reg add "$1" /v "$2" /t "$3" /d "$4" /f || exit 1
                shift 4
            done' make_prefix "$wine" "${prefix_settings[@]}" >"$build/wine-prefix.log" 2>&1
    then
        cat "$build/wine-prefix.log" >&2
        echo "FAIL: could not make the Wine prefix $WINEPREFIX" >&2
        exit 1
    fi
    echo "${prefix_settings[*]}" >"$marker"
fi

step "the Windows tests under Wine"
log=$build/wine-tests.log
status=0
# They took 2 minutes on two loaded cores, each test under a limit of its own; the whole run
# is stopped after 20 minutes.
limit=1200
wine_session timeout --kill-after=30 "$limit" ctest --test-dir "$build" --output-on-failure \
    --timeout 900 --parallel "$(nproc)" 2>&1 | tee "$log" || status=$?
[ "$status" != 124 ] || echo "FAIL: the Windows tests did not finish within $limit s" >&2
# One line a test, from ctest's "n/N Test #i: name ....   Passed  0.1 sec".
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) \.* *\([^ ].*\)$/\1 \2/p' "$log" |
    while read -r name result; do
        case "$result" in
            Passed*) echo "PASS: $name" ;;
            *) echo "FAIL: $name ($result)" ;;
        esac
    done
if [ "$status" -ne 0 ]; then
    echo "FAIL: the Windows tests under Wine ($((SECONDS - started)) s); log in $log" >&2
    exit 1
fi
echo "PASS: $build/Calquo.exe and its tests under Wine ($((SECONDS - started)) s)"
