#include "extended.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the encoding is read as two 64-bit halves, the low one first");

namespace extended {
namespace {

using u128 = unsigned __int128;

// binary128: exponent bias 16383, 112 fraction bits; the extended format has the same exponent
// range and 64 significand bits, the first of them explicit.
constexpr std::int32_t kBias = 16383;
constexpr std::int32_t kFractionBits = 112;
constexpr std::uint32_t kMaxField = 0x7fff;
// The weight of the last bit of a binary128 subnormal, and of an extended one.
constexpr std::int32_t kQuadTiny = 1 - kBias - kFractionBits;  // -16494
constexpr std::int32_t kExtendedTiny = 1 - kBias - 63;         // -16445
// The weight of the top bit of the smallest number too large for either format.
constexpr std::int32_t kOverflow = kBias + 1;  // 16384

constexpr std::uint64_t kFieldMask = 0xffffffffffffULL;  // the fraction's bits in the high half
constexpr std::uint64_t kQuietBit = 1ULL << 47;          // the fraction's top bit
// The fraction bits below the 63 that an extended NaN keeps of its significand.
constexpr std::uint64_t kNaNDroppedBits = (1ULL << 49) - 1;

enum class Kind { zero, finite, infinite, nan };

// A number taken apart: a finite one is (-1)^sign * magnitude * 2^exponent.
struct Parts {
    Kind kind;
    bool sign;
    u128 magnitude;
    std::int32_t exponent;
    Binary128 bits;  // the encoding, for the NaNs
};

int bitLength(u128 x)
{
    const std::uint64_t high = static_cast<std::uint64_t>(x >> 64);
    if (high != 0)
        return 128 - __builtin_clzll(high);
    const std::uint64_t low = static_cast<std::uint64_t>(x);
    return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

Parts unpack(Binary128 x)
{
    Parts p{Kind::finite, (x.high >> 63) != 0, 0, 0, x};
    const std::uint32_t field = static_cast<std::uint32_t>(x.high >> 48) & kMaxField;
    const u128 fraction = (static_cast<u128>(x.high & kFieldMask) << 64) | x.low;
    if (field == kMaxField) {
        p.kind = fraction == 0 ? Kind::infinite : Kind::nan;
    } else if (field == 0) {
        p.kind = fraction == 0 ? Kind::zero : Kind::finite;
        p.magnitude = fraction;
        p.exponent = kQuadTiny;
    } else {
        p.magnitude = fraction | (static_cast<u128>(1) << kFractionBits);
        p.exponent = static_cast<std::int32_t>(field) - kBias - kFractionBits;
    }
    return p;
}

Binary128 signedZero(bool sign) { return {0, sign ? 1ULL << 63 : 0}; }

Binary128 infinity(bool sign)
{
    return {0, (sign ? 1ULL << 63 : 0) | (std::uint64_t{kMaxField} << 48)};
}

// value = significand * 2^exponent, with significand below 2^64 and exponent at least that of
// the extended format's last subnormal bit: an extended number, encoded exactly.
Binary128 pack(bool sign, std::uint64_t significand, std::int32_t exponent)
{
    if (significand == 0)
        return signedZero(sign);
    const int length = bitLength(significand);
    const std::int32_t top = exponent + length - 1;
    u128 fraction;
    std::uint64_t field;
    if (top >= 1 - kBias) {
        fraction = (static_cast<u128>(significand) << (kFractionBits - (length - 1))) &
                   ((static_cast<u128>(1) << kFractionBits) - 1);
        field = static_cast<std::uint64_t>(top + kBias);
    } else {
        fraction = static_cast<u128>(significand) << (exponent - kQuadTiny);
        field = 0;
    }
    return {static_cast<std::uint64_t>(fraction),
            (sign ? 1ULL << 63 : 0) | (field << 48) | static_cast<std::uint64_t>(fraction >> 64)};
}

// The extended number nearest to (-1)^sign * (magnitude + a fraction) * 2^exponent, where the
// fraction is 0 when inexact is false and lies strictly between 0 and 1 when it is true. An
// inexact magnitude must reach at least one bit below the extended number's last: a sum
// reaches 61 more, a quotient 8.
Binary128 roundToExtended(bool sign, u128 magnitude, std::int32_t exponent, bool inexact)
{
    if (magnitude == 0)
        return signedZero(sign);
    const std::int32_t top = exponent + bitLength(magnitude) - 1;
    std::int32_t last = top - 63 > kExtendedTiny ? top - 63 : kExtendedTiny;
    const std::int64_t shift = static_cast<std::int64_t>(last) - exponent;
    u128 kept;
    if (shift <= 0) {
        kept = magnitude << -shift;  // exact: the magnitude has at most 64 bits from its top
    } else if (shift > 128) {
        kept = 0;  // below half the smallest subnormal
    } else {
        kept = shift == 128 ? 0 : magnitude >> shift;
        const u128 rest = shift == 128 ? magnitude : magnitude - (kept << shift);
        const u128 half = static_cast<u128>(1) << (shift - 1);
        if (rest > half || (rest == half && (inexact || (kept & 1) != 0)))
            ++kept;
    }
    if (kept >> 64 != 0) {  // rounded up to the next power of two
        kept >>= 1;
        ++last;
    }
    if (kept != 0 && last + bitLength(kept) - 1 >= kOverflow)
        return infinity(sign);
    return pack(sign, static_cast<std::uint64_t>(kept), last);
}

bool isQuiet(const Parts& p) { return (p.bits.high & kQuietBit) != 0; }

// The 63 significand bits of an extended NaN below its explicit first bit, as a number.
std::uint64_t nanSignificand(const Parts& p)
{
    return (p.bits.high & kFieldMask) << 15 | p.bits.low >> 49;
}

Binary128 quieted(const Parts& p) { return {p.bits.low, p.bits.high | kQuietBit}; }

// The NaN an operation with a NaN operand gives.
Binary128 nanResult(const Parts& a, const Parts& b)
{
    if (b.kind != Kind::nan)
        return quieted(a);
    if (a.kind != Kind::nan)
        return quieted(b);
    if (isQuiet(a) != isQuiet(b))
        return isQuiet(a) ? a.bits : b.bits;
    if (nanSignificand(a) != nanSignificand(b))
        return quieted(nanSignificand(a) > nanSignificand(b) ? a : b);
    return quieted(a.sign ? b : a);
}

// An operand as the extended format holds it: rounded, and a finite one with a magnitude of at
// most 64 bits.
Parts operand(Binary128 x)
{
    Parts p = unpack(round(x));
    if (p.kind == Kind::finite) {
        const int excess = bitLength(p.magnitude) - 64;
        if (excess > 0) {
            p.magnitude >>= excess;  // only zeros go: the number is an extended one
            p.exponent += excess;
        }
    }
    return p;
}

// Shifts a finite magnitude up until its top bit is bit `top`.
void normalize(Parts& p, int top)
{
    const int up = top + 1 - bitLength(p.magnitude);
    p.magnitude <<= up;
    p.exponent -= up;
}

}  // namespace

Binary128 indefinite() { return {0, (1ULL << 63) | (std::uint64_t{kMaxField} << 48) | kQuietBit}; }

Binary128 round(Binary128 x)
{
    const Parts p = unpack(x);
    switch (p.kind) {
    case Kind::zero:
    case Kind::infinite: return x;
    case Kind::nan: {
        // The payload bits past the extended format's go; a signalling NaN that had only those
        // keeps one, so that it stays a NaN.
        Binary128 nan{x.low & ~kNaNDroppedBits, x.high};
        if ((nan.high & kFieldMask) == 0 && nan.low == 0)
            nan.low = kNaNDroppedBits + 1;
        return nan;
    }
    case Kind::finite: break;
    }
    return roundToExtended(p.sign, p.magnitude, p.exponent, false);
}

Binary128 add(Binary128 a, Binary128 b)
{
    Parts x = operand(a);
    Parts y = operand(b);
    if (x.kind == Kind::nan || y.kind == Kind::nan)
        return nanResult(x, y);
    if (x.kind == Kind::infinite) {
        if (y.kind == Kind::infinite && x.sign != y.sign)
            return indefinite();
        return infinity(x.sign);
    }
    if (y.kind == Kind::infinite)
        return infinity(y.sign);
    if (y.kind == Kind::zero) {
        // -0 + -0 is -0; every other sum with a zero in it is the other operand, +0 for +0 + -0.
        if (x.kind == Kind::zero)
            return signedZero(x.sign && y.sign);
        return roundToExtended(x.sign, x.magnitude, x.exponent, false);
    }
    if (x.kind == Kind::zero)
        return roundToExtended(y.sign, y.magnitude, y.exponent, false);

    // Both finite and not zero: the larger first, its top bit at bit 125, so the sum stays below
    // 2^127; the smaller is aligned to it, and whatever falls off its end is only remembered.
    normalize(x, 125);
    normalize(y, 125);
    if (y.exponent > x.exponent || (y.exponent == x.exponent && y.magnitude > x.magnitude)) {
        const Parts larger = y;
        y = x;
        x = larger;
    }
    const std::int64_t distance = static_cast<std::int64_t>(x.exponent) - y.exponent;
    u128 aligned = 0;
    bool inexact = true;
    if (distance < 126) {
        aligned = y.magnitude >> distance;
        inexact = (aligned << distance) != y.magnitude;
    }
    // Nothing falls off unless the distance exceeds 62 (the magnitudes have 64 bits at most):
    // then the larger keeps its top bit at bit 124 or above, 61 bits past the rounding.
    if (x.sign == y.sign)
        return roundToExtended(x.sign, x.magnitude + aligned, x.exponent, inexact);
    u128 difference = x.magnitude - aligned;
    if (inexact)
        --difference;  // the exact difference lies between this and the next integer
    if (difference == 0 && !inexact)
        return signedZero(false);  // an exact cancellation is +0
    return roundToExtended(x.sign, difference, x.exponent, inexact);
}

Binary128 sub(Binary128 a, Binary128 b)
{
    const Parts y = unpack(b);
    if (y.kind == Kind::nan)
        return add(a, b);  // a NaN keeps its sign
    b.high ^= 1ULL << 63;
    return add(a, b);
}

Binary128 mul(Binary128 a, Binary128 b)
{
    Parts x = operand(a);
    Parts y = operand(b);
    if (x.kind == Kind::nan || y.kind == Kind::nan)
        return nanResult(x, y);
    const bool sign = x.sign != y.sign;
    if (x.kind == Kind::infinite || y.kind == Kind::infinite) {
        if (x.kind == Kind::zero || y.kind == Kind::zero)
            return indefinite();
        return infinity(sign);
    }
    if (x.kind == Kind::zero || y.kind == Kind::zero)
        return signedZero(sign);
    // Two magnitudes of 64 bits at most: their product is exact in 128.
    return roundToExtended(sign, x.magnitude * y.magnitude, x.exponent + y.exponent, false);
}

Binary128 div(Binary128 a, Binary128 b)
{
    Parts x = operand(a);
    Parts y = operand(b);
    if (x.kind == Kind::nan || y.kind == Kind::nan)
        return nanResult(x, y);
    const bool sign = x.sign != y.sign;
    if (x.kind == Kind::infinite)
        return y.kind == Kind::infinite ? indefinite() : infinity(sign);
    if (y.kind == Kind::infinite)
        return signedZero(sign);
    if (y.kind == Kind::zero)
        return x.kind == Kind::zero ? indefinite() : infinity(sign);
    if (x.kind == Kind::zero)
        return signedZero(sign);

    // Both magnitudes with their top bit at bit 63: the quotient of the dividend shifted by 64
    // has 64 or 65 bits; 8 more come from the remainder, and what is left of it says whether
    // the quotient is exact.
    normalize(x, 63);
    normalize(y, 63);
    const std::uint64_t divisor = static_cast<std::uint64_t>(y.magnitude);
    const u128 dividend = x.magnitude << 64;
    const u128 quotient = dividend / divisor;
    const u128 remainder = (dividend % divisor) << 8;
    const u128 bits = quotient << 8 | remainder / divisor;
    const bool inexact = remainder % divisor != 0;
    return roundToExtended(sign, bits, x.exponent - y.exponent - 72, inexact);
}

}  // namespace extended
