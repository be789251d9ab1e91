/*
 * Checks the calculator's arithmetic functions against known answers, covering both the error code
 * and the value that each call returns. Most answers sit in one table: a row holds a function
 * pointer, its operands and the expected outcome, `call` invokes the pointer, and
 * `expectSameValue` compares without tolerance. A second test covers results that are judged after
 * narrowing from long double to double, where rounding and range differ. The tests share only
 * constants, so they can run in any order.
 */
#include "calc_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// Values compare exactly, with +0 and -0 told apart and any NaN equal to any NaN.
void expectSameValue(long double want, long double got)
{
    // NaN compares unequal even to itself, so this branch must come before the equality check,
    // which would fail on a correct NaN. Returning here also leaves the sign of the NaN unchecked.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << "got " << got;
        return;
    }
    EXPECT_EQ(want, got);
    // Since -0.0 == 0.0 holds, the line above cannot tell the zeros apart: -7 / inf must give -0,
    // while root 2 of -0 must give +0.
    EXPECT_EQ(std::signbit(want), std::signbit(got)) << "sign of zero or value differs";
}

using Binary = calc_result_t (*)(long double, long double);
using Unary = calc_result_t (*)(long double);

// Rows are filled by position, so the field order matters. Exactly one of `binary` and `unary` is
// set in each row; a unary row still carries a `b` of 0, which is ignored.
struct Case {
    const char* label;
    Binary binary;
    Unary unary;
    long double a, b;
    std::int32_t error;
    long double value;
};

calc_result_t call(const Case& c) { return c.binary ? c.binary(c.a, c.b) : c.unary(c.a); }

// 20! is exact in a 64-bit integer; 21! and 170! come from the long double product.
constexpr long double kFact20 = 2432902008176640000.0L;
// This exceeds the unsigned 64-bit limit of about 1.8e19, so the literal needs its L suffix.
constexpr long double kFact21 = 51090942171709440000.0L;

// For roots, `a` is the radicand and `b` the degree: 16 with -2 means 16^(-1/2) = 0.25. The finite
// 1754! and 1e308 * 1e308 rows need a long double with a wider exponent than double. The product
// for 1754! is rounded at many steps and compared exactly, so multiplying in another order may
// miss it by the last bits.
const Case kCases[] = {
    {"2 + 3", calc_add, nullptr, 2, 3, CALC_OK, 5},
    {"inf + -inf", calc_add, nullptr, kInf, -kInf, CALC_OK, kNaN},
    {"2 - 3", calc_sub, nullptr, 2, 3, CALC_OK, -1},
    {"2.5 * 4", calc_mul, nullptr, 2.5L, 4, CALC_OK, 10},
    {"1e308 * 1e308 stays finite", calc_mul, nullptr, 1e308L, 1e308L, CALC_OK, 1e308L * 1e308L},
    {"7 / 2", calc_div, nullptr, 7, 2, CALC_OK, 3.5L},
    {"1 / 3 in 64 bits", calc_div, nullptr, 1, 3, CALC_OK, 1.0L / 3.0L},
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
     [] { long double p = 1; for (int i = 2; i <= 1754; ++i) p *= i; return p; }()},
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
        // Failures inside `expectSameValue` report the same source line for every row; the label
        // tells which row failed.
        SCOPED_TRACE(c.label);
        const calc_result_t result = call(c);
        EXPECT_EQ(c.error, result.error);
        // The value is compared on errors too: -7 / -0 must return +0 along with CALC_ERR_ZERO.
        expectSameValue(c.value, result.value);
    }
}

// Values that only agree with the exact answer once narrowed to double, as the window keeps them.
TEST(CalcMath, NarrowedToDouble)
{
    EXPECT_EQ(1.0 / 3.0, static_cast<double>(calc_div(1, 3).value));
    // 1/3 has no exact binary form, so a root taken as a power may miss 3 in the last long double
    // bits; narrowing rounds that away.
    EXPECT_EQ(3.0, static_cast<double>(calc_root(27, 3).value));
    EXPECT_TRUE(std::isinf(static_cast<double>(calc_mul(1e308L, 1e308L).value)));
    // 171! is about 1.24e309, above the double maximum of about 1.8e308, while 170! is about
    // 7.26e306. Together the two checks pin where narrowing overflows.
    EXPECT_TRUE(std::isinf(static_cast<double>(calc_fact(171).value)));
    EXPECT_FALSE(std::isinf(static_cast<double>(calc_fact(170).value)));
}

}  // namespace
