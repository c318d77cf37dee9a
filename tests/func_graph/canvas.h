// A small white bitmap for the pixel tests of the graph, saved as a PNG when a test fails.
#pragma once

#include <func_graph/axes.h>
#include <platform/gdi/surface.h>
#include <tests/support/picture.h>
#include <winapi/bitmaps.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace FUNC_GRAPH_TESTS {

inline constexpr COLORREF WHITE = 0xFFFFFF;

class CANVAS {
 public:
  CANVAS(std::string name, int width, int height, COLORREF fill = WHITE) : Name(std::move(name)) {
    FUNC_GRAPH::Start();
    WINAPI::BITMAPS::SetSize(Bitmap, width, height, 32);
    Fill(fill);
  }
  ~CANVAS() { TEST_SUPPORT::SavePictureOnFailure(Name, Bitmap.DC); }
  CANVAS(const CANVAS&) = delete;
  CANVAS& operator=(const CANVAS&) = delete;

  void Fill(COLORREF colour) {
    auto* pixels = static_cast<std::uint32_t*>(Bitmap.Bits);
    for (int n = 0; n < Bitmap.Width * Bitmap.Height; ++n) {
      pixels[n] = PLATFORM::GDI::ToPixel(colour);
    }
  }

  HDC Dc() const { return Bitmap.DC; }
  COLORREF At(int x, int y) const { return GetPixel(Bitmap.DC, x, y); }

  // The number of pixels of `colour` in columns x0 .. x1 and rows y0 .. y1 (inclusive).
  int Count(COLORREF colour, int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        count += At(x, y) == colour ? 1 : 0;
      }
    }
    return count;
  }

  WINAPI::BITMAPS::TBITMAP Bitmap;

 private:
  std::string Name;
};

}  // namespace FUNC_GRAPH_TESTS
