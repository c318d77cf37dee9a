#include <func_graph/numbers.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace FUNC_GRAPH {

namespace {

// The largest Float_80 below 0.5.
constexpr Float_80 HALF_BELOW = 0x1p-1L - 0x1p-65L;
constexpr Float_80 INT32_HIGH = 2147483647.0L;
constexpr Float_80 WHOLE_TOLERANCE = 1e-15L;
constexpr Float_80 TINY = 1e-20L;
constexpr int SIGNIFICANT_DIGITS = 18;
constexpr int FIXED_DECIMALS = 30;
constexpr std::size_t FIXED_FIELD = 61;

// v + h or v - h, whose truncation is the rounded value.
Float_80 Shifted(Float_80 v) { return v >= 0 ? v + HALF_BELOW : v - HALF_BELOW; }

// trunc(s) for -2^31 - 1 < s < 2^31, without switching the FPU to truncation (two control word
// loads per conversion were most of the rounding's cost): s + 1.5 * 2^63 has 1 as its last
// bit's weight, so the low bits of its significand hold s rounded to nearest, and one step
// towards zero where that overshot gives the truncation.
std::int32_t TruncatedSmall(Float_80 s) {
  static_assert(std::endian::native == std::endian::little);
  constexpr Float_80 SHIFT = 0x1.8p63L;
  const Float_80 shifted = s + SHIFT;
  std::uint64_t significand;
  std::memcpy(&significand, &shifted, sizeof significand);
  std::int64_t n = std::int64_t(significand - 0xC000000000000000u);
  if (s >= 0) {
    if (Float_80(n) > s) --n;
  } else if (Float_80(n) < s) {
    ++n;
  }
  return std::int32_t(n);
}

// s is beyond what truncates into int32 on the high or the low side.
bool AboveInt32(Float_80 s) { return !(s < 2147483648.0L); }
bool BelowInt32(Float_80 s) { return !(s > -2147483649.0L); }

// Correctly rounded decimal digits of the exact binary value, independent of the C locale.
std::string Formatted(Float_80 magnitude, std::chars_format format, int precision) {
  char buffer[128];
  const std::to_chars_result end =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, format, precision);
  return std::string(buffer, end.ptr);
}

// |v| with 18 significant digits: the digits without the point and the decimal exponent.
struct DECIMAL_DIGITS {
  std::string Digits;
  int Exponent;
};

DECIMAL_DIGITS SignificantDigits(Float_80 magnitude) {
  const std::string text =
      Formatted(magnitude, std::chars_format::scientific, SIGNIFICANT_DIGITS - 1);
  const std::size_t e = text.find('e');
  return {text.substr(0, 1) + text.substr(2, e - 2), std::stoi(text.substr(e + 1))};
}

std::string ScientificImage(Float_80 v) {
  if (std::isnan(v)) return "NaN" + std::string(20, '*');
  if (std::isinf(v)) return (v > 0 ? " +Inf" : "-Inf") + std::string(19, '*');
  std::string text =
      Formatted(std::fabs(v), std::chars_format::scientific, SIGNIFICANT_DIGITS - 1);
  text[text.find('e')] = 'E';
  return (v < 0 ? "-" : " ") + text;
}

// The magnitude with exactly 30 decimals, rounded to 18 significant digits where that keeps
// fewer digits than the 30 decimals do.
std::string FixedDigits(Float_80 magnitude) {
  const DECIMAL_DIGITS d = SignificantDigits(magnitude);
  const int keptDecimals = SIGNIFICANT_DIGITS - 1 - d.Exponent;
  if (keptDecimals >= FIXED_DECIMALS) {
    return Formatted(magnitude, std::chars_format::fixed, FIXED_DECIMALS);
  }
  std::string whole = "0";
  std::string fraction;
  if (d.Exponent >= 0) {
    whole = d.Digits.substr(0, d.Exponent + 1);
    fraction = d.Digits.substr(d.Exponent + 1);
  } else {
    fraction = std::string(-d.Exponent - 1, '0') + d.Digits;
  }
  fraction.resize(FIXED_DECIMALS, '0');
  return whole + "." + fraction;
}

std::string FixedImage(Float_80 v) {
  const std::string text = (v < 0 ? "-" : "") + FixedDigits(std::fabs(v));
  return std::string(FIXED_FIELD - std::min(FIXED_FIELD, text.size()), ' ') + text;
}

std::string WholeImage(int32_t n) {
  return (n < 0 ? "" : " ") + std::to_string(n) + ".0";
}

std::string RawImage(Float_80 v) {
  if (std::isnan(v) || std::fabs(v) > INT32_HIGH) return ScientificImage(v);
  const int32_t n = ROUND_TO_INT(v);
  if (std::fabs(v - n) <= WHOLE_TOLERANCE * std::fabs(v)) return WholeImage(n);
  if (std::fabs(v) > TINY) return FixedImage(v);
  return ScientificImage(v);
}

// Drops leading blanks, trailing zeros of the mantissa (and a bare '.'), and an all-zero
// exponent.
std::string Trimmed(const std::string& s) {
  const std::size_t start = std::min(s.find_first_not_of(' '), s.size());
  const std::size_t e = std::min(s.find('E'), s.size());
  std::size_t end = e;
  while (end > start && s[end - 1] == '0') --end;
  if (end > start && s[end - 1] == '.') --end;
  const std::string mantissa = s.substr(start, end - start);
  if (e == s.size()) return mantissa;
  const std::string exponentDigits = s.substr(std::min(e + 2, s.size()));
  if (!exponentDigits.empty() && exponentDigits.find_first_not_of('0') == std::string::npos) {
    return mantissa;
  }
  return mantissa + s.substr(e);
}

}  // namespace

std::optional<int32_t> TRY_ROUND_TO_INT(Float_80 v) {
  if (std::isnan(v)) return std::nullopt;
  const Float_80 s = Shifted(v);
  if (AboveInt32(s) || BelowInt32(s)) return std::nullopt;
  return TruncatedSmall(s);
}

int32_t ROUND_TO_INT(Float_80 v) {
  if (std::isnan(v)) return 0;
  const Float_80 s = Shifted(v);
  if (AboveInt32(s)) return INT32_MAX;
  if (BelowInt32(s)) return INT32_MIN;
  return TruncatedSmall(s);
}

std::string FLOAT_TO_TEXT(Float_80 v) {
  return Trimmed(RawImage(v));
}

}  // namespace FUNC_GRAPH
