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
template <typename UNIT>
bool InputOf(const UNIT* text, int count, std::basic_string_view<UNIT>& input) {
  if (!text || count == 0 || count < -1) return false;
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
  if (capacity < 0 || (capacity > 0 && !out)) return 0;
  if (converted.size() > std::size_t(0x7FFFFFFF)) return 0;
  int size = static_cast<int>(converted.size());
  if (capacity == 0) return size;
  if (size > capacity) return 0;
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

}  // namespace
}  // namespace PLATFORM::KERNEL

using namespace PLATFORM::KERNEL;

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int byteCount, LPWSTR out,
                        int outUnits) {
  std::string_view input;
  if (!IsUtf8CodePage(codePage) || !InputOf(text, byteCount, input)) return 0;
  return Deliver(Utf8ToUtf16(input), out, outUnits);
}

// As on Windows, code page 65001 takes no default character; for CP_ACP (which is UTF-8 here
// too) a given default character stands in for lone surrogates.
int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR text, int unitCount, LPSTR out,
                        int outBytes, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  std::u16string_view input;
  if (!IsUtf8CodePage(codePage) || !InputOf(text, unitCount, input)) return 0;
  if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar)) return 0;
  std::string replacement = defaultChar ? std::string(1, *defaultChar) : "\xEF\xBF\xBD";
  bool replaced = false;
  int result = Deliver(Encode(input, replacement, replaced), out, outBytes);
  if (usedDefaultChar) *usedDefaultChar = replaced ? TRUE : FALSE;
  return result;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) { return moduleName ? nullptr : THIS_MODULE; }

DWORD GetTickCount() {
  // The monotonic clock counts from boot, as the Windows tick count does; it wraps at 2^32 ms.
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
