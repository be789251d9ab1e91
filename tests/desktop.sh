#!/usr/bin/env bash
# Runs a command on a desktop of its own, started for it and stopped after it:
#
#   desktop.sh weston|mutter|openbox COMMAND [ARGS...]
#
# weston and mutter (GNOME's compositor) are Wayland compositors started headless, and GTK is
# told to use Wayland; openbox is an X11 window manager on a virtual X server. The command's
# exit status is the script's, and it finds the desktop's name in CALQUO_DESKTOP.
# CALQUO_WESTON_OPTIONS adds options to weston's command line. CALQUO_KEYBOARD_LAYOUT gives
# mutter a keyboard layout (as setxkbmap names it); the command runs in mutter's D-Bus session,
# where mutter offers its remote desktop interface, through which keys can be pressed.
set -euo pipefail
# calquo_end comes from the scripts' shared helpers.
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
kind=$1
shift

runtime=$(mktemp -d)
chmod 700 "$runtime"
desktop_pids=()
desktop_names=()
# shellcheck disable=SC2317  # run by the EXIT trap
stop() {
    # Each program of the desktop runs in a session of its own: stop all of it, newest first. A
    # program that does not end on SIGTERM is killed a few seconds later; the command is done.
    for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do
        calquo_end -g "desktop.sh: ${desktop_names[i]}" "${desktop_pids[i]}" || true
    done
    rm -rf "$runtime"
}
trap stop EXIT

# Keeps a program of the desktop, just started in a session of its own, to be stopped by its
# name: keep PID NAME.
keep() {
    desktop_pids+=("$1")
    desktop_names+=("$2")
}

# Waits up to 60 seconds (a loaded machine starts mutter slowly) for a command to succeed, each
# try given 5 s (a query of a server that does not answer).
wait_for() {
    local deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ]; do
        timeout -k 1 5 "$@" >/dev/null 2>&1 && return 0
        kill -0 "${desktop_pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    echo "desktop.sh: $kind did not start: after 60 s this still did not hold: $*" >&2
    [ -f "$runtime/log" ] && tail -n 20 "$runtime/log" >&2
    exit 1
}

# Starts a D-Bus daemon of the desktop's own; its address is then in the file NAME.
start_bus() {
    setsid dbus-daemon --session --nofork --print-address=3 3>"$runtime/$1" >>"$runtime/log" 2>&1 &
    keep "$!" "the $1 bus"
    wait_for test -s "$runtime/$1"
}

if [ -n "${CALQUO_KEYBOARD_LAYOUT:-}" ] && [ "$kind" != mutter ]; then
    echo "desktop.sh: CALQUO_KEYBOARD_LAYOUT is for mutter" >&2
    exit 2
fi

case "$kind" in
weston | mutter)
    # Nothing of the desktop, nor the command, may reach an X server the caller has.
    unset DISPLAY
    export XDG_RUNTIME_DIR=$runtime
    socket=calquo-wayland
    if [ "$kind" = weston ]; then
        # shellcheck disable=SC2086  # the extra options are words
        setsid weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
            ${CALQUO_WESTON_OPTIONS:-} >"$runtime/log" 2>&1 &
    else
        start_bus session
        DBUS_SESSION_BUS_ADDRESS=$(cat "$runtime/session")
        export DBUS_SESSION_BUS_ADDRESS
        if [ -n "${CALQUO_KEYBOARD_LAYOUT:-}" ]; then
            # mutter reads its keyboard layout from the system's locale service: a stand-in gives
            # it, on a system bus of the desktop's own.
            start_bus system
            DBUS_SYSTEM_BUS_ADDRESS=$(cat "$runtime/system")
            export DBUS_SYSTEM_BUS_ADDRESS
            setsid /usr/bin/python3 "$(dirname "$0")/locale_service.py" "$CALQUO_KEYBOARD_LAYOUT" \
                >"$runtime/locale" 2>>"$runtime/log" &
            keep "$!" "locale service"
            wait_for test -s "$runtime/locale"
        fi
        # Its settings are kept in memory, so that none of the machine's come in (a remembered
        # Num Lock, say).
        GSETTINGS_BACKEND=memory setsid mutter --wayland --headless --no-x11 \
            --virtual-monitor 1024x768 --wayland-display="$socket" >>"$runtime/log" 2>&1 &
    fi
    keep "$!" "$kind"
    wait_for test -S "$runtime/$socket"
    export WAYLAND_DISPLAY=$socket GDK_BACKEND=wayland
    ;;
openbox)
    # Xvfb picks a free display number and writes it to the descriptor given. It does not reset
    # when its last client leaves (as the first check below may, before openbox has connected):
    # while it resets it drops new connections.
    setsid Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$runtime/display" \
        >"$runtime/log" 2>&1 &
    keep "$!" "X server"
    wait_for test -s "$runtime/display"
    DISPLAY=:$(cat "$runtime/display")
    export DISPLAY
    unset WAYLAND_DISPLAY
    export GDK_BACKEND=x11
    setsid openbox >>"$runtime/log" 2>&1 &
    keep "$!" "openbox"
    # openbox is ready once it names itself on the root window.
    wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
    ;;
*)
    echo "usage: $0 weston|mutter|openbox COMMAND [ARGS...]" >&2
    exit 2
    ;;
esac

export CALQUO_DESKTOP=$kind
status=0
"$@" || status=$?
exit "$status"
