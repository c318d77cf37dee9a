#!/usr/bin/python3
"""Prints the constants of engine/elementary.cpp as C++ source: the bits of 2/pi in 32-bit words
for the argument reduction, pi/2 as a pair of 80-bit reals and in pieces, ln 2 in pieces, the
table of the logarithm, and the Taylor coefficients of the logarithm, exponential, sine and
cosine kernels. Needs mpmath (Debian: python3-mpmath)."""
from mpmath import mp, mpf, pi, factorial, floor, log

WORDS = 528  # the largest binary exponent (16383) over 32, with the reduction's window beyond it


def extended(value):
    """value rounded to the nearest 80-bit real, as an exact hexadecimal literal."""
    mantissa, exponent = mp.frexp(value)  # value = mantissa * 2^exponent, 0.5 <= |mantissa| < 1
    m = int(mp.nint(mantissa * 2**64))
    if m == 2**64:
        m, exponent = 2**63, exponent + 1
    return f"{'-' if m < 0 else ''}0x{abs(m):016X}p{exponent - 64}L"


def value_of(text):
    """The value of a literal that extended() made."""
    if text == "0L":
        return mpf(0)
    sign = -1 if text.startswith("-") else 1
    m, e = text.lstrip("-")[2:-1].split("p")
    return sign * int(m, 16) * mpf(2) ** int(e)


def main():
    mp.prec = 32 * WORDS + 256
    bits = int(floor(2 / pi * mpf(2) ** (32 * WORDS)))
    words = [(bits >> (32 * (WORDS - 1 - k))) & 0xFFFFFFFF for k in range(WORDS)]
    print(f"// 2/pi = sum of TWO_OVER_PI[k] * 2^(-32 (k + 1)), k = 0 .. {WORDS - 1}.")
    print(f"constexpr std::array<std::uint32_t, {WORDS}> TWO_OVER_PI = {{")
    for k in range(0, WORDS, 6):
        print("    " + " ".join(f"0x{w:08X}," for w in words[k:k + 6]))
    print("};")
    mp.prec = 400
    half_pi = pi / 2
    hi_text = extended(half_pi)
    print(f"constexpr DOUBLE_80 HALF_PI = {{{hi_text}, {extended(half_pi - value_of(hi_text))}}};")
    print("// pi/2 = sum of the HALF_PI_PIECES and less than 2^-165: the first three have 34 bits each,")
    print("// so that their products with a whole number below 2^30 are exact.")
    rest, pieces = pi / 2, []
    for bits in (34, 34, 34):
        m, e = mp.frexp(rest)
        piece = floor(m * 2**bits) * mpf(2) ** (e - bits)
        pieces.append(piece)
        rest -= piece
    pieces.append(rest)
    print("constexpr std::array<Float_80, 4> HALF_PI_PIECES = {")
    for piece in pieces:
        print(f"    {extended(piece)},")
    print("};")
    print(f"constexpr Float_80 TWO_OVER_PI_80 = {extended(2 / pi)};")
    print("// ln 2 = sum of the LN2_PIECES and less than 2^-160: the first two have 48 bits each, so")
    print("// that their products with a whole number below 2^15 are exact.")
    rest, pieces = log(2), []
    for bits in (48, 48):
        m, e = mp.frexp(rest)
        piece = floor(m * 2**bits) * mpf(2) ** (e - bits)
        pieces.append(piece)
        rest -= piece
    pieces.append(rest)
    print("constexpr std::array<Float_80, 3> LN2_PIECES = {")
    for piece in pieces:
        print(f"    {extended(piece)},")
    print("};")
    print(f"constexpr Float_80 INVERSE_LN2 = {extended(1 / log(2))};")
    print("// exp r = 1 + r + r^2 (E[0] + r E[1] + ...)")
    print("constexpr std::array<Float_80, 16> EXPONENTIAL = {")
    for k in range(2, 18):
        print(f"    {extended(1 / factorial(k))},")
    print("};")
    print("// ln m for m in [1, 2): m * LOG_TABLE[j].Inverse lies within 2^-8 of 1 for the m whose")
    print("// first 7 bits after the point are j, and LOG_TABLE[j].Log = -ln Inverse to 128 bits.")
    print("struct LOG_ROW {\n  Float_80 Inverse;\n  DOUBLE_80 Log;\n};")
    print("constexpr std::array<LOG_ROW, 128> LOG_TABLE = {{")
    for j in range(128):
        inverse = mp.nint(2**24 / (1 + (j + mpf(0.5)) / 128)) / 2**24
        log_value = -log(inverse)
        hi = extended(log_value)
        print(f"    {{{extended(inverse)}, {{{hi}, {extended(log_value - value_of(hi))}}}}},")
    print("}};")
    print("// ln(1 + t) = t - t^2 / 2 + t^3 (L[0] + t L[1] + ...)")
    print("constexpr std::array<Float_80, 10> LOG1P = {")
    for k in range(3, 13):
        print(f"    {extended(mpf((-1) ** (k + 1)) / k)},")
    print("};")
    print("// sin r = r + r^3 (S[0] + r^2 S[1] + ...), cos r = 1 - r^2 / 2 + r^4 (C[0] + r^2 C[1] + ...)")
    print("constexpr std::array<Float_80, 10> SINE = {")
    for k in range(1, 11):
        print(f"    {extended((-1) ** k / factorial(2 * k + 1))},")
    print("};")
    print("constexpr std::array<Float_80, 9> COSINE = {")
    for k in range(2, 11):
        print(f"    {extended((-1) ** k / factorial(2 * k))},")
    print("};")


main()
