#!/usr/bin/env bash
# Regenerates the application icon bitmaps from the SVG artwork:
#   icon-256.png icon-128.png icon-64.png icon-48.png   from calquo.svg
#   icon-32.png  icon-16.png                            from calquo-small.svg
#   icon1.ico   all six; 256 stored as PNG, the rest as 32-bit BMP with alpha
#
# Needs rsvg-convert (Debian package librsvg2-bin) and icotool (icoutils).
# Output is byte-for-byte reproducible: every PNG is RGBA 8-bit and carries no
# time stamps or text chunks.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

missing=()
command -v rsvg-convert >/dev/null 2>&1 || missing+=("rsvg-convert (Debian package: librsvg2-bin)")
command -v icotool      >/dev/null 2>&1 || missing+=("icotool (Debian package: icoutils)")
for tool in od dd cmp; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool (Debian package: coreutils/diffutils)")
done
if ((${#missing[@]})); then
    echo "make-icons.sh: missing tools:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    echo "Install with: apt-get install librsvg2-bin icoutils" >&2
    exit 1
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Prints the 4-byte big-endian unsigned integer at byte offset $2 of file $1.
be32() {
    od -An -tu1 -j "$2" -N4 "$1" | {
        read -r a b c d
        echo $(( (a << 24) | (b << 16) | (c << 8) | d ))
    }
}

# Prints the single byte at offset $2 of file $1 as a decimal number.
byte_at() {
    od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '
}

# Copies PNG $1 to $2 without chunks that may differ from run to run
# (tIME, tEXt, zTXt, iTXt). All other chunks are kept as they are.
strip_png_meta() {
    local in="$1" out="$2" size off len type
    size=$(wc -c <"$in")
    dd if="$in" of="$out" bs=8 count=1 status=none
    off=8
    while ((off < size)); do
        len=$(be32 "$in" "$off")
        type=$(dd if="$in" bs=1 skip=$((off + 4)) count=4 status=none)
        case "$type" in
            tIME|tEXt|zTXt|iTXt) ;;
            *) dd if="$in" bs=1 skip="$off" count=$((len + 12)) status=none >>"$out" ;;
        esac
        off=$((off + len + 12))
    done
}

# Renders SVG $1 to an N x N RGBA PNG $2.
render() {
    local svg="$1" n="$2" png="icon-$2.png"
    rsvg-convert --format=png --width="$n" --height="$n" --output="$tmp/raw-$n.png" "$svg"

    # IHDR: bit depth at offset 24, colour type at 25 (6 = RGBA).
    local depth ctype
    depth=$(byte_at "$tmp/raw-$n.png" 24)
    ctype=$(byte_at "$tmp/raw-$n.png" 25)
    if [[ "$depth" != 8 || "$ctype" != 6 ]]; then
        echo "make-icons.sh: $png came out as depth $depth, colour type $ctype; want 8-bit RGBA" >&2
        exit 1
    fi

    if grep -qaE 'tIME|tEXt|zTXt|iTXt' "$tmp/raw-$n.png"; then
        strip_png_meta "$tmp/raw-$n.png" "$tmp/$png"
    else
        cp "$tmp/raw-$n.png" "$tmp/$png"
    fi

    # Only touch the file when the bytes change, so an unchanged icon keeps
    # its modification time and does not trigger resource rebuilds.
    if ! cmp -s "$tmp/$png" "$png"; then
        cp "$tmp/$png" "$png"
    fi
    echo "  $png"
}

echo "Rendering:"
for n in 256 128 64 48; do render calquo.svg "$n"; done
for n in 32 16;         do render calquo-small.svg "$n"; done

icotool --create --bit-depth=32 --output="$tmp/icon1.ico" \
    --raw=icon-256.png icon-128.png icon-64.png icon-48.png icon-32.png icon-16.png
if ! cmp -s "$tmp/icon1.ico" icon1.ico; then
    cp "$tmp/icon1.ico" icon1.ico
fi
echo "  icon1.ico"
icotool --list icon1.ico
