#!/usr/bin/env bash
# Runs accessibility_test.py on the real program in a D-Bus session of its own, with the
# accessibility bus started in it, as a desktop with a screen reader has:
#
#   desktop.sh openbox bash accessibility_test.sh PROGRAM
set -euo pipefail
if [ -z "${CALQUO_ACCESSIBILITY_SESSION:-}" ]; then
    exec env CALQUO_ACCESSIBILITY_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi
# The program must look for the bus: a developer's environment may tell it not to.
unset NO_AT_BRIDGE
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
# Debian's own Python, which has the accessibility bindings.
/usr/bin/python3 "$(dirname "$0")/accessibility_test.py" "$1"
