# Starting the real program from a test script, waiting for its window and closing it from
# outside, for the Linux build and for Calquo.exe under Wine alike. Source it:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
#
#   calquo_start PROGRAM [ARGS...]
#       Starts the program in the background; CALQUO_PID is then its process id. Assignments and
#       redirections written on the call reach the program:
#           WAYLAND_DEBUG=client calquo_start "$calquo" 2>"$log"
#           calquo_start "$wine" Calquo.exe --junk
#       Call it in the script's own shell (not in $(...) or a pipeline), as the others.
#   calquo_wait [-t SECONDS] COMMAND [ARGS...]
#       Runs COMMAND, which may be a shell function, every tenth of a second until it succeeds
#       (its output is discarded), while the program last started runs. Returns 0 once it has
#       succeeded; 1 if the program ended first (CALQUO_STATUS is then its exit status); 2 if
#       SECONDS (60 unless given) went by, a try still running then included (it is ended). The
#       margin is for a loaded machine and a sanitizer build, which start slowly; a fast run
#       waits no longer than it needs. Each try runs in a subshell of its own: what it sets is
#       not kept.
#   calquo_wait_window [-t SECONDS] TITLE
#       calquo_wait until the X server has a window titled TITLE: the GTK build's window, or one
#       Wine made for a Windows program.
#   calquo_close [-t SECONDS] TITLE
#       Asks the window titled TITLE to close, as a window manager's close button does
#       (WM_DELETE_WINDOW, which Wine turns into WM_CLOSE), with CALQUO_CLOSE_WINDOW (the native
#       build of tests/close_window.cpp, which the script sets), then waits up to SECONDS (60
#       unless given) for the program last started to end. Returns 0 once it has ended, with
#       its exit status in CALQUO_STATUS; 1 if no window titled TITLE could be asked; 2 if the
#       program still runs when the time is up.
#   calquo_copied_display PRESS_KEYS TEXT
#       Has an xclip of its own hold TEXT on the clipboard, has the program copy its display with
#       Ctrl+Insert, pressed by PRESS_KEYS (the native build of tests/press_keys.cpp) behind
#       every key sent before, and prints what it copied: the display once those keys, and a
#       paste among them, are done. The copy is known by the xclip losing the clipboard to it
#       (TEXT may equal the display), and a paste still to come reads TEXT. Ctrl+Insert is the
#       same key on every layout. Returns 1 if the clipboard could not be primed or the
#       program never took it.
#   calquo_clipboard
#       Prints what the clipboard holds, or returns non-zero when its owner gives no answer within
#       5 s.
#   xwininfo, xprop, xdotool
#       The X server's queries, each run with calquo_ask (from the scripts' shared helpers): 20 s
#       to answer, or it is ended with a message.
#   calquo_field FIELD REPORT
#       Prints the value of FIELD ("Width", "Absolute upper-left X") in REPORT, what xwininfo
#       printed of a window, with its spaces removed.
#   fail MESSAGE...
#       Says "FAIL: MESSAGE" on stderr and ends the script with status 1.
#   calquo_stop
#       Ends every program calquo_start started that is still running, with calquo_end (SIGTERM,
#       then SIGKILL for one still running a few seconds later): for the EXIT trap,
#           trap 'calquo_stop; rm -rf "$work"' EXIT
#
# A function that fails says why on stderr; the test then fails with a message of its own.
# shellcheck shell=bash
# fail, calquo_end and calquo_ask come from the scripts' shared helpers.
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

CALQUO_PID=
CALQUO_STATUS=
_calquo_started=()
declare -A _calquo_names=()

calquo_start() {
    "$@" &
    CALQUO_PID=$!
    _calquo_started+=("$CALQUO_PID")
    _calquo_names[$CALQUO_PID]=$*
}

# Collects the exit status of a program that has ended: _calquo_reap PID. The process id is
# dropped from the list calquo_stop ends, as another process may get it from then on.
_calquo_reap() {
    local pid=$1 kept=() started
    CALQUO_STATUS=0
    wait "$pid" || CALQUO_STATUS=$?
    for started in "${_calquo_started[@]}"; do
        [ "$started" = "$pid" ] || kept+=("$started")
    done
    _calquo_started=("${kept[@]}")
}

# The seconds from the optional -t SECONDS; the caller shifts by _calquo_shift.
_calquo_seconds() {
    _calquo_shift=0
    _calquo_limit=60
    if [ "${1:-}" = -t ]; then
        _calquo_limit=$2
        _calquo_shift=2
    fi
}

calquo_wait() {
    _calquo_seconds "$@"
    shift "$_calquo_shift"
    local limit=$_calquo_limit deadline=$((SECONDS + _calquo_limit)) try status
    local tell=$((SECONDS + 10))
    while :; do
        # A long wait says what it waits for, in case the test's own time runs out meanwhile.
        if [ -n "$tell" ] && [ "$SECONDS" -ge "$tell" ] && [ "$SECONDS" -lt "$deadline" ]; then
            echo "calquo_wait: still waiting, up to $limit s in all, for this to hold: $*" >&2
            tell=""
        fi
        # A try that never returns (a query of a program that does not answer) is ended a
        # second past the deadline instead of holding the wait.
        (
            set +e
            "$@"
        ) >/dev/null 2>&1 &
        try=$!
        while kill -0 "$try" 2>/dev/null && [ "$SECONDS" -le "$deadline" ]; do
            sleep 0.05
        done
        if kill -0 "$try" 2>/dev/null; then
            calquo_end "calquo_wait: a try of '$*'" "$try" >/dev/null 2>&1 || true
            echo "calquo_wait: after $limit s, this still did not hold (its last try did not" \
                "return): $*" >&2
            return 2
        fi
        status=0
        wait "$try" || status=$?
        [ "$status" != 0 ] || return 0
        if [ -n "$CALQUO_PID" ] && ! kill -0 "$CALQUO_PID" 2>/dev/null; then
            _calquo_reap "$CALQUO_PID"
            echo "calquo_wait: the program ended, with status $CALQUO_STATUS, before this held: $*" >&2
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "calquo_wait: after $limit s, this still did not hold: $*" >&2
            return 2
        fi
        sleep 0.05
    done
}

calquo_wait_window() {
    _calquo_seconds "$@"
    shift "$_calquo_shift"
    calquo_wait -t "$_calquo_limit" xwininfo -name "$1"
}

calquo_close() {
    _calquo_seconds "$@"
    shift "$_calquo_shift"
    local title=$1 limit=$_calquo_limit deadline=$((SECONDS + _calquo_limit))
    if ! "${CALQUO_CLOSE_WINDOW:?the native close_window program}" "$title"; then
        echo "calquo_close: no window titled '$title' could be asked to close" >&2
        return 1
    fi
    while kill -0 "$CALQUO_PID" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "calquo_close: the program still runs $limit s after its window was asked to close" >&2
            return 2
        fi
        sleep 0.1
    done
    _calquo_reap "$CALQUO_PID"
}

# What the clipboard holds. A reader whose request the owner never answers (an owner that ends
# or gives the clipboard up while a request is on its way, or Wine's clipboard thread on a loaded
# machine) would wait for ever: each read is given up after a few seconds, and a wait reads again.
# The time now, in milliseconds.
calquo_now_ms() { echo $(($(date +%s%N) / 1000000)); }

calquo_clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }

_calquo_clipboard_is() {
    local text
    text=$(calquo_clipboard; echo .)
    [ "${text%.}" = "$1" ]
}
_calquo_ended() { ! kill -0 "$1" 2>/dev/null; }

calquo_copied_display() {
    local press_keys=$1 text=$2 holder status=0
    printf '%s' "$text" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    holder=$!
    if calquo_wait -t 30 _calquo_clipboard_is "$text"; then
        "$press_keys" ctrl+Insert
        calquo_wait _calquo_ended "$holder" || status=1
    else
        status=1
    fi
    calquo_end "the xclip holding the clipboard" "$holder" || true
    [ "$status" = 0 ] && calquo_wait -t 30 calquo_clipboard && calquo_clipboard
}

xwininfo() { calquo_ask 20 xwininfo "$@"; }
xprop() { calquo_ask 20 xprop "$@"; }
xdotool() { calquo_ask 20 xdotool "$@"; }

calquo_field() { awk -F: -v key="$1" '$1 ~ key { gsub(/ /, "", $2); print $2 }' <<<"$2"; }

calquo_stop() {
    local pid
    for pid in "${_calquo_started[@]}"; do
        calquo_end "calquo_stop: ${_calquo_names[$pid]}" "$pid" || true
    done
    _calquo_started=()
}
