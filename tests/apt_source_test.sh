#!/usr/bin/env bash
# The deb-src entries the Windows toolkit's source download derives from the system's apt sources,
# for each layout Debian 12 is found with: the one-line sources.list of its installer (and of
# systems upgraded from 11), the deb822 debian.sources of its images, and both at once; with
# other archives beside the release's, which are left out.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/apt-source.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
key=/usr/share/keyrings/debian-archive-keyring.gpg

# expect NAME EXPECTED: the lines derived from $work/NAME against the ones expected.
expect() {
    local got
    got=$(calquo_deb_src_lines "$work/$1" bookworm)
    if [ "$got" = "$2" ]; then
        echo "ok: $1"
    else
        echo "FAIL: $1: derived" >&2
        printf '%s\n' "$got" | sed 's/^/    /' >&2
        echo "  expected" >&2
        printf '%s\n' "$2" | sed 's/^/    /' >&2
        failures=$((failures + 1))
    fi
}

mkdir -p "$work"/{one-line,deb822,both,neither}/sources.list.d

# As Debian's installer writes it: the archive with a trailing slash, the CD commented out,
# source lines already there, the security archive.
cat >"$work/one-line/sources.list" <<'LIST'
#deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 NETINST]/ bookworm main non-free-firmware

deb http://deb.debian.org/debian/ bookworm main non-free-firmware
deb-src http://deb.debian.org/debian/ bookworm main non-free-firmware

deb http://security.debian.org/debian-security bookworm-security main non-free-firmware
deb-src http://security.debian.org/debian-security bookworm-security main non-free-firmware

# bookworm-updates, to get updates before a point release is made;
deb http://deb.debian.org/debian/ bookworm-updates main non-free-firmware  # updates
LIST
expect one-line "deb-src http://deb.debian.org/debian bookworm main non-free-firmware
deb-src http://deb.debian.org/debian bookworm-updates main non-free-firmware"

# As Debian's images write it, a comment inside the stanza; beside it another vendor's archive
# in both layouts, a stanza switched off and a file apt does not read.
cat >"$work/deb822/sources.list.d/debian.sources" <<SOURCES
Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: $key

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: $key

Types: deb deb-src
URIs: http://ftp.cz.debian.org/debian
Suites: bookworm
Components: main contrib
Enabled: no
SOURCES
cat >"$work/deb822/sources.list.d/vendor.sources" <<'SOURCES'
Types: deb
URIs: https://vendor.example/apt
Suites: nodistro
Components: main
Signed-By: /usr/share/keyrings/vendor.gpg
SOURCES
echo "deb https://other.example/apt other-bookworm main" >"$work/deb822/sources.list.d/other.list"
echo "deb http://deb.debian.org/debian bookworm contrib" \
    >"$work/deb822/sources.list.d/off.list.disabled"
expect deb822 "deb-src [signed-by=$key] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$key] http://deb.debian.org/debian bookworm-updates main"

# Both: the same archive in the one-line file with its options, and in a stanza whose key is
# written inline; each source comes once.
cat >"$work/both/sources.list" <<LIST
deb [arch=amd64 signed-by=$key] http://deb.debian.org/debian bookworm main
LIST
cat >"$work/both/sources.list.d/debian.sources" <<SOURCES
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: $key

Types: deb
URIs: http://mirror.example/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD9K7UgrSsxFuRsT6pM
 -----END PGP PUBLIC KEY BLOCK-----
SOURCES
expect both "deb-src [signed-by=$key] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$key] http://deb.debian.org/debian bookworm-updates main
deb-src http://mirror.example/debian bookworm main"

# No archive of the release: nothing is derived.
echo "deb http://deb.debian.org/debian bullseye main" >"$work/neither/sources.list"
expect neither ""

[ "$failures" = 0 ] || { echo "FAIL: $failures layouts derived wrong" >&2; exit 1; }
echo "PASS: the source entries of the release's archive, from either apt layout or both"
