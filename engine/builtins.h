// The built-ins' own arithmetic, shared by their tree evaluators (func_lib) and the compiled
// programs (programs), so that both compute the same operations on the same values in the same
// order and give the same bits. For the engine's units only.
#pragma once

#include <engine/func_lib.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace FUNC_LIB::BUILTINS {

// What a compiled program can do for a built-in evaluator instead of calling it.
enum class KIND : std::uint8_t {
  OTHER,  // an evaluator registered by someone else: called as it is
  SUM,
  PRODUCT,
  DIFFERENCE,
  QUOTIENT,
  POWER,
  ONE_ARGUMENT,  // Function holds what it applies to its argument
  LOGARITHM,
  POLYNOMIAL,
  CASE,
  INTEGRAL,
};

struct BUILTIN {
  KIND Kind = KIND::OTHER;
  Float_80 (*Function)(Float_80) = nullptr;
};

BUILTIN Identify(EVALUATOR evaluator);

// The sum of two operands, "+": a zero of either sign in the first place counts as +0.
[[gnu::always_inline]] inline Float_80 Add(Float_80 a, Float_80 b) { return (+0.0L + a) + b; }

// "^": positive bases with small whole exponents skip the general rules of Power, which give
// the same result.
[[gnu::always_inline]] inline Float_80 FastPower(Float_80 base, Float_80 exponent) {
  if (base > 0) {
    if (exponent == 2) return base * base;
    if (const int n = SmallWholeExponent(exponent)) return WholePower(base, n);
  }
  return Power(base, exponent);
}

// "ln" of one argument, and of two (x to the given base).
Float_80 NaturalLogarithm(Float_80 x);
Float_80 LogarithmToBase(Float_80 x, Float_80 base);

// The poll of long evaluations: the hook and the samples left before it is called, set only
// by SetPollHook and by the poll itself.
class POLL {
 public:
  [[gnu::always_inline]] static void CountSample() {
    if (--SamplesLeft == 0) [[unlikely]] Run();
  }

 private:
  friend POLL_HOOK FUNC_LIB::SetPollHook(POLL_HOOK hook);
  // Counts afresh, then calls the hook; raises EINTERRUPTED when it answers true.
  [[gnu::cold, gnu::noinline]] static void Run();

  static inline POLL_HOOK Hook = nullptr;
  static inline std::int32_t SamplesLeft = POLL_SAMPLES;
};

// One sample of an integral (see SetPollHook).
[[gnu::always_inline]] inline void CountSample() { POLL::CountSample(); }

// True once a counted evaluation has failed: loops that would go on sampling stop.
[[gnu::always_inline]] inline bool CountedFailure() {
  const F80_PARSER::EVAL_STATUS* const status = F80_PARSER::CountedErrors();
  return status != nullptr && *status != F80_PARSER::ESOK;
}

// The point limit of "integral" rounded half away from zero; NaN counts as no limit beyond the
// end points, values beyond the 32-bit range saturate.
std::int32_t PointLimit(Float_80 n);

// "integral" once its bounds, the integration variable as it was before them (saved) and its
// point limit are evaluated, in that order: the trapezoid rule over [a, b], intervals doubled
// while the point limit allows, each refinement reusing the earlier samples; stops refining
// once the sum is NaN. sample() evaluates the integrand at the variable's current value. A
// failed sample leaves the variable at its own value, raised or counted alike (a counted
// integral stops there); an interruption restores it, as if the integral had not begun.
template <class SAMPLE>
Float_80 Integrate(Float_80 a, Float_80 b, Float_80 saved, Float_80 limitArgument,
                   SAMPLE&& sample) {
  const std::int32_t limit = PointLimit(limitArgument);
  constexpr Float_80 FAILED = std::numeric_limits<Float_80>::quiet_NaN();
  if (CountedFailure()) return FAILED;  // the raising path would not have got here
  Float_80& cell = IntegrationCell();
  const Float_80 width = b - a;
  // The poll comes before the cell is set: whatever ran inside it, the sample reads its own t.
  const auto at = [&](Float_80 t) {
    CountSample();
    cell = a + width * t;
    return sample();
  };
  try {
    const Float_80 start = at(0);
    if (CountedFailure()) return FAILED;
    Float_80 sum = (start + at(1)) * 0.5L;
    if (CountedFailure()) return FAILED;
    std::int32_t k = 1;
    while (std::int64_t{limit} > 2 * std::int64_t{k}) {
      const Float_80 twoK = 2 * Float_80(k);
      Float_80 partial = 0;
      for (std::int32_t i = 0; i < k; ++i) {
        partial += at((2 * Float_80(i) + 1) / twoK);
        if (CountedFailure()) [[unlikely]] return FAILED;
      }
      sum += partial;
      if (std::isnan(sum)) break;
      k *= 2;
    }
    cell = saved;
    return width * sum / k;
  } catch (const EINTERRUPTED&) {
    cell = saved;
    throw;
  }
}

}  // namespace FUNC_LIB::BUILTINS
