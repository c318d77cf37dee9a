// What the window manager needs from GDI to draw into a window: a device context over a pixel
// surface that someone else owns. Bitmaps made by CreateDIBSection use the same surface type.
#pragma once

#include <platform/win32.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace PLATFORM::GDI {

// Pixels are 0x00RRGGBB (the byte order of a 32-bit DIB: blue, green, red, unused).
struct PIXEL_SURFACE {
  std::uint32_t* Pixels = nullptr;  // the top row
  int Width = 0;
  int Height = 0;
  int Stride = 0;  // pixels from one row to the next one down; negative for bottom-up DIBs
  RECT Dirty{};    // union of everything drawn since the owner last cleared it
  bool HasDirty = false;
};

// A DC whose logical (0, 0) lies at `origin` of the surface and whose drawing is clipped to
// `clip` (surface pixels). The surface must outlive the DC; DeleteDC or ReleaseDC ends it.
HDC CreateSurfaceDC(PIXEL_SURFACE* surface, POINT origin, RECT clip);

// Points an existing surface DC at a (possibly reallocated) surface, origin and clip.
bool RetargetSurfaceDC(HDC dc, PIXEL_SURFACE* surface, POINT origin, RECT clip);

// The surface a DC draws into (a window surface or a selected DIB), or nullptr.
PIXEL_SURFACE* SurfaceOf(HDC dc);

// Pixel memory that comes zeroed from the system: calloc maps fresh pages for a large block, so
// a big bitmap is not written once more just to clear it.
class PIXEL_MEMORY {
 public:
  bool Allocate(std::size_t count) {
    Pixels.reset(static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t))));
    return Pixels != nullptr;
  }
  std::uint32_t* Data() const { return Pixels.get(); }

 private:
  struct FREE {
    void operator()(std::uint32_t* pixels) const { std::free(pixels); }
  };
  std::unique_ptr<std::uint32_t[], FREE> Pixels;
};

// COLORREF 0x00BBGGRR <-> surface pixel 0x00RRGGBB.
constexpr std::uint32_t ToPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ToColorRef(std::uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

}  // namespace PLATFORM::GDI
