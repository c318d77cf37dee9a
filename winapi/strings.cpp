/*
 * Converts UTF-8 text into owned buffers for Win32 calls and reads window text back as UTF-8.
 * SetText, MakeFont and PutText each hold a local AWIDE from ToWide, which keeps the pointer valid
 * until the system call returns. Where a conversion call fails, the result is an empty text.
 */
#include <winapi/strings.h>

#include <limits>
#include <stdexcept>
#include <utility>

namespace WINAPI::STRINGS {

namespace {

// Win32 counts are int: without this check a size of 2^31 would turn negative in the cast.
int CheckedLength(std::size_t size) {
  if (size > std::size_t(std::numeric_limits<int>::max())) {
    throw std::length_error("text longer than 2^31 - 1 bytes");
  }
  return int(size);
}

}  // namespace

// The array itself stays where it is, so the taken `Text` remains valid; resetting the source's
// fields keeps it from pointing into a buffer it no longer owns.
AANSI::AANSI(AANSI&& other) noexcept
    : Length(std::exchange(other.Length, 0)),
      Text(std::exchange(other.Text, nullptr)),
      Buffer(std::move(other.Buffer)) {}

AANSI& AANSI::operator=(AANSI&& other) noexcept {
  if (this != &other) {
    // Frees the array held so far, so pointers taken earlier from this holder's `Text` dangle
    // afterwards.
    Buffer = std::move(other.Buffer);
    Length = std::exchange(other.Length, 0);
    Text = std::exchange(other.Text, nullptr);
  }
  return *this;
}

AWIDE::AWIDE(AWIDE&& other) noexcept
    : Length(std::exchange(other.Length, 0)),
      Text(std::exchange(other.Text, nullptr)),
      Buffer(std::move(other.Buffer)) {}

AWIDE& AWIDE::operator=(AWIDE&& other) noexcept {
  if (this != &other) {
    Buffer = std::move(other.Buffer);
    Length = std::exchange(other.Length, 0);
    Text = std::exchange(other.Text, nullptr);
  }
  return *this;
}

AANSI ToAnsi(std::string_view text) {
  AANSI result;
  result.Length = CheckedLength(text.size());
  // make_unique zeroes the array, and the extra byte is the terminator that copy does not write.
  result.Buffer = std::make_unique<char[]>(text.size() + 1);
  text.copy(result.Buffer.get(), text.size());
  result.Text = result.Buffer.get();
  return result;
}

AWIDE ToWide(std::string_view text) {
  const int bytes = CheckedLength(text.size());
  // An empty input is no valid argument of MultiByteToWideChar; its answer would be 0 anyway.
  const int needed =
      bytes == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
  // The length is passed explicitly, so the count has no terminator: a four-byte UTF-8 character
  // gives 2 units and a buffer of 3.
  const int units = needed > 0 ? needed : 0;
  AWIDE result;
  result.Buffer = std::make_unique<WCHAR[]>(std::size_t(units) + 1);
  if (units > 0) {
    const int written =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, result.Buffer.get(), units + 1);
    result.Length = written > 0 && written <= units ? written : 0;
  }
  result.Buffer[std::size_t(result.Length)] = 0;
  result.Text = result.Buffer.get();
  return result;
}

void SetText(HWND window, std::string_view text) {
  const AWIDE wide = ToWide(text);
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.Text));
}

std::string GetText(HWND window) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  // Excluding the int maximum itself leaves room for the + 1 below.
  if (length <= 0 || length >= std::numeric_limits<int>::max()) {
    return {};
  }
  const auto units = std::make_unique<WCHAR[]>(std::size_t(length) + 1);
  const LRESULT copied =
      SendMessageW(window, WM_GETTEXT, WPARAM(length + 1), reinterpret_cast<LPARAM>(units.get()));
  if (copied <= 0) {
    return {};
  }
  // The reported length may exceed what is really copied, so the copied count decides, capped to
  // stay inside the buffer.
  const int count = int(copied < length ? copied : length);
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, units.get(), count, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) {
    return {};
  }
  std::string result(std::size_t(needed), '\0');
  const int written =
      WideCharToMultiByte(CP_UTF8, 0, units.get(), count, result.data(), needed, nullptr, nullptr);
  result.resize(std::size_t(written > 0 && written <= needed ? written : 0));
  return result;
}

HFONT MakeFont(std::string_view face, std::int32_t height, bool bold, bool italic,
               bool underline) {
  const AWIDE wideFace = ToWide(face);
  return CreateFontW(-height, 0, 0, 0, bold ? FW_EXTRABOLD : FW_DONTCARE, italic ? 1 : 0,
                     underline ? 1 : 0, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, wideFace.Text);
}

void PutText(HDC dc, std::int32_t x, std::int32_t y, std::string_view text) {
  const AWIDE wide = ToWide(text);
  TextOutW(dc, x, y, wide.Text, wide.Length);
}

}  // namespace WINAPI::STRINGS
