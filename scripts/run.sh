#!/usr/bin/env bash
# Installs what is missing, builds the calculator and opens it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(calquo_root)

calquo_require_packages "${CALQUO_BUILD_PACKAGES[@]}"
calquo_build "$root/build" -DCALQUO_TESTS=OFF
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Built $root/build/calquo, but there is no display to open it on." >&2
    exit 1
fi
exec "$root/build/calquo"
