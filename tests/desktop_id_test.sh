#!/usr/bin/env bash
# Installs the build into a prefix of its own, as the package lays it out, and starts the
# installed program as its desktop entry says, on weston (Wayland) and under X11 (openbox on a
# virtual X server), each started by tests/desktop.sh. A desktop finds a running window's
# entry, and with it the icon of the window in its task switcher, by the window's application
# id on Wayland (xdg_toplevel.set_app_id, read from the protocol log) and its WM_CLASS under
# X11 (read with xprop): both must be the entry's file name without .desktop, which the entry
# also gives as its StartupWMClass and the AppStream metainfo as the desktop id it launches.
# The window keeps its title, and under X11 it closes from outside with status 0.
#
#   desktop_id_test.sh CMAKE BUILD_DIR CLOSE_WINDOW
set -euo pipefail
# shellcheck source=tests/program.sh
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"

# Second stage, on a desktop: desktop_id_test.sh --on-desktop PROGRAM ID CLOSE_WINDOW
if [ "${1:-}" = --on-desktop ]; then
    program=$2
    id=$3
    CALQUO_CLOSE_WINDOW=$4
    log=$(mktemp)
    trap 'calquo_stop; rm -f "$log"' EXIT
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        WAYLAND_DEBUG=client calquo_start "$program" 2>"$log"
        # The string argument of the last request of a kind: sent REQUEST
        sent() {
            sed -nE "s/.* -> [a-z0-9_]+@[0-9]+\.$1\(\"(.*)\"\)\$/\1/p" "$log" | tail -n 1
        }
        calquo_wait grep -q "set_window_geometry" "$log" ||
            fail "no window appeared on $CALQUO_DESKTOP"
        [ "$(sent set_title)" = Calquo ] || fail "the window's title is '$(sent set_title)'"
        app_id=$(sent set_app_id)
        echo "$CALQUO_DESKTOP: application id '$app_id'" >&2
        [ "$app_id" = "$id" ] || fail "the application id is '$app_id', not the entry's '$id'"
    else
        calquo_start "$program"
        calquo_wait_window Calquo || fail "no window titled Calquo appeared"
        wm_class=$(xprop -name Calquo WM_CLASS)
        echo "$CALQUO_DESKTOP: $wm_class" >&2
        [ "$wm_class" = "WM_CLASS(STRING) = \"$id\", \"$id\"" ] ||
            fail "WM_CLASS (instance, class) is not the entry's '$id' twice"
        calquo_close Calquo || fail "the window did not close"
        [ "$CALQUO_STATUS" = 0 ] || fail "exit status $CALQUO_STATUS"
    fi
    exit 0
fi

cmake=$1
build=$2
close_window=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

entries=("$prefix"/share/applications/*.desktop)
[[ ${#entries[@]} = 1 && -f ${entries[0]} ]] || fail "not one desktop entry: ${entries[*]}"
entry=${entries[0]}
id=$(basename "$entry" .desktop)
# A key of the entry's one group, [Desktop Entry].
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key StartupWMClass)" = "$id" ] ||
    fail "the entry's StartupWMClass is '$(key StartupWMClass)', not its id '$id'"
launchable=$(sed -nE 's|.*<launchable type="desktop-id">(.*)</launchable>.*|\1|p' \
    "$prefix/share/metainfo/$id.metainfo.xml")
[ "$launchable" = "$id.desktop" ] ||
    fail "the metainfo launches '$launchable', not '$id.desktop'"
# The entry starts a program by its name, found on the PATH: here the installed one.
program=$prefix/bin/$(key Exec)
[ -x "$program" ] || fail "the entry's Exec=$(key Exec) is not an installed program"

here=$(dirname "${BASH_SOURCE[0]}")
failed=()
for desktop in weston openbox; do
    bash "$here/desktop.sh" "$desktop" \
        bash "${BASH_SOURCE[0]}" --on-desktop "$program" "$id" "$close_window" ||
        failed+=("$desktop")
done
[ ${#failed[@]} = 0 ] || fail "on ${failed[*]}"
echo "PASS: on Wayland and X11 the window names its desktop entry, $id" >&2
