// The lowest unit of evaluation: the errors the built-ins raise, how a counted evaluation takes
// them instead, and Power, the one operation the parser (number literals with an exponent) and
// the graph (its grid steps) need. It knows nothing of trees, texts or dictionaries.
#pragma once

#include <engine/float_80.h>
#include <engine/named_error.h>

#include <cstdint>

namespace FUNC_LIB {

// An evaluator got an argument count it does not accept (a tree the parser did not build).
struct EFUNCTION : NAMED<"EFUNCTION"> {};
// An argument outside the domain of a function.
struct EARGUMENT : NAMED<"EARGUMENT"> {};
// An argument at a pole: zero for "ln" and "ctg", a zero base with a negative exponent for "^".
struct EPOLE : NAMED<"EPOLE"> {};
// A long evaluation was given up because the poll hook asked for it. It is raised in counted
// evaluations too: it says nothing about the value, so no caller may count it as one.
struct EINTERRUPTED : NAMED<"EINTERRUPTED"> {};

}  // namespace FUNC_LIB

namespace FUNC_LIB::F80_PARSER {

// Counted errors. The drawing and the value table only count a failed sample as NaN, and
// unwinding an exception per sample outside a function's domain costs far more than the sample:
// while a COUNTED_ERRORS scope points at a status, the built-ins store the first EARGUMENT,
// EPOLE or EFUNCTION there and return NaN instead of raising it.
// PARSED_FUNCTION::EvaluateCounted opens such a scope; PARSED_FUNCTION::Evaluate opens one
// pointing at nothing for its own duration, so an evaluation started inside a counted one
// still raises.
enum EVAL_STATUS : std::uint8_t {
  ESOK,
  ESARGUMENT,
  ESPOLE,
  ESFUNCTION,
};

// Points the counted errors at `status` (or at nothing) until the end of its scope; scopes nest.
class COUNTED_ERRORS {
 public:
  explicit COUNTED_ERRORS(EVAL_STATUS* status) noexcept : Saved(Current) { Current = status; }
  COUNTED_ERRORS(const COUNTED_ERRORS&) = delete;
  COUNTED_ERRORS& operator=(const COUNTED_ERRORS&) = delete;
  ~COUNTED_ERRORS() { Current = Saved; }

  // The status of the innermost scope; nullptr outside every scope or in one that raises.
  [[gnu::always_inline]] static EVAL_STATUS* Status() noexcept { return Current; }

 private:
  static inline EVAL_STATUS* Current = nullptr;
  EVAL_STATUS* Saved;
};

// Where the built-ins store a counted error now; nullptr while errors are raised.
[[gnu::always_inline]] inline EVAL_STATUS* CountedErrors() noexcept {
  return COUNTED_ERRORS::Status();
}

}  // namespace FUNC_LIB::F80_PARSER

namespace FUNC_LIB {

// An evaluator's error: raised, or inside a counted evaluation stored (the first one only, as
// raising would have stopped there) with NaN returned for the evaluator to return.
[[gnu::cold]] Float_80 FailFunction();
[[gnu::cold]] Float_80 FailArgument();
[[gnu::cold]] Float_80 FailPole();

// base ^ exponent with the domain rules of "^": a negative base and 0^0 raise EARGUMENT,
// 0^negative raises EPOLE; b = 0 gives 1, a = 1 gives 1, b = 1 gives a. Like every built-in,
// inside a counted evaluation it reports its error there and returns NaN instead.
Float_80 Power(Float_80 base, Float_80 exponent);

}  // namespace FUNC_LIB

// The whole powers that "^" takes a short way, shared with the built-ins and the compiled
// programs. For the engine's units only.
namespace FUNC_LIB::BUILTINS {

// base ^ n for a positive base and 2 <= n <= LARGEST_WHOLE_EXPONENT, rounded once.
Float_80 WholePower(Float_80 base, int n);
inline constexpr int LARGEST_WHOLE_EXPONENT = 64;

// n when the exponent is a whole number from 2 to LARGEST_WHOLE_EXPONENT, else 0. Through
// double, whose conversion to int needs no change of the FPU's rounding mode.
[[gnu::always_inline]] inline int SmallWholeExponent(Float_80 exponent) {
  if (!(exponent >= 2 && exponent <= LARGEST_WHOLE_EXPONENT)) return 0;
  const int n = int(double(exponent));
  return Float_80(n) == exponent ? n : 0;
}

}  // namespace FUNC_LIB::BUILTINS
