// Pairs of 80-bit reals for the few steps that need more than 64 bits: a value Hi + Lo whose
// parts are exact results of + - * on Float_80, so every build computes the same pair.
#pragma once

#include <engine/float_80.h>

struct DOUBLE_80 {
  Float_80 Hi, Lo;
};

// a = Hi + Lo exactly, each with at most 32 significant bits (Veltkamp's split). |a| must stay
// below 2^16350, where the split's product would overflow.
[[gnu::always_inline]] inline DOUBLE_80 Split(Float_80 a) {
  constexpr Float_80 SPLITTER = 0x1p32L + 1;
  const Float_80 t = SPLITTER * a;
  const Float_80 hi = t - (t - a);
  return {hi, a - hi};
}

// a * b = Hi + Lo exactly (Dekker), while neither overflows nor Lo underflows.
[[gnu::always_inline]] inline DOUBLE_80 ExactProduct(Float_80 a, Float_80 b) {
  const Float_80 p = a * b;
  const DOUBLE_80 x = Split(a);
  const DOUBLE_80 y = Split(b);
  return {p, ((x.Hi * y.Hi - p) + x.Hi * y.Lo + x.Lo * y.Hi) + x.Lo * y.Lo};
}

// a + b = Hi + Lo exactly, with Hi the rounded sum, for |a| >= |b| or a = 0.
[[gnu::always_inline]] inline DOUBLE_80 FastExactSum(Float_80 a, Float_80 b) {
  const Float_80 s = a + b;
  return {s, b - (s - a)};
}

// a + b = Hi + Lo exactly, whichever is larger (Knuth).
[[gnu::always_inline]] inline DOUBLE_80 ExactSum(Float_80 a, Float_80 b) {
  const Float_80 s = a + b;
  const Float_80 bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// The steps of whole powers by squaring (the power's partial result kept as a pair): x * x, the
// rounded square of Hi, the error of that rounding exactly, and the cross terms.
[[gnu::always_inline]] inline DOUBLE_80 SquarePair(DOUBLE_80 x) {
  const Float_80 p = x.Hi * x.Hi;
  const DOUBLE_80 h = Split(x.Hi);
  const Float_80 e = ((h.Hi * h.Hi - p) + 2 * (h.Hi * h.Lo)) + h.Lo * h.Lo;
  return {p, e + 2 * (x.Hi * x.Lo)};
}

// x * b for a plain b, whose split the caller gives.
[[gnu::always_inline]] inline DOUBLE_80 MultiplyPair(DOUBLE_80 x, Float_80 b, DOUBLE_80 split) {
  const Float_80 p = x.Hi * b;
  const DOUBLE_80 h = Split(x.Hi);
  const Float_80 e = ((h.Hi * split.Hi - p) + h.Hi * split.Lo + h.Lo * split.Hi) + h.Lo * split.Lo;
  return {p, e + x.Lo * b};
}
