// The arithmetic of the 80-bit extended format (a 64-bit significand, a 15-bit exponent with
// its subnormals, rounding to nearest with ties to even) carried out on binary128 numbers, for
// the machines whose long double is binary128 (arm64): each result is worked out exactly in
// integers and rounded once to the extended format, so it is the very number the 80-bit type
// gives, held in binary128. Every extended number is a binary128 number, so nothing is lost in
// the holding. NaNs follow the rules of the x87 unit: an invalid operation gives its negative
// "indefinite" NaN; of two NaN operands a quiet one wins over a signalling one, else the larger
// significand, else the positive one; a NaN comes back quiet.
//
// It needs no floating-point hardware or library and no rounding mode: built on a machine with
// the 80-bit type too, it is compared there with the real thing.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace extended {

// A binary128 number's encoding: the low and the high 64 bits (sign, 15-bit exponent, the top
// 48 bits of the 112-bit fraction).
struct Binary128 {
    std::uint64_t low;
    std::uint64_t high;
};

inline bool operator==(Binary128 a, Binary128 b) { return a.low == b.low && a.high == b.high; }

// The extended number nearest to x (ties to even), beyond the largest one an infinity, below
// the smallest subnormal a signed zero. A NaN keeps the top 62 bits of its payload.
Binary128 round(Binary128 x);
// The operands are rounded to the extended format first, as the 80-bit type would hold them.
Binary128 add(Binary128 a, Binary128 b);
Binary128 sub(Binary128 a, Binary128 b);
Binary128 mul(Binary128 a, Binary128 b);
Binary128 div(Binary128 a, Binary128 b);
// The x87 unit's answer to an invalid operation (infinity minus infinity, zero times infinity):
// the negative quiet NaN with no payload.
Binary128 indefinite();

// The same on a binary128 type of the compiler's: long double where it is binary128,
// __float128 on x86-64.
template <typename Quad> Binary128 encoding(Quad x)
{
    static_assert(sizeof(Quad) == sizeof(Binary128), "a binary128 type is 16 bytes");
    Binary128 bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

template <typename Quad> Quad number(Binary128 bits)
{
    static_assert(sizeof(Quad) == sizeof(Binary128), "a binary128 type is 16 bytes");
    Quad x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

template <typename Quad> Quad round(Quad x) { return number<Quad>(round(encoding(x))); }
template <typename Quad> Quad add(Quad a, Quad b)
{
    return number<Quad>(add(encoding(a), encoding(b)));
}
template <typename Quad> Quad sub(Quad a, Quad b)
{
    return number<Quad>(sub(encoding(a), encoding(b)));
}
template <typename Quad> Quad mul(Quad a, Quad b)
{
    return number<Quad>(mul(encoding(a), encoding(b)));
}
template <typename Quad> Quad div(Quad a, Quad b)
{
    return number<Quad>(div(encoding(a), encoding(b)));
}

}  // namespace extended
