// UTF-8 and UTF-16 conversion as KERNEL32's code page 65001 does it, for C++ strings.
// Ill-formed input never fails: every maximal ill-formed UTF-8 subpart, and every lone
// surrogate, becomes one U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace PLATFORM::KERNEL {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Reads the code point at text[at] and moves `at` past it (one unit, or two for a valid
// surrogate pair). `at` must be less than text.size().
char32_t NextCodePoint(std::u16string_view text, std::size_t& at);

// Reads the code point at text[at] (U+FFFD for an ill-formed subpart) and moves `at` past it.
// `at` must be less than text.size().
char32_t NextCodePoint(std::string_view text, std::size_t& at);

// Appends the encoding of a code point (which must not be a surrogate nor above U+10FFFF).
void AppendUtf16(std::u16string& out, char32_t codePoint);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace PLATFORM::KERNEL
