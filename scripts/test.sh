#!/usr/bin/env bash
# Installs what is missing, builds the calculator with its tests twice (a plain build, and one
# under AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in both. Needs no
# desktop: without a display it starts a virtual X server itself.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(calquo_root)

calquo_require_packages "${CALQUO_BUILD_PACKAGES[@]}" "${CALQUO_TEST_PACKAGES[@]}"
calquo_require_czech_locale

calquo_build "$root/build" -DCALQUO_TESTS=ON -DCALQUO_WERROR=ON
calquo_build "$root/build-sanitize" -DCALQUO_TESTS=ON -DCALQUO_WERROR=ON -DCALQUO_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=Debug

for dir in build build-sanitize; do
    echo "== tests in $dir" >&2
    calquo_with_display ctest --test-dir "$root/$dir" --output-on-failure --parallel 2
done
bash "$root/scripts/fuzz.sh"  # the fuzzers for a minute each, then memcheck of the real program

# The Debian package: built, checked with lintian, installed, started, closed and removed.
# Installing a system package needs root, as CI has.
if [ "$(id -u)" -eq 0 ]; then
    bash "$root/scripts/package-test.sh"
else
    echo "Skipping the package install test: installing a system package needs root." >&2
fi
