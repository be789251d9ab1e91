#!/usr/bin/env bash
# Cross-builds the calculator for 64-bit Arm Linux (arm64) on Debian amd64, in build-arm64/, with
# Debian's cross compiler and Debian's own arm64 packages of the toolkit
# (cmake/aarch64-linux-gnu.cmake), and makes its package, build-arm64/calquo_<version>_arm64.deb. What it built runs on this
# machine under qemu-user: the icon decoder while it builds, the tests after.
#
#   scripts/build-arm64.sh           build the program and the package
#   scripts/build-arm64.sh --test    build with the tests, run the whole suite under qemu, check
#                                    the package's hardening, then install the package, start
#                                    and close the installed program and remove it again
#
# What it installs, as root (otherwise it prints the commands and stops): qemu-user-static and
# binfmt-support, and registers qemu as the runner of arm64 programs; then it adds arm64 to
# dpkg's architectures and installs crossbuild-essential-arm64 with the arm64 development
# packages of the toolkit, GTK and X11. The order matters: the arm64 packages run arm64 programs
# as they install, which only work once qemu is registered. apt-get may upgrade amd64 packages
# on the way, to the version of their arm64 twins, which must match. Nothing sets
# QEMU_LD_PREFIX: the arm64 loader and libraries are in the system's own folders, where the
# programs look for them. scripts/test.sh does none of this.
set -euo pipefail
exec </dev/null
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(calquo_root)
build=$root/build-arm64

case "${1:-}" in
    "") testing=0 ;;
    --test) testing=1 ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

started=$SECONDS
step() { echo "== $* ($((SECONDS - started)) s)" >&2; }

# --- what it needs ---------------------------------------------------------------------------
step "qemu for arm64 programs"
calquo_require_packages --no-recommends "${CALQUO_ARM64_EMULATOR_PACKAGES[@]}"
registration=/proc/sys/fs/binfmt_misc/qemu-aarch64
if ! grep -qx enabled "$registration" 2>/dev/null; then
    [ "$(id -u)" -eq 0 ] || fail "qemu is not registered to run arm64 programs:" \
        "run, as root, update-binfmts --enable qemu-aarch64"
    # In a container the kernel's binfmt_misc folder may not be mounted yet.
    if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc ||
            fail "cannot mount binfmt_misc: this machine cannot run arm64 programs through qemu"
    fi
    update-binfmts --enable qemu-aarch64 >&2 ||
        fail "update-binfmts could not register qemu for arm64 programs"
    grep -qx enabled "$registration" || fail "qemu-aarch64 is still not registered"
fi

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    [ "$(id -u)" -eq 0 ] || fail "dpkg has no arm64 architecture:" \
        "run, as root, dpkg --add-architecture arm64 && apt-get update"
    step "adding arm64 to dpkg's architectures"
    dpkg --add-architecture arm64
    # calquo_require_packages reads the package lists anew before it installs.
fi
step "the cross compiler and the arm64 libraries"
if [ "$testing" = 1 ]; then
    calquo_require_packages "${CALQUO_ARM64_BUILD_PACKAGES[@]}" "${CALQUO_ARM64_TEST_PACKAGES[@]}" \
        "${CALQUO_TEST_PACKAGES[@]}"
    calquo_require_locales
else
    calquo_require_packages "${CALQUO_ARM64_BUILD_PACKAGES[@]}"
fi

# --- the build -------------------------------------------------------------------------------
step "building in $build"
tests=OFF
[ "$testing" = 0 ] || tests=ON
rm -f "$build"/calquo_*.deb
calquo_build "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCALQUO_WERROR=ON -DCALQUO_TESTS=$tests \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
file -b "$build/calquo" | grep -q 'ARM aarch64' || fail "$build/calquo is not an arm64 program"
(cd "$build" && cpack -G DEB >&2)
debs=("$build"/calquo_*_arm64.deb)
if [ ${#debs[@]} != 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made no calquo_*_arm64.deb in $build"
fi
echo "Built $build/calquo and ${debs[0]}" >&2
[ "$testing" = 1 ] || exit 0

# --- the tests, under qemu -------------------------------------------------------------------
step "the tests under qemu"
log=$build/tests.log
status=0
calquo_with_display ctest --test-dir "$build" --output-on-failure --timeout 900 --parallel 2 \
    >"$log" 2>&1 || status=$?
tail -n 40 "$log"
[ "$status" = 0 ] || fail "the tests under qemu ($((SECONDS - started)) s); log in $log"

step "the package's hardening"
bash "$root/scripts/check-hardening.sh" "$build" "${debs[0]}"

step "the package installed, started, closed and removed"
bash "$root/scripts/package-test.sh" "${debs[0]}"
echo "PASS: $build/calquo, its tests under qemu and its package ($((SECONDS - started)) s)"
