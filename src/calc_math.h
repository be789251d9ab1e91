// The calculator's arithmetic: eight pure functions computed in 80-bit extended precision.
// Each returns its value together with an error code; on any error the value is +0.
// Where long double is the 80-bit extended type (x86), the machine computes in it. Where it is
// binary128 (arm64), every result is an extended number, the same as on x86, held in binary128
// (extended.h); so is every operand, once the function has rounded it.
#pragma once

#include <cfloat>
#include <cstdint>

static_assert((LDBL_MANT_DIG == 64 || LDBL_MANT_DIG == 113) && LDBL_MAX_EXP == 16384,
              "calc_math needs a long double that is the 80-bit extended type or binary128");

constexpr std::int32_t CALC_OK = 0;
constexpr std::int32_t CALC_ERR_ZERO = 1;      // divisor equal to zero, root of degree zero
constexpr std::int32_t CALC_ERR_NEG_ROOT = 2;  // root of a negative radicand, any finite degree
constexpr std::int32_t CALC_ERR_NEG_FACT = 3;  // factorial of a negative number

struct calc_result_t {
    std::int32_t error;
    long double value;
};

calc_result_t calc_add(long double a, long double b);
calc_result_t calc_sub(long double a, long double b);
calc_result_t calc_mul(long double a, long double b);
// a divided by b.
calc_result_t calc_div(long double a, long double b);
// a raised to the power b.
calc_result_t calc_m_pow(long double a, long double b);
// The root of a whose degree is b.
calc_result_t calc_root(long double a, long double b);
// The product of the integers from 1 to the integer part of x.
calc_result_t calc_fact(long double x);
calc_result_t calc_m_abs(long double x);
