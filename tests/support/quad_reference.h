// A quadruple-precision reference for whole powers of 80-bit reals, and the distance of a result
// from it in ulps; shared by the engine's tests and the power benchmark.
#pragma once

#include <engine/float_80.h>

#include <cmath>

namespace quad_reference {

// base ^ n in quadruple precision: squaring in 113 bits keeps the reference's own error some
// 40 bits below an ulp of the 64-bit result.
inline __float128 QuadPower(Float_80 base, int n) {
  __float128 result = 1, square = base;
  for (; n > 0; n >>= 1, square *= square) {
    if (n & 1) result *= square;
  }
  return result;
}

// |value - reference| in ulps of the value (a finite normal Float_80).
inline double UlpError(Float_80 value, __float128 reference) {
  const __float128 ulp = std::ldexp(1.0L, std::ilogb(value) - 63);
  const __float128 difference = __float128(value) - reference;
  return double((difference < 0 ? -difference : difference) / ulp);
}

}  // namespace quad_reference
