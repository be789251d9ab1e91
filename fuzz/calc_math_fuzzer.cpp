// Fuzzer of the arithmetic library's contract, with operands of any 80-bit pattern: NaNs with
// payloads, infinities, subnormals, pseudo-denormals and the unnormals the processor refuses
// as operands. Checked for every call: the error is one of the four codes; on an error the
// value is +0; the error is reported exactly when the documented condition holds. Where long
// double is the 80-bit type, the four arithmetic operations also give, bit for bit, what the
// exact arithmetic the arm64 build computes with (src/extended.h) gives for the same operands.
// A call that never returns is caught by libFuzzer's -timeout.
//
// Input encoding, one call per 21 bytes (a shorter tail is ignored): a byte whose value modulo 8
// picks the function (add, sub, mul, div, pow, root, fact, abs), then the first and the second
// operand as 10 bytes each, in memory order (64-bit significand, then sign and exponent);
// the one-operand functions take the first.
#include "calc_math.h"
#include "extended.h"
#include "x87_number.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kOperandBytes = 10;
constexpr std::size_t kCallBytes = 1 + 2 * kOperandBytes;

long double operand(const std::uint8_t* bytes)
{
    long double value = 0;
    std::memcpy(&value, bytes, kOperandBytes);
    return value;
}

std::string hex(long double x)
{
    unsigned char bytes[kOperandBytes];
    std::memcpy(bytes, &x, kOperandBytes);
    char text[2 * kOperandBytes + 8];
    std::snprintf(text, sizeof text, "%02x%02x:%02x%02x%02x%02x%02x%02x%02x%02x", bytes[9],
                  bytes[8], bytes[7], bytes[6], bytes[5], bytes[4], bytes[3], bytes[2], bytes[1],
                  bytes[0]);
    return text;
}

[[noreturn]] void fail(const char* function, long double a, long double b, const char* what,
                       const calc_result_t& r)
{
    std::fprintf(stderr,
                 "\n*** calc_math_fuzzer: %s(a = %s, b = %s): %s (error %d, value %s = %Lg)\n",
                 function, hex(a).c_str(), hex(b).c_str(), what, static_cast<int>(r.error),
                 hex(r.value).c_str(), r.value);
    std::abort();
}

// A finite number is one the processor subtracts from itself to zero: infinities, NaNs and
// the encodings it refuses as operands give NaN.
bool isFinite(long double x) { return x - x == 0; }

bool isPositiveZero(long double x)
{
    static const unsigned char kZero[kOperandBytes] = {};
    return std::memcmp(&x, kZero, kOperandBytes) == 0;
}

// The same number, or both not numbers.
bool same(long double x, long double y) { return x == y || (x != x && y != y); }

struct Function {
    const char* name;
    bool binary;
    calc_result_t (*binaryCall)(long double, long double);
    calc_result_t (*unaryCall)(long double);
};

const Function kFunctions[] = {
    {"calc_add", true, calc_add, nullptr},     {"calc_sub", true, calc_sub, nullptr},
    {"calc_mul", true, calc_mul, nullptr},     {"calc_div", true, calc_div, nullptr},
    {"calc_m_pow", true, calc_m_pow, nullptr}, {"calc_root", true, calc_root, nullptr},
    {"calc_fact", false, nullptr, calc_fact},  {"calc_m_abs", false, nullptr, calc_m_abs},
};

// The error a call must report.
std::int32_t expectedError(int function, long double a, long double b)
{
    switch (function) {
    case 3: return b == 0 ? CALC_ERR_ZERO : CALC_OK;  // calc_div
    case 5:                                            // calc_root
        if (a < 0 && isFinite(b))
            return CALC_ERR_NEG_ROOT;
        return b == 0 ? CALC_ERR_ZERO : CALC_OK;
    case 6: return a < 0 ? CALC_ERR_NEG_FACT : CALC_OK;  // calc_fact
    default: return CALC_OK;
    }
}

void check(int function, long double a, long double b)
{
    const Function& f = kFunctions[function];
    const calc_result_t r = f.binary ? f.binaryCall(a, b) : f.unaryCall(a);

    if (r.error != CALC_OK && r.error != CALC_ERR_ZERO && r.error != CALC_ERR_NEG_ROOT &&
        r.error != CALC_ERR_NEG_FACT)
        fail(f.name, a, b, "an unknown error code", r);
    if (r.error != CALC_OK && !isPositiveZero(r.value))
        fail(f.name, a, b, "an error with a value other than +0", r);
    if (r.error != expectedError(function, a, b))
        fail(f.name, a, b, "the wrong error", r);
    if (r.error != CALC_OK)
        return;

    // The values that follow from the operation's definition alone.
    bool right = true;
    switch (function) {
    case 0: right = same(r.value, a + b); break;
    case 1: right = same(r.value, a - b); break;
    case 2: right = same(r.value, a * b); break;
    case 3: right = same(r.value, a / b); break;
    case 6:  // the product of 1 .. the integer part, exact up to 20!; beyond 1754! infinite
        if (a != a) {
            right = r.value != r.value;
        } else if (a < 21) {
            std::uint64_t product = 1;
            for (std::uint64_t k = 2; k <= a; ++k)
                product *= k;
            right = r.value == static_cast<long double>(product);
        } else {
            right = a < 1755 ? isFinite(r.value) && r.value > 0 : r.value == HUGE_VALL;
        }
        break;
    case 7: right = !std::signbit(r.value) && (same(r.value, a) || same(r.value, -a)); break;
    default: break;
    }
    if (!right)
        fail(f.name, a, b, "a value the operation does not give", r);

#if LDBL_MANT_DIG == 64
    // The encodings the processor refuses as operands have no binary128 counterpart.
    if (function > 3 || !x87::isValid(x87::fields(a)) || !x87::isValid(x87::fields(b)))
        return;
    extended::Binary128 (*const kEmulated[])(extended::Binary128, extended::Binary128) = {
        extended::add, extended::sub, extended::mul, extended::div};
    const extended::Binary128 exact = kEmulated[function](x87::toBinary128(a), x87::toBinary128(b));
    if (!(exact == x87::toBinary128(r.value)))
        fail(f.name, a, b, "another value than the exact extended arithmetic's", r);
#endif
}

unsigned long long callCount = 0;

void printCounts() { std::fprintf(stderr, "calc_math_fuzzer: %llu calls\n", callCount); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit(printCounts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t at = 0; at + kCallBytes <= size; at += kCallBytes, ++callCount)
        check(data[at] % 8, operand(data + at + 1), operand(data + at + 1 + kOperandBytes));
    return 0;
}
