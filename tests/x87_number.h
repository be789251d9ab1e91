// The x87 unit's 80-bit numbers and the binary128 encodings of the same numbers, converted bit
// by bit (no floating-point conversion of the compiler's, which would quiet a signalling NaN),
// for comparing the extended arithmetic (src/extended.h) with the machine's own 80-bit type.
#pragma once

#include "extended.h"

#include <cstdint>
#include <cstring>

namespace x87 {

// An 80-bit number as its two fields: the 64-bit significand (its first bit explicit) and the
// sign with the 15-bit exponent.
struct Number {
    std::uint64_t significand;
    std::uint16_t signExponent;
};

inline Number fields(const unsigned char* bytes)
{
    Number n;
    std::memcpy(&n.significand, bytes, 8);
    std::memcpy(&n.signExponent, bytes + 8, 2);
    return n;
}

// Whether the unit takes the encoding as a number: not an unnormal, pseudo-infinity or
// pseudo-NaN (a biased exponent other than 0 with the first significand bit clear), which it
// refuses as an operand. A pseudo-denormal (exponent 0, first bit set) is a number.
inline bool isValid(Number n)
{
    return (n.signExponent & 0x7fff) == 0 || (n.significand >> 63) != 0;
}

// The binary128 encoding of a valid 80-bit number: the same value, NaN payload, sign and
// signalling bit.
inline extended::Binary128 toBinary128(Number n)
{
    const bool sign = (n.signExponent >> 15) != 0;
    const std::uint32_t field = n.signExponent & 0x7fff;
    const std::uint64_t signBit = sign ? 1ULL << 63 : 0;
    if (field == 0x7fff) {  // infinity or NaN: the 63 bits after the first lead the fraction
        const std::uint64_t fraction = n.significand & ~(1ULL << 63);
        return {fraction << 49, signBit | 0x7fffULL << 48 | fraction >> 15};
    }
    if (n.significand == 0)
        return {0, signBit};
    // With its first bit set the number is a normal binary128 one (exponent field 1 for a
    // pseudo-denormal); without it, a binary128 subnormal whose fraction holds the same bits.
    const unsigned __int128 fraction = static_cast<unsigned __int128>(n.significand & ~(1ULL << 63))
                                       << 49;
    std::uint64_t quadField = 0;
    if ((n.significand >> 63) != 0)
        quadField = field == 0 ? 1 : field;
    return {static_cast<std::uint64_t>(fraction),
            signBit | quadField << 48 | static_cast<std::uint64_t>(fraction >> 64)};
}

#if LDBL_MANT_DIG == 64
inline Number fields(long double x)
{
    unsigned char bytes[10];
    std::memcpy(bytes, &x, sizeof bytes);
    return fields(bytes);
}

inline extended::Binary128 toBinary128(long double x) { return toBinary128(fields(x)); }
#endif

}  // namespace x87
