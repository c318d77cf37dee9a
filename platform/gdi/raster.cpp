#include <platform/gdi/raster.h>

namespace PLATFORM::GDI {
namespace {

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, std::uint32_t alpha) {
  std::uint32_t keep = 255 - alpha;
  std::uint32_t rb = ((under & 0xFF00FF) * keep + (over & 0xFF00FF) * alpha + 0x800080) >> 8;
  std::uint32_t g = ((under & 0x00FF00) * keep + (over & 0x00FF00) * alpha + 0x008000) >> 8;
  return (rb & 0xFF00FF) | (g & 0x00FF00);
}

}  // namespace

void MarkDirty(PIXEL_SURFACE& surface, const RECT& r) {
  surface.Dirty = surface.HasDirty ? Union(surface.Dirty, r) : r;
  surface.HasDirty = true;
}

// The loops keep the geometry in locals: a pixel store may alias an int of the surface or of
// the rectangle, so reading those through their references would reload them after every pixel.
void FillPixels(PIXEL_SURFACE& surface, const RECT& r, std::uint32_t pixel) {
  const std::ptrdiff_t stride = surface.Stride;
  const int width = r.right - r.left;
  int rows = r.bottom - r.top;
  std::uint32_t* at = RowOf(surface, r.top) + r.left;
  if (width == 1) {  // a vertical line
    for (; rows >= 4; rows -= 4, at += 4 * stride) {
      at[0] = pixel;
      at[stride] = pixel;
      at[2 * stride] = pixel;
      at[3 * stride] = pixel;
    }
    for (; rows > 0; --rows, at += stride) *at = pixel;
    return;
  }
  if (width == BAND_PIXELS) {
    FillBandRows(surface, r, pixel);
    return;
  }
  if (width == 3) {  // the 3 x 3 dots of the curves
    for (; rows > 0; --rows, at += stride) at[0] = at[1] = at[2] = pixel;
    return;
  }
  for (; rows > 0; --rows, at += stride) std::fill(at, at + width, pixel);
}

void InvertPixels(PIXEL_SURFACE& surface, const RECT& r) {
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint32_t* row = RowOf(surface, y);
    for (int x = r.left; x < r.right; ++x) row[x] ^= 0x00FFFFFF;
  }
}

void BlendPixels(PIXEL_SURFACE& surface, const RECT& r, std::uint32_t pixel,
                 const std::uint8_t* coverage, int pitch) {
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint32_t* row = RowOf(surface, y);
    const std::uint8_t* alpha = coverage + std::ptrdiff_t(y - r.top) * pitch;
    for (int x = r.left; x < r.right; ++x) {
      std::uint32_t a = alpha[x - r.left];
      if (a == 255) {
        row[x] = pixel;
      } else if (a != 0) {
        row[x] = Blend(row[x], pixel, a);
      }
    }
  }
}

}  // namespace PLATFORM::GDI
