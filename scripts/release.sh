#!/usr/bin/env bash
# Makes the release files of the commit checked out, in dist/:
#   calquo-<version>.tar.gz        the sources of the commit
#   calquo_<version>_amd64.deb     the Debian package
#   calquo_<version>_arm64.deb     the same for arm64, cross-built (scripts/build-arm64.sh)
#   Calquo-<version>-win64.exe     the Windows executable
#   SHA256SUMS                     their SHA-256 sums
# The version is the CMake project version. The package and the executable are built from the
# tarball's own sources, unpacked in build-release/, with the commands of CONTRIBUTING.md, so
# what ships is what the tarball builds. Every time in them is the last commit's
# (SOURCE_DATE_EPOCH) and no build path is kept, so the same commit gives the same bytes wherever
# it is built (scripts/check-reproducible.sh builds it twice and compares).
#
#   scripts/release.sh            builds, checks the hardening of the packaged programs, then
#                                 tests the files made: each package is installed, started,
#                                 closed and removed (as root), the arm64 build runs its tests
#                                 under qemu, the executable runs its tests under Wine
#   scripts/release.sh --no-test  builds and checks the hardening only
#
# It refuses a tree with changes that are not committed: a release is made from a commit.
set -euo pipefail
exec </dev/null
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(calquo_root)

case "${1:-}" in
    "") testing=1 ;;
    --no-test) testing=0 ;;
    *) echo "usage: $0 [--no-test]" >&2; exit 2 ;;
esac
if [ "$testing" = 1 ] && [ "$(id -u)" -ne 0 ]; then
    fail "the package test installs a system package: run it as root, or with --no-test"
fi

started=$SECONDS
step() { echo "== $* ($((SECONDS - started)) s)" >&2; }

# --- the commit ------------------------------------------------------------------------------
git -C "$root" rev-parse --verify -q HEAD >/dev/null ||
    fail "$root is not a git checkout with a commit: a release is made from a commit"
changes=$(git -C "$root" status --porcelain --untracked-files=normal)
if [ -n "$changes" ]; then
    echo "$changes" >&2
    fail "the tree has changes that are not committed (above): commit or remove them first"
fi
commit=$(git -C "$root" rev-parse HEAD)
version=$(sed -n 's/^project(Calquo VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$root/CMakeLists.txt")
[[ $version =~ ^[0-9]+(\.[0-9]+)+$ ]] ||
    fail "cannot read the project version from CMakeLists.txt (read [$version])"
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
# What the build writes takes its mode from the umask, and some of it reaches the package as it
# is (its folders, the members CPack writes into it): the release builds with the umask Debian
# builds its packages with, whatever the caller's.
umask 0022
echo "Release $version of commit $commit, dated $(date -u -d "@$SOURCE_DATE_EPOCH" +%FT%TZ)" >&2

arch=amd64
tarball=calquo-$version.tar.gz
deb=calquo_${version}_$arch.deb
arm64_deb=calquo_${version}_arm64.deb
exe=Calquo-$version-win64.exe
dist=$root/dist
work=$root/build-release
src=$work/calquo-$version
rm -rf "$dist" "$work"
mkdir -p "$dist" "$work"
# A release that stops half way leaves no dist/ behind (its build stays in build-release/).
trap 'rm -rf "$dist"' EXIT

# --- the source tarball ----------------------------------------------------------------------
# git archive orders the members by path, gives each the commit's time and the modes git keeps
# (tar.umask fixed here, whatever the local configuration says); gzip -n leaves the name and
# time out of its header.
step "the source tarball $tarball"
git -C "$root" -c tar.umask=0022 archive --format=tar --prefix="calquo-$version/" "$commit" |
    gzip -9n >"$dist/$tarball"
tar -xzf "$dist/$tarball" -C "$work"

# --- the Debian package, with the commands of CONTRIBUTING.md --------------------------------
step "the Debian package, built in $src/build-package"
calquo_require_packages "${CALQUO_BUILD_PACKAGES[@]}" dpkg-dev file
(
    cd "$src"
    cmake -S . -B build-package -DCALQUO_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    cmake --build build-package --parallel "$(nproc)"
    cd build-package && cpack -G DEB
)
built_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$src/build-package/CMakeCache.txt")
[ "$built_version" = "$version" ] ||
    fail "the build says version [$built_version], CMakeLists.txt was read as [$version]"
[ -f "$src/build-package/$deb" ] || fail "cpack made no $deb: $(ls "$src/build-package"/*.deb)"
cp "$src/build-package/$deb" "$dist/$deb"
bash "$src/scripts/check-hardening.sh" "$src/build-package" "$dist/$deb"

# --- the arm64 Debian package ----------------------------------------------------------------
# With the tests, build-arm64.sh runs the suite under qemu on the build that makes the package,
# checks its hardening and installs, starts and removes it; without, the hardening is checked here.
step "the arm64 Debian package, cross-built in $src/build-arm64"
if [ "$testing" = 1 ]; then
    bash "$src/scripts/build-arm64.sh" --test
else
    bash "$src/scripts/build-arm64.sh"
    bash "$src/scripts/check-hardening.sh" "$src/build-arm64" "$src/build-arm64/$arm64_deb"
fi
[ -f "$src/build-arm64/$arm64_deb" ] ||
    fail "the arm64 build made no $arm64_deb: $(ls "$src/build-arm64"/*.deb)"
cp "$src/build-arm64/$arm64_deb" "$dist/$arm64_deb"

# --- the Windows executable ------------------------------------------------------------------
# With the tests, build-windows.sh runs them on the very file that is then copied.
step "the Windows executable, built in $src/build-windows"
if [ "$testing" = 1 ]; then
    bash "$src/scripts/build-windows.sh" --test
else
    bash "$src/scripts/build-windows.sh"
fi
cp "$src/build-windows/Calquo.exe" "$dist/$exe"

# --- the sums, then the tests of the package --------------------------------------------------
(cd "$dist" && sha256sum "$tarball" "$deb" "$arm64_deb" "$exe" >SHA256SUMS)
if [ "$testing" = 1 ]; then
    step "the package test, on dist/$deb"
    bash "$src/scripts/package-test.sh" "$dist/$deb"
fi
trap - EXIT
step "done"
(cd "$dist" && ls -l "$tarball" "$deb" "$arm64_deb" "$exe" && cat SHA256SUMS)
