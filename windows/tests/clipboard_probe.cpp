// What another program finds on the clipboard: the CF_DIB's size and bit count, its rows
// top-down as 0xRRGGBB hex words (a line each), and whether the registered format "PNG" holds
// a PNG file. Says "no clipboard" or "no DIB" and ends with status 1 when there is none.
// Usage: clipboard_probe
#include <platform/win32.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

int main() {
  if (!OpenClipboard(nullptr)) {
    std::puts("no clipboard");
    return 1;
  }
  const HANDLE dib = GetClipboardData(CF_DIB);
  const auto* bytes = dib ? static_cast<const unsigned char*>(GlobalLock(dib)) : nullptr;
  if (!bytes) {
    CloseClipboard();
    std::puts("no DIB");
    return 1;
  }
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bytes, sizeof header);
  std::printf("DIB %ldx%ld, %d bits\n", long(header.biWidth), long(header.biHeight),
              int(header.biBitCount));
  if (header.biBitCount == 32 && header.biCompression == BI_RGB && header.biHeight > 0) {
    const auto* pixels = bytes + header.biSize;
    for (long y = header.biHeight - 1; y >= 0; --y) {
      for (long x = 0; x < header.biWidth; ++x) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, pixels + (y * header.biWidth + x) * 4, 4);
        std::printf("%s%06X", x ? " " : "", unsigned(pixel & 0xFFFFFF));
      }
      std::printf("\n");
    }
  }
  GlobalUnlock(dib);
  const HANDLE png = GetClipboardData(RegisterClipboardFormatW(L"PNG"));
  const auto* file = png ? static_cast<const char*>(GlobalLock(png)) : nullptr;
  std::printf("PNG %s\n",
              file && GlobalSize(png) > 8 && std::memcmp(file, "\x89PNG\r\n\x1A\n", 8) == 0
                  ? "yes"
                  : "no");
  if (file) GlobalUnlock(png);
  CloseClipboard();
  return 0;
}
