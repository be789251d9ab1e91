#!/usr/bin/env bash
# Runs a command as the test scripts run theirs, on a virtual X server of its own, away from the
# desktop it is started from; for one test or one fuzzer input at a time:
#   scripts/with-display.sh ctest --test-dir build -R gui_test
#   scripts/with-display.sh build-fuzz/fuzz/gui_fuzzer build-fuzz/findings/crash-...
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
calquo_with_display "$@"
