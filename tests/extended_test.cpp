// The extended arithmetic on binary128 numbers (src/extended.h), which the arm64 build computes
// with, against the x87 unit's own 80-bit arithmetic, on the machines that have it: the same
// encoding, bit for bit, for each of millions of operand pairs. The operands are drawn where
// roundings go wrong: ties and near-ties (sparse significands), an operand that falls off the
// other's end by one bit or a few, cancellation, subnormals, overflow, infinities, zeros and NaNs
// with their payloads. The draw is seeded, so a failure repeats.
#include "extended.h"
#include "x87_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

#if LDBL_MANT_DIG == 64

using x87::Number;

class Operands {
public:
    explicit Operands(unsigned seed) : random(seed) {}

    Number first()
    {
        Number n{significand(), static_cast<std::uint16_t>(sign() | exponent())};
        return n;
    }

    // The second operand: drawn like the first, or close to it (its neighbour, its negation,
    // the same exponent), or just beyond its last bit.
    Number second(Number a)
    {
        Number b = first();
        switch (random() % 4) {
        case 0:
            b.significand = a.significand + random() % 9 - 4;
            b.signExponent =
                static_cast<std::uint16_t>(sign() | ((a.signExponent + random() % 5 - 2) & 0x7fff));
            break;
        case 1:  // 58 to 69 places below: its bits meet the other's rounding
            b.signExponent = static_cast<std::uint16_t>(
                sign() | (((a.signExponent & 0x7fff) - 58 - random() % 12) & 0x7fff));
            break;
        default: break;
        }
        return b;
    }

private:
    std::uint16_t sign() { return random() % 2 ? 0x8000 : 0; }

    std::uint16_t exponent()
    {
        switch (random() % 8) {
        case 0: return 0;                            // zeros and subnormals
        case 1: return 0x7fff;                       // infinities and NaNs
        case 2: return 16383 + random() % 130 - 65;  // around 1
        case 3: return 1 + random() % 64;            // just above the subnormals
        case 4: return 0x7ffe - random() % 64;       // just below the overflow
        default: return random() % 0x8000;
        }
    }

    std::uint64_t significand()
    {
        std::uint64_t s = random();
        switch (random() % 6) {
        case 0: s &= ~((1ULL << (random() % 64)) - 1); break;  // trailing zeros
        case 1:  // one or two bits after the first: ties and half-way sums
            s = 1ULL << (random() % 64) | (random() % 2 ? 0 : 1ULL << (random() % 64));
            break;
        default: break;
        }
        if (random() % 4 != 0)
            s |= 1ULL << 63;
        return s;
    }

    std::mt19937_64 random;
};

long double native(Number n)
{
    long double x = 0;
    std::memcpy(&x, &n.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &n.signExponent, 2);
    return x;
}

std::string text(extended::Binary128 x)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%016llx:%016llx", static_cast<unsigned long long>(x.high),
                  static_cast<unsigned long long>(x.low));
    return buffer;
}

TEST(Extended, EveryOperationGivesTheX87Result)
{
    const struct {
        const char* name;
        extended::Binary128 (*emulated)(extended::Binary128, extended::Binary128);
        long double (*native)(long double, long double);
    } kOperations[] = {
        {"+", extended::add, [](long double a, long double b) { return a + b; }},
        {"-", extended::sub, [](long double a, long double b) { return a - b; }},
        {"*", extended::mul, [](long double a, long double b) { return a * b; }},
        {"/", extended::div, [](long double a, long double b) { return a / b; }},
    };
    constexpr int kPairs = 1000000;
    for (const auto& operation : kOperations) {
        Operands operands(47);
        int compared = 0, wrong = 0;
        while (compared < kPairs) {
            const Number a = operands.first();
            const Number b = operands.second(a);
            if (!x87::isValid(a) || !x87::isValid(b))
                continue;  // encodings the unit refuses have no binary128 counterpart
            ++compared;
            const extended::Binary128 want =
                x87::toBinary128(operation.native(native(a), native(b)));
            const extended::Binary128 got =
                operation.emulated(x87::toBinary128(a), x87::toBinary128(b));
            if (want == got)
                continue;
            if (++wrong <= 5)
                ADD_FAILURE() << text(x87::toBinary128(a)) << " " << operation.name << " "
                              << text(x87::toBinary128(b)) << ": the x87 unit gives " << text(want)
                              << ", the emulation " << text(got);
        }
        EXPECT_EQ(0, wrong) << "of " << compared << " pairs, with " << operation.name;
    }
}

// Rounding a binary128 number to the extended format, against the unit's own conversion from
// binary128 (__float128 to long double): ties of the 49 dropped bits, the subnormal range, and
// the numbers past the extended maximum, which round to it or to infinity.
TEST(Extended, RoundingAsTheConversionDoes)
{
    std::mt19937_64 random(4747);
    int wrong = 0;
    for (int i = 0; i < 1000000; ++i) {
        extended::Binary128 x{random(), random()};
        switch (i % 4) {
        case 0: x.low = (x.low & ~((1ULL << 49) - 1)) | (random() % 2 ? 1ULL << 48 : 0); break;
        case 1: x.high = (x.high & 0x8000ffffffffffffULL) | (random() % 80) << 48; break;
        case 2: x.high = (x.high & 0x8000ffffffffffffULL) | (0x7ffeULL - random() % 2) << 48; break;
        default: break;
        }
        __float128 quad;
        std::memcpy(&quad, &x, sizeof quad);
        const extended::Binary128 want = x87::toBinary128(static_cast<long double>(quad));
        const extended::Binary128 got = extended::round(x);
        if (!std::isnan(static_cast<long double>(quad)) && !(want == got) && ++wrong <= 5)
            ADD_FAILURE() << text(x) << " rounds to " << text(want) << ", not " << text(got);
    }
    EXPECT_EQ(0, wrong);
}

#else

TEST(Extended, EveryOperationGivesTheX87Result)
{
    GTEST_SKIP() << "no 80-bit long double here to compare with: the tables of calc_math_test "
                    "hold the extended results on this machine";
}

#endif

}  // namespace
