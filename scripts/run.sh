#!/usr/bin/env bash
# Installs what is missing, builds the calculator and opens it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(calquo_root)

calquo_require_packages "${CALQUO_BUILD_PACKAGES[@]}"
# build/ is shared with the test scripts: a new one is configured without the tests (which need
# packages the program does not), one that exists keeps its options, and only the program is
# built.
if [ -f "$root/build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$root/build"
else
    cmake -S "$root" -B "$root/build" -DCALQUO_TESTS=OFF
fi
cmake --build "$root/build" --parallel "$(nproc)" --target calquo
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Built $root/build/calquo, but there is no display to open it on." >&2
    exit 1
fi
exec "$root/build/calquo"
