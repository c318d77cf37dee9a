#!/usr/bin/python3
"""Writes tests/engine/elementary_reference.h to standard output: the hard arguments of the
trigonometric functions with sin, cos, tan and cot of each to 128 bits, and those of exp,
arcsin, arccos and powers, as pairs of 80-bit reals (hi + lo), computed with mpmath (Debian:
python3-mpmath). Run with --search to find again the 80-bit reals closest to a multiple of
pi/2, whose reduction loses the most bits."""
import sys
from mpmath import mp, mpf, pi, sin, cos, tan, cot, exp, asin, acos, floor

PRECISION = 17000  # bits: the reduction of 2^16383 and 128 bits of the result beyond it


def nearest_extended(value):
    """(m, e): value rounded to the nearest 80-bit real m * 2^e, 2^63 <= |m| < 2^64."""
    if value == 0:
        return 0, 0
    mantissa, exponent = mp.frexp(value)
    m = int(mp.nint(mantissa * 2**64))
    if abs(m) == 2**64:
        m, exponent = m // 2, exponent + 1
    e = exponent - 64
    if e < -16445:  # subnormal: the significand has fewer bits
        m, e = int(mp.nint(value * mpf(2) ** 16445)), -16445
    return m, e


def literal(m, e):
    if m == 0:
        return "0"
    if abs(m) * mpf(2) ** e >= mpf(2) ** 16384:
        return "-INF" if m < 0 else "INF"
    return f"{'-' if m < 0 else ''}0x{abs(m):X}p{e}L"


def pair(value):
    m, e = nearest_extended(value)
    if literal(m, e).endswith("INF"):
        return f"{{{literal(m, e)}, 0}}"
    lo_m, lo_e = nearest_extended(value - m * mpf(2) ** e)
    return f"{{{literal(m, e)}, {literal(lo_m, lo_e)}}}"


def extended_from_text(text):
    """A decimal number, or a power of two written 2^n."""
    mp.prec = 200
    if text.lstrip("-").startswith("2^"):
        sign = -1 if text.startswith("-") else 1
        return sign * 2**63, int(text.lstrip("-")[2:]) - 63
    return nearest_extended(mpf(text))


def closest_multiples(count):
    """The 80-bit reals m * 2^e of exponents e = -64 .. 16320 with m * 2^e * 2/pi nearest a
    whole number, from the continued fraction of 2^e * 2/pi: (distance, m, e) by distance."""
    mp.prec = 16400 + 400
    two_over_pi = int(floor(2 / pi * mpf(2) ** (16384 + 300)))
    found = []
    denominator = 1 << 300
    for e in range(-64, 16321):
        numerator = (two_over_pi >> (16384 - e)) % denominator  # 2^e * 2/pi modulo 1, 300 bits
        p0, q0, p1, q1 = 0, 1, 1, 0
        n, d = numerator, denominator
        while d and q1 < 2**64:
            a = n // d
            n, d = d, n - a * d
            p0, q0, p1, q1 = p1, q1, a * p1 + p0, a * q1 + q0
            if q1 >= 2**64:
                break
            m = q1 * -(-2**63 // q1)  # the convergent's smallest multiple with 64 bits
            if m < 2**64:
                r = (m * numerator) % denominator
                found.append((min(r, denominator - r) / denominator, m, e))
    found.sort()
    return found[:count]


HARD = [
    "0", "1e-4940", "3e-4950", "1e-300", "1e-20", "-1e-10", "1e-5", "0.5", "-0.75", "1", "-2",
    "3", "10", "100", "1e10", "1e19", "-1e19", "1e20", "1e22", "1e100", "1e300", "1e1000",
    "1e4000", "-1e4000", "1.18e4932", "2^-16382", "-2^64", "2^65",
]

# The closest 80-bit reals to a multiple of pi/2 that --search finds (x * 2/pi within 1.2e-23,
# 2.8e-23 and 3.2e-23 of a whole number), the closest below 2^29 (564 and 180316, within 3.7e-21
# and 8.1e-21), and the double closest to one (Kahan and McDonald).
CLOSE = [(0xF28AB66522546EE1, 10531), (0xEA338CBA57F34D10, 1443), (0x907D1087672F7A65, 12587),
         (0x8CFA9DCCAE6CF42C, -54), (0xB0171B0E337B83EA, -46), (6381956970095103, 797)]


def multiples_of_half_pi():
    """k pi/2 rounded to 80 bits, the argument whose reduced value is largely rounding."""
    mp.prec = 200
    return [nearest_extended(k * pi / 2) for k in (1, 2, 3, 4, 5, -1, 100, 1000001)]


# Arguments of exp: around the ends of the range (the last finite value, the subnormal results,
# the smallest one), tiny ones, and those whose reduction by ln 2 leaves the largest remainder.
EXP_HARD = [
    "0", "1e-4940", "-1e-30", "1e-19", "0.5", "1", "-1", "0.34657359027997265471", "2.5", "-7.25",
    "100", "-100", "710", "-745.2", "11356.5", "11356.523", "-11355.1", "-11355.2", "-11380",
    "-11399.4", "-11399.48",
]

# Arguments of arcsin and arccos, each with both signs: the ends, near them, near 1/2 (where
# 1 - x^2 changes form), tiny and subnormal ones.
ARC_HARD = [
    "1", "0.99999999999999999995", "0.9999999999", "0.999", "0.75", "0.70710678118654752",
    "0.5", "0.49999999999999999997", "0.3", "-0.125", "1e-10", "1e-300", "1e-4940", "2^-1",
    "2^-64",
]

# Powers x^y with y not whole: small and huge bases, bases near 1 with large exponents, results
# near the ends of the range and subnormal ones.
POW_HARD = [
    ("13", "2.5"), ("2", "0.1"), ("10", "-20.5"), ("0.3", "-7.7"), ("1e-300", "0.3"),
    ("1e4000", "-1.2"), ("1e-4940", "0.999"), ("1.0000000001", "1e12"), ("0.9999999999", "-3.3e13"),
    ("1.0000000000000000001", "1.5e20"), ("2", "16383.9"), ("2", "-16444.5"), ("0.5", "16400.25"),
    ("1.7745128953812165928", "12833.303442594476973"), ("7e300", "16.5"), ("3", "-0.5"),
]

HEADER = """// Made by tests/engine/elementary_reference.py: hard arguments of the trigonometric functions,
// exp, arcsin, arccos and x^y with the values to 128 bits as Hi + Lo, from mpmath; an infinity
// stands for a value beyond the 80-bit range, cot 0 for the pole.
#pragma once

#include <engine/float_80.h>

#include <limits>

namespace elementary_reference {

struct TRIG_REFERENCE {
  Float_80 X;
  Float_80 Values[4][2];  // sin, cos, tan, cot
};

constexpr Float_80 INF = std::numeric_limits<Float_80>::infinity();

constexpr TRIG_REFERENCE TRIG[] = {"""


def main():
    if sys.argv[1:] == ["--search"]:
        for distance, m, e in closest_multiples(10):
            print(f"0x{m:016X} * 2^{e}: {float(distance):.3e} from a multiple of pi/2 (* 2/pi)")
        return
    arguments = [extended_from_text(t) for t in HARD] + multiples_of_half_pi()
    arguments += CLOSE
    mp.prec = PRECISION
    print(HEADER)
    for m, e in arguments:
        x = m * mpf(2) ** e
        values = [pair(f(x)) for f in (sin, cos, tan)] + [pair(cot(x)) if m else "{INF, 0}"]
        print(f"    {{{literal(m, e)},\n     {{" + ",\n      ".join(values) + "}},")
    print("};\n\nstruct EXP_REFERENCE {\n  Float_80 X;\n  Float_80 Value[2];\n};\n")
    print("constexpr EXP_REFERENCE EXP[] = {")
    for m, e in [extended_from_text(t) for t in EXP_HARD]:
        print(f"    {{{literal(m, e)}, {pair(exp(m * mpf(2) ** e))}}},")
    print("};\n\nstruct ARC_REFERENCE {\n  Float_80 X;\n  Float_80 Values[2][2];  // arcsin, arccos\n};\n")
    print("constexpr ARC_REFERENCE ARC[] = {")
    for m, e in [(sign * m, e) for m, e in map(extended_from_text, ARC_HARD) for sign in (1, -1)]:
        x = m * mpf(2) ** e
        print(f"    {{{literal(m, e)},\n     {{{pair(asin(x))},\n      {pair(acos(x))}}}}},")
    print("};\n\nstruct POW_REFERENCE {\n  Float_80 X, Y;\n  Float_80 Value[2];\n};\n")
    print("constexpr POW_REFERENCE POW[] = {")
    for x_text, y_text in POW_HARD:
        (xm, xe), (ym, ye) = extended_from_text(x_text), extended_from_text(y_text)
        mp.prec = PRECISION
        value = (xm * mpf(2) ** xe) ** (ym * mpf(2) ** ye)
        print(f"    {{{literal(xm, xe)}, {literal(ym, ye)},\n     {pair(value)}}},")
    print("};\n\n}  // namespace elementary_reference")

main()
