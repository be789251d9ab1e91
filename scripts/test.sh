#!/usr/bin/env bash
# Installs what is missing, builds the calculator with its tests twice (a plain build, and one
# under AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in both. Needs no
# desktop, and uses none it is started from: every test runs on a virtual X server of its own.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(calquo_root)

# Everything the whole run needs, the fuzzers' and the script check's included, before anything
# is built.
calquo_require_packages "${CALQUO_BUILD_PACKAGES[@]}" "${CALQUO_TEST_PACKAGES[@]}" \
    "${CALQUO_FUZZ_PACKAGES[@]}" "${CALQUO_LINT_PACKAGES[@]}"
calquo_require_locales
bash "$root/scripts/shellcheck.sh"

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
if [ "$(id -u)" -ne 0 ]; then
    echo "Skipping the package install test: installing a system package needs root." >&2
elif dpkg-query -W -f='${Status}' calquo 2>/dev/null | grep -q "install ok installed"; then
    echo "Skipping the package install test: a calquo package is installed here, which the" \
        "test would replace and then remove." >&2
else
    bash "$root/scripts/package-test.sh"
fi
