// The elementary functions of the engine, the same bits on every build: arguments are reduced
// exactly (the large ones of the trigonometric functions by the bits of 2/pi in integer
// arithmetic), and the kernels use only + - * / of Float_80, which every x87 rounds alike,
// where the C libraries' expl, powl, sinl and tanl differ (mingw-w64's use fsin and fptan,
// whose pi has 66 bits). Results lie within an ulp of the exact value; the trigonometric
// functions of NaN and the infinities are NaN.
#pragma once

#include <engine/float_80.h>

#include <cstdint>

namespace elementary {

// e^x, within an ulp; zero and an infinity beyond the range.
Float_80 Exp(Float_80 x);
Float_80 Sin(Float_80 x);
Float_80 Cos(Float_80 x);
Float_80 Tan(Float_80 x);
// cos x / sin x, an infinity of the sign of x for x = 0 (the caller decides about the pole).
Float_80 Cot(Float_80 x);

// x^y for a finite x > 0 and a finite y, within an ulp; zero and an infinity beyond the range.
Float_80 Pow(Float_80 x, Float_80 y);

// arcsin and arccos of |x| <= 1 within 1.2 ulps, through atan2l, which is the x87's fpatan in
// both C libraries (where their asinl and acosl round the root otherwise).
Float_80 Asin(Float_80 x);
Float_80 Acos(Float_80 x);

// The binary exponent of a finite x other than 0: x / 2^e lies in [1, 2).
int BinaryExponent(Float_80 x);
// x * 2^n for 1 <= |x| < 4, rounded once: to a subnormal, zero or an infinity where the exact
// value lies there.
Float_80 ScaleByPowerOfTwo(Float_80 x, std::int64_t n);

}  // namespace elementary
