/*
 * Copies expression text between strings and indexed byte vectors, and reads number literals out
 * of such vectors. ScanNumber moves one index through sign, digits, fraction and exponent,
 * building the value as it goes; ScanExponent advances that same index by reference. Both read
 * only through CharAt, whose NUL outside the text ends a digit loop like any other non-digit.
 */
#include <engine/number_text.h>

#include <engine/arithmetic.h>

#include <climits>
#include <span>

namespace FUNC_LIB::F80_PARSER {
namespace {

char CharAt(const KEY_BASED_VECTORS& text, std::int32_t i) {
  return i >= text.First() && i <= text.Last() ? text.Element(i) : '\0';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal exponent digits; beyond the 32-bit range the exponent saturates.
std::int32_t ScanExponent(const KEY_BASED_VECTORS& text, std::int32_t& i) {
  std::int32_t e = 0;
  for (char c; IsDigit(c = CharAt(text, i)); ++i) {
    const int digit = c - '0';
    // The test comes before the multiplication, so e cannot overflow: after 214748364 a digit 7
    // still gives 2147483647, while an 8 saturates.
    e = e > (INT32_MAX - digit) / 10 ? INT32_MAX : e * 10 + digit;
  }
  return e;
}

}  // namespace

KEY_BASED_VECTORS ToText(std::string_view text, std::int32_t first) {
  return KEY_BASED_VECTORS::ToVector(std::span<const char>(text.data(), text.size()), first);
}

std::string ToString(const KEY_BASED_VECTORS& text) {
  const char* bytes = text.Data();
  return bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(text.Length()));
}

NUMBER_SCAN ScanNumber(const KEY_BASED_VECTORS& text, std::int32_t position) {
  std::int32_t i = position;
  Float_80 value = 0;
  bool digits = false;
  const bool negative = CharAt(text, i) == '-';
  if (negative) ++i;
  for (char c; IsDigit(c = CharAt(text, i)); ++i, digits = true) value = value * 10 + (c - '0');
  if (CharAt(text, i) == '.') {
    ++i;
    Float_80 scale = 0.1L;
    for (char c; IsDigit(c = CharAt(text, i)); ++i, digits = true) {
      value += (c - '0') * scale;
      scale *= 0.1L;
    }
  }
  if (CharAt(text, i) == 'E' || CharAt(text, i) == 'e') {
    ++i;
    bool negativeExponent = false;
    if (CharAt(text, i) == '+') {
      ++i;
    } else if (CharAt(text, i) == '-') {
      negativeExponent = true;
      ++i;
    }
    const std::int32_t e = ScanExponent(text, i);
    // A zero mantissa stays zero: 0 times an overflowed power would be NaN.
    if (value != 0) value *= Power(10, negativeExponent ? -Float_80(e) : Float_80(e));
  }
  // Without a mantissa digit, as in "-" or ".e5", End is the start again, however far i has moved.
  if (!digits) return {position, 0};
  return {i, negative ? -value : value};
}

}  // namespace FUNC_LIB::F80_PARSER
