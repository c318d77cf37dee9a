// Texts of the program are UTF-8 std::string values. This unit turns them into the forms the
// Win32 calls take (AANSI for A calls, AWIDE for W calls), reads and writes window texts, and
// makes fonts and draws text with UTF-8 input.
#pragma once

#include <platform/win32.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace WINAPI::STRINGS {

// An owned NUL-terminated 8-bit copy of a text, bytes unchanged. `Text` points at the buffer
// (null for a default-constructed holder) and stays valid as long as the holder lives; moving
// a holder moves the buffer and empties the source.
class AANSI {
 public:
  AANSI() = default;
  AANSI(const AANSI&) = delete;
  AANSI& operator=(const AANSI&) = delete;
  AANSI(AANSI&& other) noexcept;
  AANSI& operator=(AANSI&& other) noexcept;
  ~AANSI() = default;

  std::int32_t Length = 0;  // bytes, without the terminator
  const char* Text = nullptr;

 private:
  friend AANSI ToAnsi(std::string_view text);
  std::unique_ptr<char[]> Buffer;
};

// An owned NUL-terminated UTF-16 copy of a UTF-8 text. `Length` counts UTF-16 units without
// the terminator; `Text` is what a W call takes. Same ownership rules as AANSI.
class AWIDE {
 public:
  AWIDE() = default;
  AWIDE(const AWIDE&) = delete;
  AWIDE& operator=(const AWIDE&) = delete;
  AWIDE(AWIDE&& other) noexcept;
  AWIDE& operator=(AWIDE&& other) noexcept;
  ~AWIDE() = default;

  std::int32_t Length = 0;  // UTF-16 units, without the terminator
  const WCHAR* Text = nullptr;

 private:
  friend AWIDE ToWide(std::string_view text);
  std::unique_ptr<WCHAR[]> Buffer;
};

// Both conversions report no failure: an empty text gives Length 0 and a one-element buffer;
// invalid UTF-8 becomes U+FFFD through MultiByteToWideChar. A text longer than 2^31 - 1 bytes
// raises std::length_error.
AANSI ToAnsi(std::string_view text);
AWIDE ToWide(std::string_view text);

// WM_SETTEXT / WM_GETTEXT through SendMessageW. A window that does not exist gets nothing and
// reads as the empty text; an empty text is read without sending WM_GETTEXT.
void SetText(HWND window, std::string_view text);
std::string GetText(HWND window);

// CreateFontW with a character height of `height` pixels (passed as -height), weight 800 when
// bold else 0, the Cyrillic character set and the default precisions. Null on failure; the
// caller owns the font.
HFONT MakeFont(std::string_view face, std::int32_t height, bool bold, bool italic,
               bool underline);

// TextOutW at (x, y) with the font, colours and background mode currently set in dc; the
// count passed is the number of UTF-16 units. An empty text draws nothing.
void PutText(HDC dc, std::int32_t x, std::int32_t y, std::string_view text);

}  // namespace WINAPI::STRINGS
