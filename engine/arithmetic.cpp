#include <engine/arithmetic.h>

#include <engine/double_80.h>
#include <engine/elementary.h>

#include <bit>
#include <cmath>
#include <limits>

namespace FUNC_LIB {
namespace {

using BUILTINS::LARGEST_WHOLE_EXPONENT;
using BUILTINS::SmallWholeExponent;
using BUILTINS::WholePower;

template <class ERROR, F80_PARSER::EVAL_STATUS STATUS>
Float_80 Fail() {
  F80_PARSER::EVAL_STATUS* const status = F80_PARSER::CountedErrors();
  if (status == nullptr) throw ERROR();
  if (*status == F80_PARSER::ESOK) *status = STATUS;
  return std::numeric_limits<Float_80>::quiet_NaN();
}

// Whole powers by squaring with the rounding errors kept: every partial power is a pair
// Hi + Lo of Float_80 values (Lo within a few ulps of Hi), multiplied with Dekker's exact
// product of the high parts, so the result is Hi + Lo rounded once: within half an ulp and a
// hair of the exact power, where powl errs by up to about an ulp, and many times faster.

// The exponents done by squaring. Bases within 2^-250 .. 2^250 keep every partial power of
// such an exponent and its error term normal numbers, nothing overflowing; for others the
// exact binary exponent decides, and beyond it powl takes over.
constexpr Float_80 SAFE_BASE_LOW = 0x1p-250L;
constexpr Float_80 SAFE_BASE_HIGH = 0x1p250L;
constexpr int SAFE_BINARY_EXPONENT = 16000;

bool SafeForSquaring(Float_80 base, int n) {
  if (base >= SAFE_BASE_LOW && base < SAFE_BASE_HIGH) [[likely]] return true;
  if (!std::isfinite(base) || base == 0) return false;
  const int e = std::ilogb(base);
  return n * (e + 1) <= SAFE_BINARY_EXPONENT && n * e >= -SAFE_BINARY_EXPONENT;
}

// The same squaring for any whole exponent up to this size, where the errors of the squarings,
// doubled by each later one, stay some 30 bits below an ulp.
constexpr Float_80 LARGEST_SCALED_EXPONENT = 0x1p32L;

// 1 / (Hi + Lo) for Hi in [1, 2), one Newton step from the rounded reciprocal of Hi.
Float_80 Reciprocal(DOUBLE_80 x) {
  const Float_80 q = 1 / x.Hi;
  const DOUBLE_80 p = ExactProduct(q, x.Hi);
  return q + q * (((1 - p.Hi) - p.Lo) - q * x.Lo);
}

// base ^ n for a positive finite base and a whole n, 1 <= |n| <= LARGEST_SCALED_EXPONENT: the
// base scaled into [1, 2) and every partial power brought back there, with the binary exponent
// counted apart, so that nothing overflows or underflows before the one rounding at the end.
Float_80 ScaledWholePower(Float_80 base, std::int64_t n) {
  const std::uint64_t magnitude = n < 0 ? -n : n;
  const int baseExponent = elementary::BinaryExponent(base);
  const Float_80 b = elementary::ScaleByPowerOfTwo(base, -baseExponent);
  const DOUBLE_80 split = Split(b);
  DOUBLE_80 r{b, 0};
  std::int64_t exponent = 0;  // b ^ (bits so far) = r * 2^exponent
  for (int bit = std::bit_width(magnitude) - 2; bit >= 0; --bit) {
    r = SquarePair(r);
    exponent *= 2;
    if ((magnitude >> bit) & 1) r = MultiplyPair(r, b, split);
    for (; r.Hi >= 2; ++exponent) r = {r.Hi / 2, r.Lo / 2};
  }
  exponent += std::int64_t{baseExponent} * std::int64_t(magnitude);
  if (n < 0) return elementary::ScaleByPowerOfTwo(2 * Reciprocal(r), -exponent - 1);
  return elementary::ScaleByPowerOfTwo(r.Hi + r.Lo, exponent);
}

// n when the exponent is a whole number within LARGEST_SCALED_EXPONENT, else 0.
std::int64_t WholeExponent(Float_80 exponent) {
  if (!(exponent >= -LARGEST_SCALED_EXPONENT && exponent <= LARGEST_SCALED_EXPONENT)) return 0;
  const auto n = std::int64_t(double(exponent));
  return Float_80(n) == exponent ? n : 0;
}

}  // namespace

Float_80 FailFunction() { return Fail<EFUNCTION, F80_PARSER::ESFUNCTION>(); }
Float_80 FailArgument() { return Fail<EARGUMENT, F80_PARSER::ESARGUMENT>(); }
Float_80 FailPole() { return Fail<EPOLE, F80_PARSER::ESPOLE>(); }

Float_80 Power(Float_80 base, Float_80 exponent) {
  if (base == 0 && exponent == 0) return FailArgument();
  if (base < 0) return FailArgument();
  if (exponent == 0) return 1;
  if (base == 0) {
    if (exponent < 0) return FailPole();
    return 0;
  }
  if (base == 1) return 1;
  if (exponent == 1) return base;
  if (exponent == 0.5L) return std::sqrt(base);
  if (const int n = SmallWholeExponent(exponent)) return WholePower(base, n);
  if (const std::int64_t n = WholeExponent(exponent); n != 0 && std::isfinite(base)) {
    return ScaledWholePower(base, n);
  }
  if (std::isfinite(base) && std::isfinite(exponent)) return elementary::Pow(base, exponent);
  return std::pow(base, exponent);
}

namespace BUILTINS {

Float_80 WholePower(Float_80 base, int n) {
  if (!SafeForSquaring(base, n)) [[unlikely]] {
    return std::isfinite(base) ? ScaledWholePower(base, n) : base;  // NaN or +Inf
  }
  // The halves of the split have 32 significant bits and exponents well within the doubles'
  // range: kept as doubles, exactly, they leave the floating-point registers to the loop.
  const DOUBLE_80 split = Split(base);
  const double splitHi = double(split.Hi), splitLo = double(split.Lo);
  DOUBLE_80 r{base, 0};
  for (int bit = std::bit_width(unsigned(n)) - 2; bit >= 0; --bit) {
    r = SquarePair(r);
    if ((n >> bit) & 1) r = MultiplyPair(r, base, {splitHi, splitLo});
  }
  return r.Hi + r.Lo;
}

}  // namespace BUILTINS

}  // namespace FUNC_LIB
