# Shared by the scripts beside it: the Debian packages the project needs, and how to get them.
# The CALQUO_*_PACKAGES arrays are for the scripts that source this file.
# shellcheck shell=bash
# shellcheck disable=SC2034

# To build the calculator.
CALQUO_BUILD_PACKAGES=(cmake make g++ pkg-config libwxgtk3.2-dev libgtk-3-dev libx11-dev)
# To compile the catalogues of po/ and make the desktop entry and the metainfo from them
# (msgfmt, with its rules for AppStream's files), and to make their template (xgettext).
CALQUO_BUILD_PACKAGES+=(gettext)
# To run its tests without a desktop: a virtual X server, the X query tools the start-up test
# uses, GoogleTest, and the locale data that makes the Czech desktop test meaningful.
CALQUO_TEST_PACKAGES=(libgtest-dev xvfb xauth x11-utils locales)
# The validators of the desktop entry and the AppStream metainfo.
CALQUO_TEST_PACKAGES+=(desktop-file-utils appstream)
# The desktops the window is checked on: two Wayland compositors (mutter runs in a D-Bus session
# of its own, where the layout test presses keys through it), an X11 window manager, and GTK for
# Python, whose plain window shows how tall the title bar is that GTK draws on Wayland.
CALQUO_TEST_PACKAGES+=(weston mutter dbus-daemon openbox python3-gi gir1.2-gtk-3.0)
# What a screen reader reads: the accessibility bus, its Python bindings, and xdotool to press
# keys in the window the way a user does.
CALQUO_TEST_PACKAGES+=(at-spi2-core python3-pyatspi xdotool)
# Typing under other keyboard layouts: setxkbmap, and XTest for pressing keys by their codes.
CALQUO_TEST_PACKAGES+=(x11-xkb-utils libxtst-dev)
# Another program's side of the clipboard: xclip primes it and reads it back.
CALQUO_TEST_PACKAGES+=(xclip)

# To fuzz (scripts/fuzz.sh): clang with its libFuzzer and sanitizer runtimes, Valgrind, and what
# fuzz/memcheck.sh drives the real window with: xdotool for the pointer and keys, ImageMagick's
# import to see the display.
CALQUO_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev valgrind xdotool imagemagick)
# To check the shell scripts.
CALQUO_LINT_PACKAGES=(shellcheck)

# To cross-build the Windows executable (scripts/build-windows.sh; the toolkit script adds
# what building the toolkit needs).
CALQUO_WINDOWS_BUILD_PACKAGES=(cmake make g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 gettext)
# To test it: GoogleTest's sources, Wine in a virtual X server, the X query tools and a
# native compiler for the window closer and the key presser, icoutils to read the resources back,
# setxkbmap to switch keyboard layouts, xclip for the clipboard Wine shares with the X server,
# and the locale data of the desktops whose regional settings Wine gives the program.
CALQUO_WINDOWS_TEST_PACKAGES=(googletest wine wine64 xvfb xauth x11-utils g++ libx11-dev icoutils
                              x11-xkb-utils libxtst-dev xclip locales)

# To cross-build for arm64 and run what is built (scripts/build-arm64.sh): qemu and its
# registration as the runner of arm64 programs, installed first; then the cross compiler and the
# arm64 libraries of Debian's multiarch packages.
CALQUO_ARM64_EMULATOR_PACKAGES=(qemu-user-static binfmt-support)
CALQUO_ARM64_BUILD_PACKAGES=(cmake make pkg-config file dpkg-dev crossbuild-essential-arm64
                             libwxgtk3.2-dev:arm64 libgtk-3-dev:arm64 libx11-dev:arm64)
# To test it: GoogleTest's sources, the arm64 XTest for the key presser, the cross binutils the
# hardening check reads the arm64 code with, and what the package test needs.
CALQUO_ARM64_TEST_PACKAGES=(googletest libxtst-dev:arm64 binutils-aarch64-linux-gnu devscripts
                            lintian g++ libx11-dev)

# Says "FAIL: MESSAGE" on stderr and ends the script with status 1: fail MESSAGE...
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Ends a process this script started, and waits for it, within a bound: SIGTERM, then up to
# GRACE seconds (5 unless given) for it to end, then SIGKILL, saying on stderr when it had to. A
# program that misses or ignores SIGTERM (a window manager whose main loop took the signal just
# before it went to sleep, with no event to wake it) is killed instead of waited for. With -g
# the whole process group is ended and waited for: PID is its leader, started with setsid. With
# -w SECONDS it is first given that long to end by itself (it was asked to in another way: its
# window closed, its input ended). A child of this shell has its exit status in
# CALQUO_END_STATUS afterwards. Returns 1 only when it outlives SIGKILL (stuck in the kernel).
#   calquo_end [-g] [-t GRACE] [-w SECONDS] NAME PID
calquo_end() {
    local group="" grace=5 own=0 name pid target
    while :; do
        case "${1:-}" in
        -g) group=- && shift ;;
        -t) grace=$2 && shift 2 ;;
        -w) own=$2 && shift 2 ;;
        *) break ;;
        esac
    done
    name=$1 pid=$2 target=$group$2
    CALQUO_END_STATUS=""
    if ! _calquo_gone_within "$own" "$target"; then
        if [ "$own" != 0 ]; then
            echo "$name (process $pid) did not end within $own s: sending it SIGTERM" >&2
        fi
        kill -TERM -- "$target" 2>/dev/null || true
        if ! _calquo_gone_within "$grace" "$target"; then
            echo "$name (process $pid) still ran $grace s after SIGTERM: sending it SIGKILL" >&2
            kill -KILL -- "$target" 2>/dev/null || true
            if ! _calquo_gone_within 5 "$target"; then
                echo "$name (process $pid) still runs after SIGKILL: left behind" >&2
                return 1
            fi
        fi
    fi
    # A child's status is kept by the shell once it has ended; wait gives it at once (or 127 at
    # once for a process that is not the shell's child).
    CALQUO_END_STATUS=0
    wait "$pid" 2>/dev/null || CALQUO_END_STATUS=$?
}

# Whether the process (or the group, given as -PGID) is gone within SECONDS: a tenth of a second
# at a time, without wait, which has no limit.
_calquo_gone_within() {
    local deadline=$((SECONDS + $1))
    while kill -0 -- "$2" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Runs a command that asks another program something (an X query, a program under Wine, a D-Bus
# service), giving it SECONDS to answer: past them it is ended, said on stderr, and returns 124.
#   calquo_ask SECONDS COMMAND [ARGS...]
calquo_ask() {
    local seconds=$1 status=0
    shift
    timeout -k 2 "$seconds" "$@" || status=$?
    [ "$status" != 124 ] || echo "calquo_ask: no answer within $seconds s from: $*" >&2
    return "$status"
}

# Runs a command under a time limit: past SECONDS it gets SIGTERM, and SIGKILL 30 s later,
# and the script says which step ran out of time. Its status is the command's (124 past the
# limit). timeout keeps the command in a process group of its own, which a terminal's Ctrl+C
# does not reach: an interrupt, a hangup or a SIGTERM this shell gets is passed on to it.
#   calquo_limit SECONDS WHAT COMMAND [ARGS...]
calquo_limit() {
    local seconds=$1 what=$2 status=0 limited
    shift 2
    timeout --kill-after=30 "$seconds" "$@" &
    limited=$!
    # shellcheck disable=SC2064  # the process id is known now
    trap "kill -INT $limited 2>/dev/null" INT
    # shellcheck disable=SC2064
    trap "kill -HUP $limited 2>/dev/null" HUP
    # shellcheck disable=SC2064
    trap "kill -TERM $limited 2>/dev/null" TERM
    # A signal ends the wait, not the command: wait again until it has ended.
    while kill -0 "$limited" 2>/dev/null; do
        wait "$limited" 2>/dev/null || true
    done
    trap - INT HUP TERM
    wait "$limited" || status=$?
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        echo "FAIL: $what did not finish within its limit of $seconds s, and was stopped" >&2
    fi
    return "$status"
}

# Puts the rest of the script under a time limit of its own, from its first line, so that a
# run by hand has it as CI does: the script runs again under calquo_limit, and this copy ends
# with its status. Call it before the script starts anything:
#   calquo_limit_script SECONDS "$0" "$@"
calquo_limit_script() {
    local seconds=$1 script status=0
    script=$(realpath "$2")
    shift 2
    [ "${CALQUO_LIMITED_SCRIPT:-}" != "$script" ] || return 0
    export CALQUO_LIMITED_SCRIPT=$script
    calquo_limit "$seconds" "$(basename "$script")" bash "$script" "$@" || status=$?
    exit "$status"
}

calquo_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# Installs the packages that are missing: with apt-get when run as root, otherwise prints the
# exact command to run and stops. With --no-recommends first, what the packages only recommend is
# left out. apt-get's own report goes to stderr, so that a script's output stays its own.
#   calquo_require_packages [--no-recommends] PACKAGE...
calquo_require_packages() {
    local missing=() package options=()
    if [ "${1:-}" = --no-recommends ]; then
        options=(--no-install-recommends)
        shift
    fi
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Calquo needs these Debian packages. Install them with:" >&2
        echo "  sudo apt-get install ${options[*]} ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}" >&2
    apt-get -o DPkg::Lock::Timeout=600 update -q >&2
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
        "${options[@]}" "${missing[@]}" >&2
}

# The locales the tests of a desktop writing decimal commas run in: Czech, which groups digits
# with spaces, and German, which groups them with points; and US English, the desktop whose
# screen reader gets the program's English names. They are made from the list in
# /etc/locale.gen: the locales package rebuilds every locale from that list alone when it is
# upgraded or reconfigured, and one made beside it would be lost. Those already made are kept as
# they are, so that a test running meanwhile in one of them does not lose it.
calquo_require_locales() {
    local locale line missing=()
    for locale in cs_CZ de_DE en_US; do
        line="$locale.UTF-8 UTF-8"
        if locale -a 2>/dev/null | grep -qi "^$locale\.utf-\?8\$" &&
            { [ "$(id -u)" -ne 0 ] || grep -qx "$line" /etc/locale.gen 2>/dev/null; }; then
            continue
        fi
        missing+=("$line")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "The tests need these locales: ${missing[*]%% *}. Make them with:" >&2
        for line in "${missing[@]}"; do
            echo "  echo '$line' | sudo tee -a /etc/locale.gen" >&2
        done
        echo "  sudo locale-gen" >&2
        exit 1
    fi
    for line in "${missing[@]}"; do
        if grep -qx "# *$line" /etc/locale.gen; then
            sed -i "s/^# *$line\$/$line/" /etc/locale.gen
        elif ! grep -qx "$line" /etc/locale.gen; then
            echo "$line" >>/etc/locale.gen
        fi
    done
    locale-gen --keep-existing
}

# Configures and builds one build directory: calquo_build DIR [cmake options...]
calquo_build() {
    local dir=$1
    shift
    cmake -S "$(calquo_root)" -B "$dir" "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

# Runs a command on a virtual X server of its own, always, whatever display the caller has: the
# tests press keys, switch the keyboard layout, toggle Num Lock and move the pointer, and none of
# that may reach the desktop they were started from. Nothing of the caller's session comes in
# either: GTK is kept off its Wayland compositor (WAYLAND_DISPLAY unset, the X11 backend asked
# for), and off its D-Bus session (a runtime folder of the command's own, no bus address), so no
# test window reaches its accessibility bus and screen reader; settings are read from the
# defaults and kept in memory. CALQUO_PRIVATE_DISPLAY tells the command it runs so.
# The server is kept from resetting itself each time its last client leaves: while it resets it
# drops new connections, and a program started just then could not open the display.
calquo_with_display() {
    local runtime status=0
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY GDK_BACKEND=x11 \
        XDG_RUNTIME_DIR="$runtime" GSETTINGS_BACKEND=memory CALQUO_PRIVATE_DISPLAY=1 \
        xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$@" || status=$?
    rm -rf "$runtime"
    return "$status"
}
