/*
 * Converts between UTF-8 and UTF-16 one code point at a time. The two whole-string functions loop
 * over a NextCodePoint overload, which advances the shared index, and hand each result to an
 * Append function. Each read consumes at least one unit, so the loops end on ill-formed input too.
 */
#include <platform/kernel/utf.h>

namespace PLATFORM::KERNEL {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The allowed range of the second byte after a lead byte (the well-formed sequences of the
// Unicode standard exclude overlong forms, surrogates and values above U+10FFFF); false for a
// byte that cannot start a sequence.
bool SecondByteRange(unsigned char lead, unsigned char& low, unsigned char& high, int& length) {
  low = 0x80;
  high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 80 80 would be an overlong NUL, so E0 needs A0 or more next; ED A0 80 would be the
    // surrogate U+D800, so ED stops at 9F.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Stray continuation bytes, C0, C1 and F5 to FF end here.
    return false;
  }
  return true;
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  unsigned char low, high;
  int length;
  if (!SecondByteRange(lead, low, high, length)) return REPLACEMENT_CHARACTER;
  // Keeps the lead's payload bits: for length 3 the mask is 0x0F, so E2 gives 2.
  char32_t value = lead & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) {
    // A sequence cut off by the end of the text gives one U+FFFD for all its bytes.
    if (at >= text.size()) return REPLACEMENT_CHARACTER;
    auto byte = static_cast<unsigned char>(text[at]);
    bool fits = i == 1 ? byte >= low && byte <= high : IsContinuation(byte);
    if (!fits) return REPLACEMENT_CHARACTER;  // the offending byte starts the next read
    value = (value << 6) | (byte & 0x3F);
    ++at;
  }
  return value;
}

char32_t NextCodePoint(std::u16string_view text, std::size_t& at) {
  char16_t unit = text[at++];
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit >= 0xDC00 || at >= text.size()) return REPLACEMENT_CHARACTER;
  char16_t next = text[at];
  // The unit after a lone high surrogate is not consumed, so it is read next in its own right.
  if (next < 0xDC00 || next > 0xDFFF) return REPLACEMENT_CHARACTER;
  ++at;
  // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
  return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(next) - 0xDC00);
}

void AppendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out.push_back(char16_t(codePoint));
    return;
  }
  // What remains fits 20 bits, ten for each surrogate.
  codePoint -= 0x10000;
  out.push_back(char16_t(0xD800 + (codePoint >> 10)));
  out.push_back(char16_t(0xDC00 + (codePoint & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(char(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(char(0xC0 | (codePoint >> 6)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(char(0xE0 | (codePoint >> 12)));
    out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (codePoint >> 18)));
    out.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: no sequence makes more units than it has bytes.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) AppendUtf16(out, NextCodePoint(text, at));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // Only a starting size, since one unit can become three bytes.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) AppendUtf8(out, NextCodePoint(text, at));
  return out;
}

}  // namespace PLATFORM::KERNEL
