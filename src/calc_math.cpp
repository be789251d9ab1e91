#include "calc_math.h"

#include <cmath>

#if LDBL_MANT_DIG != 64
#include "extended.h"
#endif

namespace {

constexpr calc_result_t failed(std::int32_t error) { return {error, 0.0L}; }
constexpr calc_result_t ok(long double value) { return {CALC_OK, value}; }

// 20! is the largest factorial a signed 64-bit product holds exactly.
constexpr std::int64_t kExactFactorialLimit = 20;
// 1754! is the largest factorial below the long double maximum; 1755! overflows it.
constexpr long double kFactorialOverflowFrom = 1755.0L;

#if LDBL_MANT_DIG == 64
// long double is the extended format itself: every operation is the machine's own.
long double operand(long double x) { return x; }
long double add(long double a, long double b) { return a + b; }
long double subtract(long double a, long double b) { return a - b; }
long double multiply(long double a, long double b) { return a * b; }
long double divide(long double a, long double b) { return a / b; }
long double power(long double a, long double b) { return powl(a, b); }
#else
// long double is binary128 (arm64): each operation is worked out exactly and rounded once to
// the extended format, which gives the very results of the 80-bit type; the operands are
// rounded to it first, as that type would hold them.
long double operand(long double x) { return extended::round(x); }
long double add(long double a, long double b) { return extended::add(a, b); }
long double subtract(long double a, long double b) { return extended::sub(a, b); }
long double multiply(long double a, long double b) { return extended::mul(a, b); }
long double divide(long double a, long double b) { return extended::div(a, b); }
// The binary128 power, rounded to the extended format: as close as the library allows. Its
// powl is far more precise than the 80-bit one, whose last bit it may not share. A NaN from
// numbers (a negative base with a fractional exponent) is the x87 unit's indefinite one, as
// the 80-bit powl gives it; a NaN operand's NaN is the library's.
long double power(long double a, long double b)
{
    a = operand(a);
    b = operand(b);
    const long double result = extended::round(powl(a, b));
    if (std::isnan(result) && !std::isnan(a) && !std::isnan(b))
        return extended::number<long double>(extended::indefinite());
    return result;
}
#endif

}  // namespace

calc_result_t calc_add(long double a, long double b) { return ok(add(a, b)); }

calc_result_t calc_sub(long double a, long double b) { return ok(subtract(a, b)); }

calc_result_t calc_mul(long double a, long double b) { return ok(multiply(a, b)); }

calc_result_t calc_div(long double a, long double b)
{
    a = operand(a);
    b = operand(b);
    // Any zero divisor fails, so 0 / 0 shows 0 rather than NaN.
    if (b == 0.0L)
        return failed(CALC_ERR_ZERO);
    return ok(divide(a, b));
}

calc_result_t calc_m_pow(long double a, long double b) { return ok(power(a, b)); }

calc_result_t calc_root(long double a, long double b)
{
    a = operand(a);
    b = operand(b);
    // A negative radicand is refused for every finite degree, odd and fractional ones
    // included, and is tested before the zero degree.
    if (a < 0.0L && std::isfinite(b))
        return failed(CALC_ERR_NEG_ROOT);
    if (b == 0.0L)
        return failed(CALC_ERR_ZERO);
    const long double exponent = divide(1.0L, b);
    return ok(power(a, exponent));
}

calc_result_t calc_fact(long double x)
{
    x = operand(x);
    if (x < 0.0L)
        return failed(CALC_ERR_NEG_FACT);
    // NaN has no integer part; it passes through like any other NaN result.
    if (std::isnan(x))
        return ok(x);
    // Past 1754 the product overflows long double anyway: answer at once instead of
    // looping, which also keeps huge operands and +infinity away from the integer cast.
    if (x >= kFactorialOverflowFrom)
        return ok(HUGE_VALL);

    const std::int64_t n = static_cast<std::int64_t>(x);  // truncates: 5.9 gives 5
    std::int64_t product = 1;
    std::int32_t counter = 1;
    for (; counter <= n && counter <= kExactFactorialLimit; ++counter)
        product *= counter;
    // Beyond 20! the product goes on in long double, rounding like any other result.
    long double wide = static_cast<long double>(product);
    for (; counter <= n; ++counter)
#if LDBL_MANT_DIG == 64
        wide *= counter;  // multiply(), written so that the x86 builds keep their code as it was
#else
        wide = multiply(wide, counter);
#endif
    return ok(wide);
}

calc_result_t calc_m_abs(long double x) { return ok(fabsl(operand(x))); }
