#!/usr/bin/env bash
# Builds, or reuses, a static wxWidgets 3.2 (MSW, unicode, 64-bit) for
# cross-compiling Calquo with x86_64-w64-mingw32.
#
# Debian ships no Windows build of wxWidgets, so the toolkit is built from
# Debian's own wxwidgets3.2 source package and installed under
#   ${CALQUO_CACHE:-/var/cache/calquo}/wx-<version>-msw-<hash8>
# where <hash8> covers the configure options, the compilers and the exact
# Debian source version. A marker file is written only after a complete
# install, so an interrupted build is never reused.
#
# Output: the install prefix, as the last line on stdout. Logs go to stderr.
# Usage:  prefix=$(scripts/windows-toolkit.sh)
#         cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#               -DwxWidgets_ROOT_DIR="$prefix" ...
# Env:    CALQUO_CACHE       cache root (default /var/cache/calquo)
#         CALQUO_WITH_WINE=1 also install wine64, xvfb and xdotool for smoke runs
set -euo pipefail
exec </dev/null

log() { printf '[windows-toolkit] %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

CACHE_ROOT=$(realpath -m "${CALQUO_CACHE:-/var/cache/calquo}")
HOST=x86_64-w64-mingw32
SRC_PKG=wxwidgets3.2
# The posix thread model gives the full C++17 library (std::thread, std::mutex)
# and links statically with -static (winpthread included), so the app uses it too.
CC_BIN=${HOST}-gcc-posix
CXX_BIN=${HOST}-g++-posix
MARKER=.calquo-toolkit-complete
# Bump when the build recipe changes in a way the options below don't show.
RECIPE=1

# Route the toolkit's printf family through mingw-w64's own conforming
# implementation instead of msvcrt's (which zero-pads long fixed-notation
# output past the 17th significant digit). g++ already implies this via
# libstdc++'s os_defines.h; setting it explicitly covers the C sources too.
TOOLKIT_CPPFLAGS="-D__USE_MINGW_ANSI_STDIO=1"
TOOLKIT_CFLAGS="-O2"
TOOLKIT_CXXFLAGS="-O2 -std=gnu++17"

CONFIGURE_OPTS=(
  --host="$HOST"
  --with-msw
  --disable-shared
  --enable-unicode
  --disable-tests
  --without-opengl
  --without-libpng
  --without-libjpeg
  --without-libtiff
  --without-zlib
  --without-expat
  --without-regex
  --without-liblzma
  --without-libcurl
  --without-libxpm
  --disable-svg
  --disable-html
  --disable-htmlhelp
  --disable-xrc
  --disable-aui
  --disable-stc
  --disable-propgrid
  --disable-ribbon
  --disable-richtext
  --disable-mediactrl
  --disable-webview
  --disable-webrequest
  --disable-sockets
  --disable-protocols
  --disable-url
  --disable-fs_inet
  --disable-zipstream
  --disable-debugreport
)

PACKAGES=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 dpkg-dev)
if [[ "${CALQUO_WITH_WINE:-0}" == 1 ]]; then
  PACKAGES+=(wine wine64 xvfb xauth xdotool)
fi

apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# --- Debian packages ---------------------------------------------------------
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    log "missing packages: ${missing[*]}; as root run:"
    log "  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends ${missing[*]}"
    exit 1
  fi
  log "installing: ${missing[*]}"
  apt_get update >&2
  apt_get install -y --no-install-recommends "${missing[@]}" >&2
fi

# --- deb-src entry for the archive already in use ------------------------------
SRC_LIST=/etc/apt/sources.list.d/calquo-src.sources
need_update=0
if [[ ! -e "$SRC_LIST" ]]; then
  main=/etc/apt/sources.list.d/debian.sources
  [[ -r "$main" ]] || die "$main not found; cannot derive a deb-src entry"
  # First stanza of debian.sources: the main archive.
  entry=$(awk 'BEGIN{RS=""} NR==1{print; exit}' "$main")
  uris=$(sed -n 's/^URIs:[[:space:]]*//p' <<<"$entry")
  suites=$(sed -n 's/^Suites:[[:space:]]*//p' <<<"$entry")
  comps=$(sed -n 's/^Components:[[:space:]]*//p' <<<"$entry")
  signed=$(sed -n 's/^Signed-By:[[:space:]]*//p' <<<"$entry")
  [[ -n "$uris" && -n "$suites" && -n "$comps" ]] || die "cannot parse $main"
  if [[ $(id -u) -ne 0 ]]; then
    log "no deb-src entry; as root create $SRC_LIST with:"
    log "  Types: deb-src / URIs: $uris / Suites: $suites / Components: $comps / Signed-By: $signed"
    exit 1
  fi
  log "adding $SRC_LIST"
  {
    echo "Types: deb-src"
    echo "URIs: $uris"
    echo "Suites: $suites"
    echo "Components: $comps"
    [[ -n "$signed" ]] && echo "Signed-By: $signed"
  } >"$SRC_LIST"
  need_update=1
fi

# Name of the .dsc apt would fetch, e.g. wxwidgets3.2_3.2.2+dfsg-2.dsc
dsc_name() {
  { apt-get source --print-uris "$SRC_PKG" 2>/dev/null || true; } |
    awk '$1 ~ /^\x27/ && $2 ~ /\.dsc$/ {print $2; exit}'
}
dsc=""
((need_update)) || dsc=$(dsc_name)
if [[ -z "$dsc" ]]; then
  [[ $(id -u) -eq 0 ]] || die "no source index for $SRC_PKG; run apt-get update as root"
  apt_get update >&2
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
# The _apt sandbox user usually cannot write into this directory; say up
# front that the (hash-checked) download runs as the invoking user.
apt-get -o APT::Sandbox::User="$(id -un)" source --download-only "$SRC_PKG=$deb_version" >"$BUILD_LOG" 2>&1
dpkg-source -x "$dsc" src >>"$BUILD_LOG" 2>&1

mkdir -p "$WORK/build"
cd "$WORK/build"
log "configure: ${CONFIGURE_OPTS[*]}"
../src/configure \
  --build="$(dpkg-architecture -qDEB_BUILD_GNU_TYPE)" \
  --prefix="$PREFIX" \
  "${CONFIGURE_OPTS[@]}" \
  CC="$CC_BIN" CXX="$CXX_BIN" \
  CPPFLAGS="$TOOLKIT_CPPFLAGS" CFLAGS="$TOOLKIT_CFLAGS" CXXFLAGS="$TOOLKIT_CXXFLAGS" >>"$BUILD_LOG" 2>&1
log "make -j$(nproc) (about 17 min on 2 cores)"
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
