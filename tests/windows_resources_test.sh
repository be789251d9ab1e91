#!/usr/bin/env bash
# Checks the resources of the Windows executable, read back from the built file: the icon
# group "ICON1" holding six icons (256 as PNG; 128, 64, 48, 32 and 16 as 32-bit bitmaps) and
# the manifest with id 1, all in English (United States), and nothing else; every icon image
# and the manifest byte for byte as in the resource files they are built from.
# Usage: windows_resources_test.sh Calquo.exe res-directory [objdump]
set -euo pipefail
exe=$1
res=$2
objdump=${3:-x86_64-w64-mingw32-objdump}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect() {  # expect WHAT EXPECTED ACTUAL
    [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

# The resource table as wrestool lists it, one resource a line.
listing=$(wrestool -l "$exe")
types=$(sed -n 's/^--type=\([0-9]*\) .*/\1/p' <<<"$listing" | sort -n | uniq | tr '\n' ' ')
expect "resource types (3 icon, 14 icon group, 24 manifest)" "3 14 24 " "$types"
expect "icon groups" "--type=14 --name='ICON1' --language=1033" \
    "$(grep -- '^--type=14 ' <<<"$listing" | cut -d' ' -f1-3)"
expect "manifests" "--type=24 --name=1 --language=1033" \
    "$(grep -- '^--type=24 ' <<<"$listing" | cut -d' ' -f1-3)"
icon_ids=$(sed -n 's/^--type=3 --name=\([0-9]*\) --language=1033 .*/\1/p' <<<"$listing" | sort -n |
    tr '\n' ' ')
expect "icons, all in language 1033" "1 2 3 4 5 6 " "$icon_ids"

# The same from the PE resource directory: three types, and every language entry 0x409.
directory=$("$objdump" -p "$exe" | sed -n '/^The .rsrc Resource Directory section:/,/^ String table/p')
expect "type table" "Num Names: 0, IDs: 3" \
    "$(sed -n '2s/.*Type Table: .*Ver: [0-9/]*, //p' <<<"$directory")"
expect "type ids" "0x000003 0x00000e 0x000018" \
    "$(grep -E '^0[0-9a-f]{2}   Entry: ID:' <<<"$directory" | sed 's/.*ID: \(0x[0-9a-f]*\),.*/\1/' |
        tr '\n' ' ' | sed 's/ $//')"
languages=$(grep -E '^ *[0-9a-f]+ +Entry: ID: .*Value: 0x0' <<<"$directory" |
    sed 's/.*ID: \(0x[0-9a-f]*\),.*/\1/' | sort | uniq -c | sed 's/^ *//')
expect "language entries" "8 0x000409" "$languages"
grep -q 'name: \[.*\]: ICON1, ' <<<"$directory" || fail "the icon group is not named ICON1"

# The icon group, reassembled into an .ico: six 32-bit icons in this order.
wrestool -x --type=group_icon --name=ICON1 -o "$work/icon1.ico" "$exe"
expect "icons of the group" \
    "256x256x32 128x128x32 64x64x32 48x48x32 32x32x32 16x16x32 " \
    "$(icotool -l "$work/icon1.ico" |
        sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2x\3/p' |
        tr '\n' ' ')"

# Each icon image as stored: a PNG of 8-bit RGBA, or a bitmap (header size 40) of 32 bits.
bytes() { od -An -tu1 -j "$2" -N "$3" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
le16() { local b; read -ra b <<<"$(bytes "$1" "$2" 2)"; echo $((b[0] | b[1] << 8)); }
le32() { local b; read -ra b <<<"$(bytes "$1" "$2" 4)"; echo $((b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24)); }
be32() { local b; read -ra b <<<"$(bytes "$1" "$2" 4)"; echo $((b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3])); }
images=()
for id in $icon_ids; do
    image="$work/icon-$id"
    wrestool -x --raw --type=3 --name="$id" -o "$image" "$exe"
    if [ "$(bytes "$image" 0 8)" = "137 80 78 71 13 10 26 10" ]; then
        # IHDR: width, height, then bit depth 8 and colour type 6, RGBA.
        images+=("$(be32 "$image" 16)x$(be32 "$image" 20) png $(bytes "$image" 24 2)")
    elif [ "$(le32 "$image" 0)" = 40 ]; then
        # BITMAPINFOHEADER: its height counts the colour rows and the mask rows.
        images+=("$(le32 "$image" 4)x$(($(le32 "$image" 8) / 2)) bitmap $(bytes "$image" 14 1)")
    else
        images+=("icon $id: neither PNG nor bitmap")
    fi
done
expect "icon images" \
    "256x256 png 8 6,128x128 bitmap 32,64x64 bitmap 32,48x48 bitmap 32,32x32 bitmap 32,16x16 bitmap 32" \
    "$(IFS=,; echo "${images[*]}")"

# Each icon image is the one at the same place in the icon file, byte for byte. The file's
# directory (the image count at byte 4, then from byte 6 an entry of 16 bytes for each image)
# gives each image's length and offset.
ico=$res/icon1.ico
count=$(le16 "$ico" 4)
expect "images in $ico" 6 "$count"
for ((i = 0; i < count; i++)); do
    length=$(le32 "$ico" $((6 + 16 * i + 8)))
    offset=$(le32 "$ico" $((6 + 16 * i + 12)))
    dd if="$ico" of="$work/expected-$((i + 1))" iflag=skip_bytes,count_bytes skip="$offset" \
        count="$length" bs=64K status=none
    cmp -s "$work/expected-$((i + 1))" "$work/icon-$((i + 1))" ||
        fail "icon $((i + 1)) differs from image $((i + 1)) of $ico"
done

# The manifest: byte for byte the file it is built from; runs as the invoker, declares the five
# supported Windows versions and depends on no side-by-side assembly (such as a particular
# common controls version).
wrestool -x --raw --type=24 --name=1 -o "$work/manifest.xml" "$exe"
cmp -s "$res/calquo.manifest" "$work/manifest.xml" ||
    fail "manifest: not the bytes of $res/calquo.manifest"
manifest=$(tr -s ' \t\r\n' ' ' <"$work/manifest.xml")
grep -qE '<trustInfo[^>]*>.*<requestedExecutionLevel level="asInvoker" uiAccess="false"/>.*</trustInfo>' \
    <<<"$manifest" || fail "manifest: no trustInfo with requestedExecutionLevel asInvoker"
expect "manifest: execution levels" 1 "$(grep -o '<requestedExecutionLevel' <<<"$manifest" | wc -l)"
grep -qE '<compatibility [^>]*>.*</compatibility>' <<<"$manifest" ||
    fail "manifest: no compatibility section"
expect "manifest: supported systems" \
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78} {35138b9a-5d96-4fbd-8e2d-a2440225f93a} {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38} {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a} {e2011457-1546-43c5-a5fe-008deee3d3f0}" \
    "$(grep -o '<supportedOS Id="{[^}]*}"/>' <<<"$manifest" | sed 's/.*Id="\(.*\)".*/\1/' | sort |
        paste -sd' ')"
if grep -q 'dependentAssembly\|<dependency' <<<"$manifest"; then
    fail "manifest: depends on an assembly"
fi

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures resource check(s) of $exe" >&2
    exit 1
fi
echo "PASS: resources: icon group ICON1 (256 PNG, 128 64 48 32 16 32-bit) and manifest 1," \
    "language 1033, nothing else; every image and the manifest byte for byte as in $res"
