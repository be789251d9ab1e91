#!/usr/bin/env bash
# Builds, or reuses, a static wxWidgets 3.2 (MSW, unicode, 64-bit) for
# cross-compiling Calquo with x86_64-w64-mingw32.
#
# Debian ships no Windows build of wxWidgets, so the toolkit is built from
# Debian's own wxwidgets3.2 source package and installed under
#   ${CALQUO_CACHE:-/var/cache/calquo}/wx-<version>-msw-<hash8>
# (the user's cache folder instead of /var/cache/calquo for a user who cannot write that)
# where <hash8> covers the configure options, the compilers and the exact
# Debian source version. A marker file is written only after a complete
# install, so an interrupted build is never reused.
#
# Output: the install prefix, as the last line on stdout. Logs go to stderr.
# Usage:  prefix=$(scripts/windows-toolkit.sh)
#         cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#               -DwxWidgets_ROOT_DIR="$prefix" ...
# Env:    CALQUO_CACHE       cache root (default /var/cache/calquo, or
#                            ${XDG_CACHE_HOME:-~/.cache}/calquo where that cannot be written)
#         CALQUO_WITH_WINE=1 also install wine64, xvfb and xdotool for smoke runs
set -euo pipefail
exec </dev/null
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

log() { printf '[windows-toolkit] %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

# The system's cache, or, for a user who cannot write it, the user's own: chosen before anything
# is fetched.
if [[ -n "${CALQUO_CACHE:-}" ]]; then
  CACHE_ROOT=$(realpath -m "$CALQUO_CACHE")
elif mkdir -p /var/cache/calquo 2>/dev/null && [[ -w /var/cache/calquo ]]; then
  CACHE_ROOT=/var/cache/calquo
else
  CACHE_ROOT=$(realpath -m "${XDG_CACHE_HOME:-$HOME/.cache}/calquo")
  log "/var/cache/calquo cannot be written: using $CACHE_ROOT"
fi
HOST=x86_64-w64-mingw32
SRC_PKG=wxwidgets3.2
# The posix thread model gives the full C++17 library (std::thread, std::mutex)
# and links statically with -static (winpthread included), so the app uses it too.
CC_BIN=${HOST}-gcc-posix
CXX_BIN=${HOST}-g++-posix
MARKER=.calquo-toolkit-complete
# Bump when the build recipe changes in a way the options below don't show.
RECIPE=2

# Route the toolkit's printf family through mingw-w64's own conforming
# implementation instead of msvcrt's (which zero-pads long fixed-notation
# output past the 17th significant digit). g++ already implies this via
# libstdc++'s os_defines.h; setting it explicitly covers the C sources too.
TOOLKIT_CPPFLAGS="-D__USE_MINGW_ANSI_STDIO=1"
# Optimised for size, every function and datum in a section of its own, so that
# the program's link (--gc-sections) keeps only what it reaches. No LTO: mingw-w64's
# GCC 12 fails on it (an internal compiler error in the toolkit).
TOOLKIT_CFLAGS="-Os -ffunction-sections -fdata-sections"
TOOLKIT_CXXFLAGS="-Os -ffunction-sections -fdata-sections -std=gnu++17"

# The toolkit is built for this one program: every optional feature off, and on
# again only what the calculator, its test programs or the toolkit's own Windows
# code needs. Libraries (PNG, zlib, expat, regex, ...), the other sub-libraries
# (HTML, XRC, AUI, ...) and every other control and dialog stay off with them.
CONFIGURE_OPTS=(
  --host="$HOST"
  --with-msw
  --disable-shared
  --enable-unicode
  --disable-tests
  --disable-all-features
  # No build date in the library, so equal sources give an equal executable.
  --enable-repro-build
  # Assertions compiled out of the Windows build; the Linux build keeps them, so misuse
  # of the toolkit still shows in the Linux tests.
  --disable-debug_flag
  # The window: its buttons, the read-only display and the buttons' tooltips.
  --enable-button
  --enable-textctrl
  --enable-tooltips
  # Wheel messages are handled by the toolkit, not left to the system's default.
  --enable-mousewheel
  # The window is centred on the monitor it opens on.
  --enable-display
  # Controls get their ids as before (wxID_ANY handed out and given back).
  --enable-autoidman
  # Themed controls; the Windows bitmap code (buttons, icons) converts through
  # wxDIB and wxImage for alpha and scaling.
  --enable-uxtheme
  --enable-wxdib
  --enable-image
  # Errors still reach the user as a message box: the GUI log target shows them
  # with the message dialog (its text in a static text control).
  --enable-log
  --enable-loggui
  --enable-msgdlg
  --enable-stattext
  # An exception escaping an event handler is caught and reported by the toolkit.
  --enable-exceptions
  # Numbers are formatted by the toolkit's own positional-argument formatter,
  # which hands every number to mingw-w64's snprintf (windows_printf_test.sh).
  --enable-printfposparam
  # Millisecond times in the toolkit's own code; the tests time their waits.
  --enable-longlong
  --enable-stopwatch
  # The Windows code reads its run-time switches through wxSystemOptions.
  --enable-sysoptions
  # The per-monitor DPI functions are looked up in user32.dll at run time.
  --enable-dynlib
  --enable-dynamicloader
  # OleInitialize at start-up, as today. The toolkit accepts OLE only together
  # with variants, data objects and streams; image code needs the file classes
  # once streams are on.
  --enable-ole
  --enable-variant
  --enable-dataobj
  --enable-streams
  --enable-file
  --enable-ffile
  # The toolkit's Windows window code uses menus, the menu bar and the registry
  # classes unconditionally.
  --enable-menus
  --enable-menubar
  --enable-regkey
  # The test programs press keys through wxUIActionSimulator; the calculator
  # never links it.
  --enable-uiactionsim
  # On by default on Windows even with all features off.
  --disable-accessibility
  --disable-hotkey
  --disable-metafile
  # wxString is not printed to C++ streams by the toolkit.
  --disable-std_iostreams
)

PACKAGES=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 dpkg-dev)
if [[ "${CALQUO_WITH_WINE:-0}" == 1 ]]; then
  PACKAGES+=(wine wine64 xvfb xauth xdotool)
fi

# --- Debian packages ---------------------------------------------------------
calquo_require_packages --no-recommends "${PACKAGES[@]}"

# --- the source package, through an apt configuration of the script's own ---------
# The system's apt sources stay as they are: the source entries of the archive it installs from
# (from sources.list, sources.list.d/*.list or *.sources, whichever it has) go into a sources
# list of the script's own, with its own package lists and cache, kept beside the toolkit in
# the cache when that can be written, else in a scratch folder removed at the end.
source "$(dirname "${BASH_SOURCE[0]}")/apt-source.sh"
# An earlier version of this script added a deb-src source to the system's: it is taken out.
OLD_SRC_LIST=/etc/apt/sources.list.d/calquo-src.sources
if [[ -e "$OLD_SRC_LIST" && $(id -u) -eq 0 ]]; then
  log "removing $OLD_SRC_LIST, which an earlier version of this script added"
  rm -f "$OLD_SRC_LIST"
fi
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n "$codename" ]] || die "/etc/os-release names no release (VERSION_CODENAME)"
src_lines=$(calquo_deb_src_lines /etc/apt "$codename")
[[ -n "$src_lines" ]] || die "no apt source of Debian $codename found in /etc/apt to derive a deb-src entry from"
if mkdir -p "$CACHE_ROOT/apt-source" 2>/dev/null && [[ -w "$CACHE_ROOT/apt-source" ]]; then
  APT_DIR="$CACHE_ROOT/apt-source"
else
  APT_DIR=$(mktemp -d)
  trap 'rm -rf "$APT_DIR"' EXIT
fi
mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
need_update=0
if [[ "$(cat "$APT_DIR/sources.list" 2>/dev/null)" != "$src_lines" ]]; then
  printf '%s\n' "$src_lines" >"$APT_DIR/sources.list"
  need_update=1
fi
# The system's keys and settings, with the sources, lists and cache above; the (hash-checked)
# downloads run as the invoking user, since apt's own _apt user cannot write to a scratch folder.
private_apt() {
  apt-get -o Dir::Etc::SourceList="$APT_DIR/sources.list" \
    -o Dir::Etc::SourceParts="$APT_DIR/sources.list.d" \
    -o Dir::State::Lists="$APT_DIR/lists" -o Dir::Cache="$APT_DIR/cache" \
    -o APT::Sandbox::User="$(id -un)" "$@"
}

# Name of the .dsc apt would fetch, e.g. wxwidgets3.2_3.2.2+dfsg-2.dsc
dsc_name() {
  { private_apt source --print-uris "$SRC_PKG" 2>/dev/null || true; } |
    awk '$1 ~ /^\x27/ && $2 ~ /\.dsc$/ {print $2; exit}'
}
dsc=""
((need_update)) || dsc=$(dsc_name)
if [[ -z "$dsc" ]]; then
  log "reading the source index of: $(tr '\n' ';' <<<"$src_lines")"
  private_apt -q update >&2
  dsc=$(dsc_name)
fi
[[ -n "$dsc" ]] || die "apt cannot find source package $SRC_PKG"
deb_version=${dsc#"${SRC_PKG}"_}; deb_version=${deb_version%.dsc}
upstream=${deb_version%%[+~-]*}
[[ "$upstream" =~ ^3\.2\.[0-9]+$ ]] || die "unexpected $SRC_PKG version: $deb_version"

# --- cache key ------------------------------------------------------------------
key_input=$(
  printf 'recipe=%s\nsource=%s %s\n' "$RECIPE" "$SRC_PKG" "$deb_version"
  printf 'cc=%s\ncxx=%s\n' "$($CC_BIN --version | head -n1)" "$($CXX_BIN --version | head -n1)"
  printf 'cppflags=%s\ncflags=%s\ncxxflags=%s\n' "$TOOLKIT_CPPFLAGS" "$TOOLKIT_CFLAGS" "$TOOLKIT_CXXFLAGS"
  printf '%s\n' "${CONFIGURE_OPTS[@]}"
)
hash8=$(sha256sum <<<"$key_input" | cut -c1-8)
PREFIX="$CACHE_ROOT/wx-$upstream-msw-$hash8"

if [[ -f "$PREFIX/$MARKER" ]]; then
  log "reusing $PREFIX"
  echo "$PREFIX"
  exit 0
fi

mkdir -p "$CACHE_ROOT"
exec 9>"$CACHE_ROOT/.wx-$upstream-msw-$hash8.lock"
flock 9
if [[ -f "$PREFIX/$MARKER" ]]; then          # built by a concurrent run
  log "reusing $PREFIX"
  echo "$PREFIX"
  exit 0
fi

# --- fetch, configure, build, install -----------------------------------------
WORK="$CACHE_ROOT/build-wx-$upstream-msw-$hash8"
rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK"
start=$(date +%s)
log "building $SRC_PKG $deb_version for $HOST into $PREFIX"
BUILD_LOG="$WORK/build.log"
log "build output: $BUILD_LOG"
trap 'tail -n 60 "$BUILD_LOG" >&2 || true; log "toolkit build failed; sources and log left in $WORK"' ERR

cd "$WORK"
private_apt source --download-only "$SRC_PKG=$deb_version" >"$BUILD_LOG" 2>&1
dpkg-source -x "$dsc" src >>"$BUILD_LOG" 2>&1
# Without intl, wx/uilocale.h of 3.2.2 uses wxString without including it, and
# src/msw/datetimectrl.cpp (built even with the date controls off) fails on it.
uilocale=src/include/wx/uilocale.h
sed -i 's|^#else // !wxUSE_INTL$|&\n\n#include "wx/string.h"|' "$uilocale"
grep -A2 '^#else // !wxUSE_INTL$' "$uilocale" | grep -q '^#include "wx/string.h"$' ||
  die "could not patch $uilocale"

mkdir -p "$WORK/build"
cd "$WORK/build"
log "configure: ${CONFIGURE_OPTS[*]}"
../src/configure \
  --build="$(dpkg-architecture -qDEB_BUILD_GNU_TYPE)" \
  --prefix="$PREFIX" \
  "${CONFIGURE_OPTS[@]}" \
  CC="$CC_BIN" CXX="$CXX_BIN" \
  CPPFLAGS="$TOOLKIT_CPPFLAGS" CFLAGS="$TOOLKIT_CFLAGS" CXXFLAGS="$TOOLKIT_CXXFLAGS" >>"$BUILD_LOG" 2>&1
log "make -j$(nproc) (about 15 min of processor time)"
make -j"$(nproc)" >>"$BUILD_LOG" 2>&1
make install >>"$BUILD_LOG" 2>&1
cd /
trap - ERR

{
  printf 'built=%s seconds=%s\n' "$(date -u +%FT%TZ)" "$(($(date +%s) - start))"
  printf '%s\n' "$key_input"
} >"$PREFIX/calquo-toolkit.txt"
touch "$PREFIX/$MARKER"
rm -rf "$WORK"
log "done in $(($(date +%s) - start)) s"
echo "$PREFIX"
