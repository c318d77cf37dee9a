// What the window manager needs from GDI to draw into a window: a device context over a pixel
// surface that someone else owns. Bitmaps made by CreateDIBSection use the same surface type.
#pragma once

#include <platform/win32.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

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

// Pixel memory that comes zeroed from the system. A large block is mapped on its own, asked
// for huge pages where the system gives them and populated in one call, so that the first
// drawing into a fresh bitmap does not take a page fault every 4 KB (a 1080p frame took some
// two thousand); a small one comes from calloc.
class PIXEL_MEMORY {
 public:
  PIXEL_MEMORY() = default;
  PIXEL_MEMORY(PIXEL_MEMORY&& other) noexcept { *this = std::move(other); }
  PIXEL_MEMORY& operator=(PIXEL_MEMORY&& other) noexcept;
  ~PIXEL_MEMORY() { Release(); }

  // Replaces the block by `count` zeroed pixels; false (and no block) when there is no memory.
  bool Allocate(std::size_t count);
  std::uint32_t* Data() const { return Pixels; }

 private:
  void Release();
  std::uint32_t* Pixels = nullptr;
  void* Mapping = nullptr;  // null for a block from calloc
  std::size_t MappingBytes = 0;
};

// COLORREF 0x00BBGGRR <-> surface pixel 0x00RRGGBB.
constexpr std::uint32_t ToPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ToColorRef(std::uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

}  // namespace PLATFORM::GDI
