#!/usr/bin/env bash
# Runs accessibility_test.py on the real program in a D-Bus session of its own, with the
# accessibility bus started in it, as a desktop with a screen reader has; LANGUAGE is the one
# whose names the program must give (see NAMES there):
#
#   desktop.sh openbox bash accessibility_test.sh LANGUAGE PROGRAM
#   desktop.sh openbox bash accessibility_test.sh LANGUAGE --install CMAKE BUILD_DIR
#
# With --install, the build is installed into a prefix of its own first, as the package lays it
# out with its catalogues, and the installed program is the one tested.
set -euo pipefail
if [ -z "${CALQUO_ACCESSIBILITY_SESSION:-}" ]; then
    exec env CALQUO_ACCESSIBILITY_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi
# calquo_end comes from the scripts' shared helpers.
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
language=$1
program=$2
prefix=""
trap '[ -z "$prefix" ] || rm -rf "$prefix"' EXIT
if [ "$program" = --install ]; then
    prefix=$(mktemp -d)
    "$3" --install "$4" --prefix "$prefix" >/dev/null
    program=$prefix/bin/calquo
fi
# The program must look for the bus: a developer's environment may tell it not to.
unset NO_AT_BRIDGE
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'calquo_end "the accessibility bus" "$launcher" || true; [ -z "$prefix" ] || rm -rf "$prefix"' EXIT
# Debian's own Python, which has the accessibility bindings.
/usr/bin/python3 "$(dirname "$0")/accessibility_test.py" "$program" "$language"
