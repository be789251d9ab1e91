#include "calc_math.h"

#include <cmath>

namespace {

constexpr calc_result_t failed(std::int32_t error) { return {error, 0.0L}; }
constexpr calc_result_t ok(long double value) { return {CALC_OK, value}; }

// 20! is the largest factorial a signed 64-bit product holds exactly.
constexpr std::int64_t kExactFactorialLimit = 20;
// 1754! is the largest factorial below the long double maximum; 1755! overflows it.
constexpr long double kFactorialOverflowFrom = 1755.0L;

}  // namespace

calc_result_t calc_add(long double a, long double b) { return ok(a + b); }

calc_result_t calc_sub(long double a, long double b) { return ok(a - b); }

calc_result_t calc_mul(long double a, long double b) { return ok(a * b); }

calc_result_t calc_div(long double a, long double b)
{
    // Any zero divisor fails, so 0 / 0 shows 0 rather than NaN.
    if (b == 0.0L)
        return failed(CALC_ERR_ZERO);
    return ok(a / b);
}

calc_result_t calc_m_pow(long double a, long double b) { return ok(powl(a, b)); }

calc_result_t calc_root(long double a, long double b)
{
    // A negative radicand is refused for every finite degree, odd and fractional ones
    // included, and is tested before the zero degree.
    if (a < 0.0L && std::isfinite(b))
        return failed(CALC_ERR_NEG_ROOT);
    if (b == 0.0L)
        return failed(CALC_ERR_ZERO);
    const long double exponent = 1.0L / b;
    return ok(powl(a, exponent));
}

calc_result_t calc_fact(long double x)
{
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
        wide *= counter;
    return ok(wide);
}

calc_result_t calc_m_abs(long double x) { return ok(fabsl(x)); }
