#!/usr/bin/env bash
# Writes the fuzzers' seed inputs from the readable scripts below: make-corpus.sh [DIR]
# (default: fuzz/corpus beside this script, which holds the committed copy).
#
# gui seeds are scripts of events, in the encoding gui_fuzzer.cpp describes:
#   a button name (0-9 . + - * / ^ root |X| X! = +/- <- CLR) clicks that button;
#   key@WINDOW:RAW:UNICODE[:HARDWARE] presses a key on WINDOW (frame, display or a button name),
#   with the raw key code, the Unicode key and the hardware key code (default 0) in hexadecimal
#   or decimal.
# pasted_number seeds are a locale's number (0 C, 1 en_US, 2 cs_CZ, 3 de_DE, 4 fr_FR, 5 de_CH)
# and a text, in printf's notation.
# calc_math seeds are lines of calls: a function name and one or two operands, each written as
# 20 hex digits, sign-and-exponent then significand (3fff:8000000000000000 is 1).
set -euo pipefail
out=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/corpus}
mkdir -p "$out/gui" "$out/calc_math" "$out/pasted_number"

# Control ids, as gui.h numbers them.
declare -A ids=(
    [1]=2 [2]=3 [3]=4 [4]=5 [5]=6 [6]=7 [7]=8 [8]=9 [9]=10 [0]=11
    [+]=12 [-]=13 [*]=14 [/]=15 [CLR]=16 [^]=17 [root]=18 ['|X|']=19 [X!]=20 [=]=21 [.]=22
    [\<-]=23 [+/-]=24
)

# shellcheck disable=SC2059  # the byte is written as printf's escape of it
byte() { printf "\\x$(printf %02x "$1")"; }
le32() {
    local v=$(($1)) shift
    for shift in 0 8 16 24; do byte $((v >> shift & 255)); done
}

# gui_seed NAME "SCRIPT"
gui_seed() {
    local name=$1 token window raw unicode hardware w
    local -a tokens
    read -r -d '' -a tokens <<<"$2" || true
    for token in "${tokens[@]}"; do
        if [[ $token == key@* ]]; then
            IFS=: read -r window raw unicode hardware <<<"${token#key@}"
            case $window in
                frame) w=0 ;;
                display) w=1 ;;
                *) w=${ids[$window]:?unknown window $window} ;;
            esac
            byte $((0x80 + w))
            le32 "$raw"
            le32 "$unicode"
            le32 "${hardware:-0}"
        else
            byte "${ids[$token]:?unknown button $token}"
        fi
    done >"$out/gui/$name"
}

# pasted_seed NAME LOCALE TEXT
pasted_seed() {
    # shellcheck disable=SC2059  # the text is written with printf's escapes
    { byte "$2"; printf "$3"; } >"$out/pasted_number/$1"
}

# math_seed NAME "FUNCTION A [B]; FUNCTION A [B]; ..."
math_seed() {
    local name=$1 call function a b operand i
    local -a calls
    IFS=';' read -r -d '' -a calls <<<"$2" || true
    declare -A functions=([add]=0 [sub]=1 [mul]=2 [div]=3 [pow]=4 [root]=5 [fact]=6 [abs]=7)
    for call in "${calls[@]}"; do
        read -r -d '' function a b <<<"$call" || true
        [ -n "$function" ] || continue
        byte "${functions[$function]:?unknown function $function}"
        for operand in "$a" "${b:-0000:0000000000000000}"; do
            operand=${operand/:/}
            for i in 18 16 14 12 10 8 6 4 2 0; do byte "0x${operand:$i:2}"; done
        done
    done >"$out/calc_math/$name"
}

# Long results: the biggest texts, the smallest values and the infinities.
gui_seed pow-10-300 "1 0 ^ 3 0 0 = = . <-"
gui_seed pow-0.0001-80 "0 . 0 0 0 1 ^ 8 0 = + ="
gui_seed fact-170 "1 7 0 X! +/- X! 1 7 1 X!"
gui_seed pow-10-400 "1 0 ^ 4 0 0 = . 1 0 ^ 4 0 0 + 7 = - = . 4"
gui_seed minus-inf "1 0 +/- ^ 4 0 1 = . CLR 1 0 +/- ^ 4 0 1 = <- 1 0 ^ 4 0 0 * 1 +/- = + 2 =
    CLR 1 0 +/- ^ 4 0 1 = |X|"
gui_seed inf-minus-inf "1 0 ^ 4 0 0 - = . . 5 +/- root 2 ="
gui_seed divide-by-zero "7 / 0 = 0 root 0 ="
# Entry: the 30-character limit, signs, points and backspace.
gui_seed long-entry "9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 . +/- <- +/- 1"
gui_seed sign-and-point "+/- . 5 <- <- <- +/- +/- . <- 3 |X|"
gui_seed evaluation "5 + 3 * 2 = 1 / 3 = = * 3 = 2 ^ 1 0 = 2 7 root 3 ="
# Keys: the keypad, Backspace, both Enter keys, the number row's digit keys (plain, shifted, and a
# digit character without its key), and keys that do nothing.
gui_seed keypad "key@frame:0xffb1:0 key@display:0xffb2:0 key@+:0xffab:0x2b key@=:0xffb3:0
    key@5:0xff0d:0xd key@7:0xffaa:0 key@frame:0xffb9:0 key@CLR:0xff8d:0xd"
gui_seed keypad-operators "key@display:0xffb8:0 key@display:0xffaf:0x2f key@1:0xffb2:0
    key@1:0xffad:0x2d key@X!:0xffae:0x2e key@root:0xff08:0x8 key@.:0xff0d:0xd"
gui_seed characters "key@frame:0x37:0x37:16 key@display:0x30:0x30:19 key@9:0x1234:0x34
    key@4:0x26:0x26:16 key@frame:0xffac:0x2c:91 key@2:0xffff:0x7f:119 key@3:0x20:0x20:65"

math_seed basic "add 3fff:8000000000000000 4000:8000000000000000;
    sub 0000:0000000000000000 8000:0000000000000000;
    mul 7ffe:ffffffffffffffff 4000:8000000000000000;
    div 3fff:8000000000000000 0000:0000000000000000;
    div 0000:0000000000000000 8000:0000000000000000"
math_seed root "root bfff:8000000000000000 4000:8000000000000000;
    root bfff:8000000000000000 7fff:8000000000000000;
    root 4000:8000000000000000 0000:0000000000000000;
    root 4003:d800000000000000 4000:c000000000000000"
# 20, 21, 1754 and 1755, a negative, a NaN with a payload and a big number.
math_seed fact "fact 4003:a000000000000000; fact 4003:a800000000000000;
    fact 4009:db40000000000000; fact 4009:db60000000000000; fact bfff:8000000000000000;
    fact 7fff:c000000000000001; fact 4013:a000000000000000"
# A pseudo-denormal, an unnormal, a pseudo-infinity and a signalling NaN.
math_seed odd-encodings "abs 0000:8000000000000001;
    div 3fff:4000000000000000 0000:8000000000000000;
    root 3fff:8000000000000000 7fff:0000000000000000;
    fact 4003:4000000000000000;
    pow 7fff:a000000000000001 0000:0000000000000000"

# Roundings that go wrong where a lost bit decides: 2^53 + 1.0001, a tie to even; 1 plus a
# number just past half its last bit, which rounds up only for the bits beyond the half; the
# same taken away; a product in the subnormals; the largest number plus half its last bit.
math_seed roundings "add 4034:8000000000000000 3fff:800346dc5d638800;
    add 3fff:8000000000000000 3fbf:8000000000000001;
    sub 3fff:8000000000000000 3fbe:8000000000000001;
    mul 0001:8000000000000001 3ffe:c000000000000000;
    add 7ffe:ffffffffffffffff 7fbe:8000000000000000"

# Pasted texts: numbers under each locale's marks, and texts that are none.
pasted_seed plain 0 ' -12.5\n'
pasted_seed english 1 '1,234,567.25'
pasted_seed czech 2 '1\xc2\xa0234,5'
pasted_seed german 3 '1.234'
pasted_seed french 4 '12\xe2\x80\xaf345,6'
pasted_seed swiss 5 '1\xe2\x80\x99234.5'
pasted_seed scripts 0 '\xd9\xa1\xd9\xa2.3'
pasted_seed expression 0 '2+3'
pasted_seed own-marks 6 '\001\001;:1:234;5'
