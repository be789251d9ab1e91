/*
 * Checks the calculator's arithmetic functions for both the error code and the value they return,
 * comparing values in long double without any tolerance. Two tables carry most of the cases: one
 * runs through ordinary, special and failing operands, the other holds operand pairs whose result
 * depends on the format it is first rounded to. The table tests turn each row into a call, then
 * compare the error code and pass the value to a shared comparison that tells the zeros apart.
 * Smaller tests look at results after narrowing to double and at the sign of NaN results. The
 * tests share only constants, so they can run in any order.
 */
#include "calc_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// Values compare exactly, with +0 and -0 told apart and any NaN equal to any NaN.
void expectSameValue(long double want, long double got)
{
    // NaN compares unequal even to itself, so the equality check below would fail for a correct
    // NaN. Its sign is not looked at here; the test for invalid operations checks that itself.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << "got " << got;
        return;
    }
    EXPECT_EQ(want, got);
    // +0 and -0 compare equal, so the check above would accept either. This one fails if -7 / inf,
    // where -0 is wanted, comes out as +0.
    EXPECT_EQ(std::signbit(want), std::signbit(got)) << "sign of zero or value differs";
}

using Binary = calc_result_t (*)(long double, long double);
using Unary = calc_result_t (*)(long double);

// One row of the table: a call and its full expected answer. Exactly one of the two function
// pointers is set, and the other is nullptr.
struct Case {
    const char* label;
    Binary binary;
    Unary unary;
    // A unary row writes 0 for b, which is never passed on.
    long double a, b;
    std::int32_t error;
    // Compared for failing calls too: rows with an error code expect +0 here, so -7 / -0 must give
    // +0 and not -0.
    long double value;
};

// The binary pointer decides, so a row with both pointers null would call through a null pointer.
calc_result_t call(const Case& c) { return c.binary ? c.binary(c.a, c.b) : c.unary(c.a); }

// 20! is exact in a 64-bit integer; 21! and 170! come from the long double product.
constexpr long double kFact20 = 2432902008176640000.0L;
// Above 2^64 (about 1.8e19), so no 64-bit integer holds it. It still has an exact long double
// value: 21! is divisible by 2^18, which leaves 48 significant bits.
constexpr long double kFact21 = 51090942171709440000.0L;

// The values are the extended results on every machine, long ones written out in hexadecimal to
// the last of their 64 bits.
const Case kCases[] = {
    {"2 + 3", calc_add, nullptr, 2, 3, CALC_OK, 5},
    {"inf + -inf", calc_add, nullptr, kInf, -kInf, CALC_OK, kNaN},
    {"2 - 3", calc_sub, nullptr, 2, 3, CALC_OK, -1},
    {"2.5 * 4", calc_mul, nullptr, 2.5L, 4, CALC_OK, 10},
    {"1e308 * 1e308 stays finite", calc_mul, nullptr, 1e308L, 1e308L, CALC_OK,
     0x9.e6e366733f8556p+2043L},
    {"7 / 2", calc_div, nullptr, 7, 2, CALC_OK, 3.5L},
    {"1 / 3 in 64 bits", calc_div, nullptr, 1, 3, CALC_OK, 0xa.aaaaaaaaaaaaaabp-5L},
    {"7 / 0", calc_div, nullptr, 7, 0.0L, CALC_ERR_ZERO, 0.0L},
    {"7 / -0", calc_div, nullptr, 7, -0.0L, CALC_ERR_ZERO, 0.0L},
    {"0 / 0", calc_div, nullptr, 0, 0, CALC_ERR_ZERO, 0.0L},
    {"-7 / -0 gives +0", calc_div, nullptr, -7, -0.0L, CALC_ERR_ZERO, 0.0L},
    {"7 / NaN", calc_div, nullptr, 7, kNaN, CALC_OK, kNaN},
    {"-7 / inf", calc_div, nullptr, -7, kInf, CALC_OK, -0.0L},
    {"2 ^ 10", calc_m_pow, nullptr, 2, 10, CALC_OK, 1024},
    {"2 ^ -2", calc_m_pow, nullptr, 2, -2, CALC_OK, 0.25L},
    {"-2 ^ 3", calc_m_pow, nullptr, -2, 3, CALC_OK, -8},
    {"-8 ^ 0.5", calc_m_pow, nullptr, -8, 0.5L, CALC_OK, kNaN},
    {"0 ^ -1", calc_m_pow, nullptr, 0, -1, CALC_OK, kInf},
    {"-0 ^ -1", calc_m_pow, nullptr, -0.0L, -1, CALC_OK, -kInf},
    {"0 ^ 0", calc_m_pow, nullptr, 0, 0, CALC_OK, 1},
    {"NaN ^ 0", calc_m_pow, nullptr, kNaN, 0, CALC_OK, 1},
    {"1 ^ NaN", calc_m_pow, nullptr, 1, kNaN, CALC_OK, 1},
    {"10 ^ 5000 overflows", calc_m_pow, nullptr, 10, 5000, CALC_OK, kInf},
    {"root 2 of 16", calc_root, nullptr, 16, 2, CALC_OK, 4},
    {"root 4 of 16", calc_root, nullptr, 16, 4, CALC_OK, 2},
    {"root -2 of 16", calc_root, nullptr, 16, -2, CALC_OK, 0.25L},
    {"root 0 of 16", calc_root, nullptr, 16, 0, CALC_ERR_ZERO, 0.0L},
    {"root 0 of 0", calc_root, nullptr, 0, 0, CALC_ERR_ZERO, 0.0L},
    {"root -0 of 16", calc_root, nullptr, 16, -0.0L, CALC_ERR_ZERO, 0.0L},
    {"root 2 of -4", calc_root, nullptr, -4, 2, CALC_ERR_NEG_ROOT, 0.0L},
    {"root 3 of -8", calc_root, nullptr, -8, 3, CALC_ERR_NEG_ROOT, 0.0L},
    {"root 0.5 of -8", calc_root, nullptr, -8, 0.5L, CALC_ERR_NEG_ROOT, 0.0L},
    {"root 0 of -4: negative first", calc_root, nullptr, -4, 0, CALC_ERR_NEG_ROOT, 0.0L},
    {"root inf of -4", calc_root, nullptr, -4, kInf, CALC_OK, 1},
    {"root NaN of -4", calc_root, nullptr, -4, kNaN, CALC_OK, kNaN},
    {"root NaN of 1", calc_root, nullptr, 1, kNaN, CALC_OK, 1},
    {"root 2 of -0", calc_root, nullptr, -0.0L, 2, CALC_OK, 0.0L},
    {"root -2 of 0", calc_root, nullptr, 0, -2, CALC_OK, kInf},
    {"5!", nullptr, calc_fact, 5, 0, CALC_OK, 120},
    {"5.9! truncates", nullptr, calc_fact, 5.9L, 0, CALC_OK, 120},
    {"0!", nullptr, calc_fact, 0, 0, CALC_OK, 1},
    {"0.5!", nullptr, calc_fact, 0.5L, 0, CALC_OK, 1},
    {"-0!", nullptr, calc_fact, -0.0L, 0, CALC_OK, 1},
    {"20! exact", nullptr, calc_fact, 20, 0, CALC_OK, kFact20},
    {"21! goes on in long double", nullptr, calc_fact, 21, 0, CALC_OK, kFact21},
    {"1754! is the last finite one", nullptr, calc_fact, 1754, 0, CALC_OK,
     0x8.848a7629507cc6fp+16375L},
    {"1755! overflows", nullptr, calc_fact, 1755, 0, CALC_OK, kInf},
    {"1e19! answers at once", nullptr, calc_fact, 1e19L, 0, CALC_OK, kInf},
    {"1e300! answers at once", nullptr, calc_fact, 1e300L, 0, CALC_OK, kInf},
    {"inf!", nullptr, calc_fact, kInf, 0, CALC_OK, kInf},
    {"NaN!", nullptr, calc_fact, kNaN, 0, CALC_OK, kNaN},
    {"-1!", nullptr, calc_fact, -1, 0, CALC_ERR_NEG_FACT, 0.0L},
    {"-0.5!", nullptr, calc_fact, -0.5L, 0, CALC_ERR_NEG_FACT, 0.0L},
    {"-inf!", nullptr, calc_fact, -kInf, 0, CALC_ERR_NEG_FACT, 0.0L},
    {"|-3.5|", nullptr, calc_m_abs, -3.5L, 0, CALC_OK, 3.5L},
    {"|-0|", nullptr, calc_m_abs, -0.0L, 0, CALC_OK, 0.0L},
    {"|-inf|", nullptr, calc_m_abs, -kInf, 0, CALC_OK, kInf},
    {"|NaN|", nullptr, calc_m_abs, kNaN, 0, CALC_OK, kNaN},
};

TEST(CalcMath, Table)
{
    for (const Case& c : kCases) {
        // Adds the row's label to a failure message. The EXPECT checks do not stop the test, so
        // one run reports all the rows that fail.
        SCOPED_TRACE(c.label);
        const calc_result_t result = call(c);
        EXPECT_EQ(c.error, result.error);
        expectSameValue(c.value, result.value);
    }
}

// Values that only agree with the exact answer once narrowed to double, as the window keeps them.
TEST(CalcMath, NarrowedToDouble)
{
    // Narrowing rounds the 64-bit significand to 53 bits, so a difference in the last extended
    // bits need not show.
    EXPECT_EQ(1.0 / 3.0, static_cast<double>(calc_div(1, 3).value));
    EXPECT_EQ(3.0, static_cast<double>(calc_root(27, 3).value));
    // The product, about 1e616, is finite in the extended format, as the table checks, but lies
    // beyond the largest double, about 1.8e308.
    EXPECT_TRUE(std::isinf(static_cast<double>(calc_mul(1e308L, 1e308L).value)));
    // 171! is about 1.2e309 and 170! about 7.3e306, so the limit of double falls between them.
    EXPECT_TRUE(std::isinf(static_cast<double>(calc_fact(171).value)));
    EXPECT_FALSE(std::isinf(static_cast<double>(calc_fact(170).value)));
}

// Results rounded to the 64-bit significand, then to the double the window keeps, where the
// exact result rounded to binary128 first would give another double: the same value comes out on
// every machine, whatever its long double (on arm64 the exact arithmetic of extended.h gives
// it). The values are the extended results, to the last of their 64 bits.
struct Rounding {
    const char* label;
    char operation;
    // Kept as double so that 1.0001 means the double nearest to it. Widening to long double or
    // binary128 is then exact, and both calculations start from the same operands.
    double a, b;  // as the window reads them off the display
    std::int32_t error;
    long double value;
};

// In the first row, 9007199254740992 is 2^53, where doubles lie 2 apart and extended values 2^-10
// apart. The extended sum drops the 0.0001 and gives 2^53 + 1, a tie that goes to the even double,
// 2^53. Binary128 keeps the 0.0001, so its sum lies above the tie and narrows to 2^53 + 2.
const Rounding kRoundings[] = {
    {"9007199254740992 + 1.0001", '+', 9007199254740992.0, 1.0001, CALC_OK, 0x8.0000000000004p+50L},
    {"5438934742932298 + 935.4998", '+', 5438934742932298.0, 935.4998, CALC_OK,
     0x9.a95756a78f78cp+49L},
    {"893903273255.44812 + 0.59552", '+', 893903273255.44812, 0.59552, CALC_OK,
     0xd.020c97d280b2cp+36L},
    {"994.5002 - 4890237910857028", '-', 994.5002, 4890237910857028.0, CALC_OK,
     -0x8.afd29ec598b0cp+49L},
    {"76846120803545271 - 24.001", '-', 76846120803545271.0, 24.001, CALC_OK,
     0x8.88191e26e584cp+53L},
    {"23.998 - 144115188075855872", '-', 23.998, 144115188075855872.0, CALC_OK,
     -0xf.ffffffffffff4p+53L},
    {"522996682411789 * 773318", '*', 522996682411789.0, 773318.0, CALC_OK, 0xa.f662a4714c304p+65L},
    {"48605.4259 * 95313.2716", '*', 48605.4259, 95313.2716, CALC_OK, 0x8.a110488052afcp+29L},
    {"62139.9408 * 753413", '*', 62139.9408, 753413.0, CALC_OK, 0xa.e6835371f34d4p+32L},
    {"184053 * 297.188", '*', 184053.0, 297.188, CALC_OK, 0xd.0a859bdb22d0cp+22L},
    {"689716 / 48516.3838", '/', 689716.0, 48516.3838, CALC_OK, 0xe.375559b029becp+0L},
    {"12113 / 217843713045419732", '/', 12113.0, 217843713045419732.0, CALC_OK,
     0xf.a6b24c02f46d4p-48L},
    {"6 / 72057594037928016", '/', 6.0, 72057594037928016.0, CALC_OK, 0xb.fffffffffffc4p-57L},
    {"9720 / 0.36045", '/', 9720.0, 0.36045, CALC_OK, 0xd.2ac9592b2564cp+11L},
};

// A character other than +, - or * divides, so a mistyped operation in a row would not be reported
// as such.
calc_result_t call(const Rounding& c)
{
    switch (c.operation) {
    case '+': return calc_add(c.a, c.b);
    case '-': return calc_sub(c.a, c.b);
    case '*': return calc_mul(c.a, c.b);
    default: return calc_div(c.a, c.b);
    }
}

// The machine's binary128 type, where it has one: long double on arm64, __float128 on x86-64.
#if LDBL_MANT_DIG == 113
using Binary128 = long double;
// 113 significand bits mean that long double is itself binary128.
constexpr bool kHasBinary128 = true;
#elif defined(__SIZEOF_FLOAT128__)
using Binary128 = __float128;
constexpr bool kHasBinary128 = true;
#else
using Binary128 = long double;  // not used
// The alias above is still needed: the test asks this constant in a plain if, so the code behind
// it must compile here too.
constexpr bool kHasBinary128 = false;
#endif

Binary128 roundedToBinary128(const Rounding& c)
{
    // Widened before the operation; on the doubles themselves the result could be rounded to
    // double at once.
    const Binary128 a = c.a, b = c.b;
    switch (c.operation) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    default: return a / b;
    }
}

TEST(CalcMath, RoundedToTheExtendedFormatOnEveryMachine)
{
    for (const Rounding& c : kRoundings) {
        SCOPED_TRACE(c.label);
        const calc_result_t result = call(c);
        EXPECT_EQ(c.error, result.error);
        expectSameValue(c.value, result.value);
        if (kHasBinary128) {
            // Checks the row, not the calculator: a new row must give different doubles by the two
            // routes, as 2^53 and 2^53 + 2 in the first one.
            EXPECT_NE(static_cast<double>(c.value), static_cast<double>(roundedToBinary128(c)))
                << "rounded to binary128 it gives the same double: the row tells nothing apart";
        }
    }
}

// The NaN of an invalid operation is the x87 unit's, negative, on every machine: the display
// shows "-nan" for it.
TEST(CalcMath, InvalidOperationsGiveTheNegativeNaN)
{
    constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
    // The calls run while this array is filled, before the loop sets a label; the loop only
    // inspects the stored results.
    const struct {
        const char* label;
        calc_result_t result;
    } kInvalid[] = {
        {"inf - inf", calc_sub(kInfinity, kInfinity)},
        {"inf + -inf", calc_add(kInfinity, -kInfinity)},
        {"0 * inf", calc_mul(0, kInfinity)},
        {"inf / -inf", calc_div(kInfinity, -kInfinity)},
        {"-8 ^ 0.5", calc_m_pow(-8, 0.5L)},
        {"-0.5 ^ 0.5", calc_m_pow(-0.5L, 0.5L)},
        {"-1e-300 ^ 0.00001", calc_m_pow(-1e-300L, 1e-5L)},
    };
    for (const auto& c : kInvalid) {
        SCOPED_TRACE(c.label);
        // An invalid operation is reported through its NaN value, not through an error code.
        EXPECT_EQ(CALC_OK, c.result.error);
        EXPECT_TRUE(std::isnan(c.result.value));
        // expectSameValue accepts a NaN of either sign, so the sign needs its own check.
        EXPECT_TRUE(std::signbit(c.result.value));
    }
}

}  // namespace
