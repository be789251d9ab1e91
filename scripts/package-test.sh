#!/usr/bin/env bash
# Builds the Debian package in build-package/, checks its contents and runs lintian on it
# (an error or a warning fails, info tags are printed), then installs it with apt-get, starts
# the installed /usr/bin/calquo, closes its window from outside and expects status 0, and
# removes the package again. Runs as root, and stops, changing nothing, when a calquo package
# is already installed. The program runs on a virtual X server of its own.
#   scripts/package-test.sh                 builds the package, then tests it
#   scripts/package-test.sh calquo_*.deb    tests that package (scripts/release.sh's)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# It took 43 s on two loaded cores; apt-get may wait up to ten minutes for another's lock.
calquo_limit_script 1200 "$0" "$@"
root=$(calquo_root)
build=$root/build-package
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -q "$@"; }

# Second stage, on a display: start the installed program, wait for its window, ask it to
# close as a window manager would, and expect it to end with status 0.
if [ "${1:-}" = --start-and-close ]; then
    # shellcheck source=tests/program.sh
    source "$root/tests/program.sh"
    CALQUO_CLOSE_WINDOW=$2
    calquo_start /usr/bin/calquo
    trap calquo_stop EXIT
    calquo_wait_window Calquo || fail "no window titled Calquo appeared"
    calquo_close -t 30 Calquo || fail "the window did not close"
    [ "$CALQUO_STATUS" = 0 ] || fail "exit status $CALQUO_STATUS"
    echo "The installed calquo opened its window and closed with status 0." >&2
    exit 0
fi

[ "$(id -u)" -eq 0 ] || fail "it installs and removes a package: run it as root (sudo)"
# A calquo package installed before the test is the user's (one from a release, say): the test
# neither installs over it nor removes it, and stops instead.
installed=$(dpkg-query -W -f='${Status} ${Version}' calquo 2>/dev/null || true)
if [[ $installed == "install ok installed "* ]]; then
    fail "calquo ${installed##* } is installed here, and the test would replace and then remove" \
        "it: remove it first (apt-get remove calquo), or leave this test out"
fi
# dpkg-shlibdeps (dpkg-dev) and file work out the package's dependencies for CPack.
calquo_require_packages "${CALQUO_BUILD_PACKAGES[@]}" dpkg-dev file lintian xvfb xauth \
    x11-utils

if [ $# -gt 0 ]; then
    debs=("$@")
    mkdir -p "$build"  # for the window closer
else
    rm -f "$build"/calquo_*.deb
    calquo_build "$build" -DCALQUO_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
    (cd "$build" && cpack -G DEB)
    debs=("$build"/calquo_*_"$(dpkg --print-architecture)".deb)
fi
if [ ${#debs[@]} != 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one package, found: ${debs[*]}"
fi
deb=${debs[0]}
echo "== $deb" >&2
dpkg-deb --info "$deb"

# The program, its desktop files, its manual page, the two documents Debian requires and the
# compiled catalogue of each language of po/LINGUAS; nothing else.
id=io.github.calquo.Calquo
expected=(usr/bin/calquo "usr/share/applications/$id.desktop"
    "usr/share/metainfo/$id.metainfo.xml" usr/share/doc/calquo/copyright
    usr/share/doc/calquo/changelog.gz "usr/share/icons/hicolor/scalable/apps/$id.svg"
    usr/share/man/man1/calquo.1.gz)
languages=$(sed 's/#.*//' "$root/po/LINGUAS")
for language in $languages; do
    expected+=("usr/share/locale/$language/LC_MESSAGES/calquo.mo")
done
for size in 256 128 64 48 32 16; do
    expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$want" ] || fail "package contents differ:$(diff <(echo "$want") <(echo "$actual"))"
for size in 256 128 64 48 32 16; do
    dims=$(dpkg-deb --fsys-tarfile "$deb" |
        tar -xO "./usr/share/icons/hicolor/${size}x$size/apps/$id.png" | file -b -)
    [[ $dims == *"$size x $size"* ]] || fail "the ${size}x$size icon is $dims"
done
dpkg-deb --field "$deb" Depends | grep -q libwxgtk3.2 ||
    fail "the dependencies lack the toolkit: $(dpkg-deb --field "$deb" Depends)"
# The package's version reaches the manual page, the changelog and the metainfo.
version=$(dpkg-deb --field "$deb" Version)
member() { dpkg-deb --fsys-tarfile "$deb" | tar -xO "./$1"; }
manual=$(member usr/share/man/man1/calquo.1.gz | gzip -d)
grep -q "^\.TH CALQUO 1 \"[0-9-]*\" \"Calquo $version\"" <<<"$manual" ||
    fail "the manual page is not of version $version"
changelog=$(member usr/share/doc/calquo/changelog.gz | gzip -d)
[[ $changelog == "calquo ($version) "* ]] || fail "the changelog's newest entry is not $version"
grep -qF "<release version=\"$version\"" <<<"$(member "usr/share/metainfo/$id.metainfo.xml")" ||
    fail "the metainfo has no release $version"

echo "== lintian" >&2
status=0
report=$(lintian --display-info "$deb" 2>&1) || status=$?
report=$(grep -v 'running with root privileges' <<<"$report" || true)
[ -z "$report" ] || echo "$report"
# lintian exits non-zero on an error tag, and when it cannot check the package at all.
if [ "$status" != 0 ] || grep -q '^[EW]: ' <<<"$report"; then
    fail "lintian found errors or warnings"
fi

# Remove the package again however this ends.
trap 'apt_get remove -y calquo >/dev/null 2>&1 || true' EXIT
echo "== installing" >&2
apt_get install -y "$deb"
[ "$(dpkg-query -W -f='${Status}' calquo)" = "install ok installed" ] || fail "not installed"
[ -x /usr/bin/calquo ] || fail "/usr/bin/calquo missing after installing"

g++ -O2 -o "$build/close_window" "$root/tests/close_window.cpp" -lX11
calquo_with_display bash "${BASH_SOURCE[0]}" --start-and-close "$build/close_window"

echo "== removing" >&2
apt_get remove -y calquo
trap - EXIT
[ ! -e /usr/bin/calquo ] || fail "/usr/bin/calquo left behind after removing the package"
[ ! -e /usr/share/applications/$id.desktop ] || fail "the desktop entry left behind"
echo "PASS: the package builds, passes lintian, installs, runs, closes and removes cleanly" >&2
