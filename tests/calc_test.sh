#!/usr/bin/env bash
# Starts the real program with arguments it must ignore and checks it from outside, through
# the display server: exactly one window titled "Calquo", 255x355 with size hints from 250x350
# to 255x355, centred on the screen and carrying the icon in all six sizes, each the pixels of
# its PNG, and in its hints; asked to close, the program ends with status 0.
set -euo pipefail
# shellcheck source=tests/program.sh
source "$(dirname "${BASH_SOURCE[0]}")/program.sh"
calquo=$1
CALQUO_CLOSE_WINDOW=$2

calquo_start "$calquo" --junk -x "two words" --help
trap calquo_stop EXIT
calquo_wait_window Calquo || fail "no window titled Calquo appeared"
info=$(xwininfo -name Calquo)

windows=$(xwininfo -root -tree | grep -cE '^ *0x[0-9a-f]+ "Calquo":' || true)
[ "$windows" = 1 ] || fail "expected one window titled Calquo, found $windows"

width=$(calquo_field "Width" "$info")
height=$(calquo_field "Height" "$info")
x=$(calquo_field "Absolute upper-left X" "$info")
y=$(calquo_field "Absolute upper-left Y" "$info")
root=$(xwininfo -root)
screen_w=$(calquo_field "Width" "$root")
screen_h=$(calquo_field "Height" "$root")
[[ $width = 255 && $height = 355 ]] || fail "size ${width}x${height}"
hints=$(xprop -name Calquo WM_NORMAL_HINTS)
hint() { sed -nE "s/.*$1 size: ([0-9]+) by ([0-9]+).*/\1x\2/p" <<<"$hints"; }
[ "$(hint minimum) $(hint maximum)" = "250x350 255x355" ] ||
    fail "size limits $(hint minimum) to $(hint maximum)"
dx=$(( x - (screen_w - width) / 2 )); dy=$(( y - (screen_h - height) / 2 ))
[[ ${dx#-} -le 1 && ${dy#-} -le 1 ]] || fail "not centred: at $x,$y on ${screen_w}x${screen_h}"

# _NET_WM_ICON is a list of (width, height, width*height pixels).
sizes=$(xprop -len 100000000 -name Calquo -notype 32c _NET_WM_ICON | sed 's/^[^=]*=//' |
    tr ',' '\n' | awk 'BEGIN { skip = 0; want = 0 }
        { if (skip > 0) { skip--; next }
          if (want == 0) { w = $1 + 0; want = 1; next }
          printf "%dx%d ", w, $1; skip = w * $1; want = 0 }')
[ "$sizes" = "256x256 128x128 64x64 48x48 32x32 16x16 " ] || fail "icon sizes: $sizes"
# Each size's pixels are those of its PNG, read here with Python's zlib alone, as 0xAARRGGBB.
differing=$(xprop -len 100000000 -name Calquo -notype 32c _NET_WM_ICON | sed 's/^[^=]*=//' |
    python3 -c '
import struct, sys, zlib
def argb(path):
    data = open(path, "rb").read()
    width, height = struct.unpack(">II", data[16:24])
    packed, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            packed += data[at + 8:at + 8 + length]
        at += 12 + length
    raw, stride, rows, previous = zlib.decompress(packed), 4 * width, [], bytes(4 * width)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = previous[i], previous[i - 4] if i >= 4 else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + [0, a, b, (a + b) // 2,
                                  a if pa <= pb and pa <= pc else b if pb <= pc else c][kind]) & 255
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    return [pixels[i + 3] << 24 | pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]
            for i in range(0, len(pixels), 4)]
items = [int(v) for v in sys.stdin.read().split(",")]
at = 0
while at < len(items):
    width, height = items[at], items[at + 1]
    if items[at + 2:at + 2 + width * height] != argb(sys.argv[1] % width):
        print(width, end=" ")
    at += 2 + width * height
' "$(dirname "${BASH_SOURCE[0]}")/../res/icon-%d.png")
[ -z "$differing" ] || fail "the icon's pixels differ from its PNGs at the sizes $differing"
# Window managers older than the icon property take the hints' pixmap and its mask.
hints=$(xprop -name Calquo WM_HINTS)
if ! grep -q "bitmap id # to use for icon" <<<"$hints" ||
    ! grep -q "bitmap id # of mask for icon" <<<"$hints"; then
    fail "the window's hints carry no icon: $hints"
fi

calquo_close Calquo || fail "the window did not close"
[ "$CALQUO_STATUS" = 0 ] || fail "exit status $CALQUO_STATUS"
echo "PASS: one centred window with its icon; closed with status 0"
