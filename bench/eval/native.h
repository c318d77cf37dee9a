// The benchmark expressions as plain long double code, and the trapezoid rule of "integral"
// written out, so that the interpreted engine and muparser can be compared with compiled code.
#pragma once

#include <engine/float_80.h>

#include <cmath>
#include <cstdint>

namespace bench_eval {

// The integral built-in's refinement: k doubles while the point limit allows, every earlier
// sample is reused, and each point is sampled once.
template <class F>
Float_80 Trapezoid(F f, Float_80 a, Float_80 b, int32_t limit) {
  auto sample = [&](Float_80 t) { return f(a + (b - a) * t); };
  int32_t k = 1;
  Float_80 s = (sample(0) + sample(1)) * 0.5L;
  while (limit > 2 * k) {
    Float_80 partial = 0;
    for (int32_t i = 0; i < k; ++i) {
      partial += sample(static_cast<Float_80>(2 * i + 1) / static_cast<Float_80>(2 * k));
    }
    s += partial;
    if (std::isnan(s)) break;
    k *= 2;
  }
  return (b - a) * s / k;
}

// x to a whole power by multiplication, as a careful programmer writes x^n.
template <int N>
Float_80 Pow(Float_80 x) {
  Float_80 r = x;
  for (int i = 1; i < N; ++i) r *= x;
  return r;
}

inline Float_80 NativeX(Float_80 x) { return x; }
// x+x+...+x, 32 terms added left to right.
inline Float_80 NativeSum32(Float_80 x) {
  Float_80 sum = x;
  for (int i = 1; i < 32; ++i) sum += x;
  return sum;
}
inline Float_80 NativeSin(Float_80 x) { return std::sin(x); }
inline Float_80 NativeSinLarge(Float_80 x) { return std::sin(x * 1e19L); }
inline Float_80 NativeQuadratic(Float_80 x) { return Pow<2>(x) + 3 * x - 1; }
inline Float_80 NativeTrig(Float_80 x) {
  return std::sin(x) * std::cos(x) + std::exp(0 - x * x);
}
inline Float_80 NativeRootLog(Float_80 x) {
  return std::sqrt(std::fabs(x)) * std::log(1 + x * x);
}
inline Float_80 NativePolynomial(Float_80 x) {
  return 1 + 2 * x + 3 * Pow<2>(x) + 4 * Pow<3>(x) + 5 * Pow<4>(x) +
         6 * Pow<5>(x) + 7 * Pow<6>(x) + 8 * Pow<7>(x) +
         9 * Pow<8>(x);
}
// The same with std::pow, the literal spelling of "^" in C++ (glibc's powl is slow).
inline Float_80 NativePolynomialPow(Float_80 x) {
  return 1 + 2 * x + 3 * std::pow(x, 2.0L) + 4 * std::pow(x, 3.0L) + 5 * std::pow(x, 4.0L) +
         6 * std::pow(x, 5.0L) + 7 * std::pow(x, 6.0L) + 8 * std::pow(x, 7.0L) +
         9 * std::pow(x, 8.0L);
}
inline Float_80 NativeIntegral(Float_80 x) {
  return Trapezoid([](Float_80 t) { return std::sin(t); }, 0, x, 16);
}

}  // namespace bench_eval
