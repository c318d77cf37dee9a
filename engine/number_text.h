// Expression text: the bytes of a text as a vector that keeps their positions in the text, and
// the number literals read from it.
#pragma once

#include <engine/float_80.h>
#include <engine/open_vectors.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace FUNC_LIB::F80_PARSER {

using KEY_BASED_VECTORS = open_vectors::VECTOR<char>;

// Byte vectors to and from std::string; ToText gives positions first .. first + size - 1.
KEY_BASED_VECTORS ToText(std::string_view text, std::int32_t first = 1);
std::string ToString(const KEY_BASED_VECTORS& text);

// The characters from .. to of a text (within it) as a vector with those positions; empty,
// starting at `from`, when to < from.
inline KEY_BASED_VECTORS Slice(const KEY_BASED_VECTORS& text, std::int32_t from, std::int32_t to) {
  if (to < from) return KEY_BASED_VECTORS::ToVector({}, from);
  const char* first = text.Data() + (from - text.First());
  return KEY_BASED_VECTORS::ToVector(std::span<const char>(first, static_cast<std::size_t>(to - from + 1)), from);
}

struct NUMBER_SCAN {
  std::int32_t End = 0;  // equals the start when there is no literal
  Float_80 Value = 0;
};
// Reads a number literal at the position: an optional "-", decimal digits with an optional
// fraction, an optional exponent ("e" or "E", an optional sign, digits; saturating beyond the
// 32-bit range). Positions past the text read as NUL.
NUMBER_SCAN ScanNumber(const KEY_BASED_VECTORS& text, std::int32_t position);

}  // namespace FUNC_LIB::F80_PARSER
