// KERNEL32: code page conversion with the Windows size conventions, the module handle and the
// tick count.
#include <platform/kernel/utf.h>
#include <platform/win32.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace PLATFORM::KERNEL {
namespace {

// The one module of the process. Slot 0 of the handle table is never used, so this value
// never equals a handle.
const HMODULE THIS_MODULE = reinterpret_cast<HMODULE>(UINT_PTR(0x00400000));

bool IsUtf8CodePage(UINT codePage) { return codePage == CP_UTF8 || codePage == CP_ACP; }

// The input range of a conversion: a count of -1 means up to and including the NUL.
thread_local DWORD LastError = ERROR_SUCCESS;

// Fails with `code` as the error: 0.
int Fail(DWORD code) {
  LastError = code;
  return 0;
}

template <typename UNIT>
bool InputOf(const UNIT* text, int count, std::basic_string_view<UNIT>& input) {
  if (!text || count == 0 || count < -1) return Fail(ERROR_INVALID_PARAMETER);
  if (count == -1) {
    input = std::basic_string_view<UNIT>(text);
    input = std::basic_string_view<UNIT>(text, input.size() + 1);
  } else {
    input = std::basic_string_view<UNIT>(text, std::size_t(count));
  }
  return true;
}

// The Windows answer for a converted text: its size when asked (capacity 0), 0 when it does
// not fit, else the units written.
template <typename UNIT>
int Deliver(const std::basic_string<UNIT>& converted, UNIT* out, int capacity) {
  if (capacity < 0 || (capacity > 0 && !out)) return Fail(ERROR_INVALID_PARAMETER);
  if (converted.size() > std::size_t(0x7FFFFFFF)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  int size = static_cast<int>(converted.size());
  if (capacity == 0) return size;
  if (size > capacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(out, converted.data(), converted.size() * sizeof(UNIT));
  return size;
}

// UTF-16 to UTF-8 where lone surrogates become `replacement`.
std::string Encode(std::u16string_view input, std::string_view replacement, bool& replaced) {
  std::string out;
  out.reserve(input.size());
  replaced = false;
  for (std::size_t at = 0; at < input.size();) {
    std::size_t start = at;
    char32_t codePoint = NextCodePoint(input, at);
    bool lone = codePoint == REPLACEMENT_CHARACTER && input[start] != 0xFFFD;
    if (lone) {
      out += replacement;
      replaced = true;
    } else {
      AppendUtf8(out, codePoint);
    }
  }
  return out;
}

// Whether UTF-8 text has an ill-formed subpart (each reads as U+FFFD, as the character
// itself does only when encoded).
bool IsIllFormed(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    if (NextCodePoint(text, at) == REPLACEMENT_CHARACTER &&
        text.substr(start, at - start) != "\xEF\xBF\xBD") {
      return true;
    }
  }
  return false;
}

bool HasLoneSurrogate(std::u16string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    if (NextCodePoint(text, at) == REPLACEMENT_CHARACTER && text[start] != 0xFFFD) return true;
  }
  return false;
}

// Code page 65001 takes only the flag that refuses ill-formed text; the system's code page
// (UTF-8 here too) takes the others and ignores them.
bool FlagsFit(UINT codePage, DWORD flags, DWORD invalidCharsFlag) {
  return codePage != CP_UTF8 || (flags & ~invalidCharsFlag) == 0;
}

}  // namespace
}  // namespace PLATFORM::KERNEL

using namespace PLATFORM::KERNEL;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int byteCount, LPWSTR out,
                        int outUnits) {
  std::string_view input;
  if (!IsUtf8CodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  if (!FlagsFit(codePage, flags, MB_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
  if (!InputOf(text, byteCount, input)) return 0;
  if ((flags & MB_ERR_INVALID_CHARS) && IsIllFormed(input)) {
    return Fail(ERROR_NO_UNICODE_TRANSLATION);
  }
  return Deliver(Utf8ToUtf16(input), out, outUnits);
}

// As on Windows, code page 65001 takes no default character; for CP_ACP (which is UTF-8 here
// too) a given default character stands in for lone surrogates.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int unitCount, LPSTR out,
                        int outBytes, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  std::u16string_view input;
  if (!IsUtf8CodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  if (!FlagsFit(codePage, flags, WC_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
  if (!InputOf(text, unitCount, input)) return 0;
  if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (codePage == CP_UTF8 && (flags & WC_ERR_INVALID_CHARS) && HasLoneSurrogate(input)) {
    return Fail(ERROR_NO_UNICODE_TRANSLATION);
  }
  std::string replacement = defaultChar ? std::string(1, *defaultChar) : "\xEF\xBF\xBD";
  bool replaced = false;
  int result = Deliver(Encode(input, replacement, replaced), out, outBytes);
  if (usedDefaultChar) *usedDefaultChar = replaced ? TRUE : FALSE;
  return result;
}

DWORD GetLastError() { return LastError; }

void SetLastError(DWORD code) { LastError = code; }

HMODULE GetModuleHandleA(LPCSTR moduleName) { return moduleName ? nullptr : THIS_MODULE; }

DWORD GetTickCount() {
  // The monotonic clock counts from boot, as the Windows tick count does; it wraps at 2^32 ms.
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
