// A small DIB section selected into a memory DC, for exact pixel checks.
#pragma once

#include <platform/gdi/surface.h>
#include <platform/win32.h>
#include <tests/support/picture.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

// Found by argument-dependent lookup, so they live beside POINT and RECT.
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& out, const POINT& p) {
  return out << "(" << p.x << "," << p.y << ")";
}
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace GDI_TESTS {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);

class CANVAS {
 public:
  CANVAS(int width, int height, COLORREF background = WHITE) : Width(width), Height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    Dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<std::uint32_t*>(bits);
    SelectObject(Dc, Bitmap);
    Clear(background);
  }
  ~CANVAS() {
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  CANVAS(const CANVAS&) = delete;
  CANVAS& operator=(const CANVAS&) = delete;

  void Clear(COLORREF colour) {
    for (int i = 0; i < Width * Height; ++i) Bits[i] = PLATFORM::GDI::ToPixel(colour);
  }

  // Read straight from the bitmap memory (bottom-up rows), not through GDI.
  COLORREF At(int x, int y) const {
    return PLATFORM::GDI::ToColorRef(Bits[(Height - 1 - y) * Width + x] & 0xFFFFFF);
  }

  // Rows of the rectangle as text, one character per pixel: the `legend` character of its
  // colour, '?' for any other colour; rows end with '\n'.
  std::string Art(RECT r, const std::map<COLORREF, char>& legend) const {
    std::string art;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        auto found = legend.find(At(x, y));
        art += found == legend.end() ? '?' : found->second;
      }
      art += '\n';
    }
    return art;
  }

  // How many pixels of the rectangle are not `background`.
  int Ink(RECT r, COLORREF background = WHITE) const {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) count += At(x, y) != background;
    }
    return count;
  }

  const int Width, Height;
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  std::uint32_t* Bits = nullptr;
};

// "Suite.Test" of the running test, the name of its failure picture.
inline std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

}  // namespace GDI_TESTS
