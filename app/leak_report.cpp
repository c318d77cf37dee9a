/*
 * Fetches the storage pool's report as one string and sends it to standard output or, on Windows
 * without a usable output handle, to the debugger as UTF-16 lines.
 */
#include <app/leak_report.h>

#include <engine/storage_pool.h>

#ifdef _WIN32
#include <platform/win32.h>

#include <algorithm>
#include <cstdio>
#include <string>
#endif

namespace app {

#ifdef _WIN32
void PrintLeakReport() {
  const std::string text = storage_pool::Report();
  if (text.empty()) return;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output != nullptr && output != INVALID_HANDLE_VALUE) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return;
  }
  // A debugger may show each string as one entry: the report goes line by line.
  std::size_t start = 0;
  while (start < text.size()) {
    // The last line may lack a newline: find then gives npos, which the minimum cuts to the last
    // index. For "a\nb" the ends are 2 and 3, so each pass advances.
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    const int bytes = int(end - start);
    std::wstring line(std::size_t(MultiByteToWideChar(CP_UTF8, 0, text.data() + start, bytes,
                                                      nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data() + start, bytes, line.data(), int(line.size()));
    OutputDebugStringW(line.c_str());
    start = end;
  }
}
#else
void PrintLeakReport() { storage_pool::PrintReport(); }
#endif

}  // namespace app
