// The physical routines under every GDI primitive. They work on surface pixels and assume
// clipped input: every rectangle, span and point given to them lies inside the surface.
// Callers translate, clip and return early on empty input before calling them.
#pragma once

#include <platform/gdi/surface.h>
#include <platform/rect.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace PLATFORM::GDI {

inline RECT BoundsOf(const PIXEL_SURFACE& surface) {
  return {0, 0, surface.Width, surface.Height};
}

inline std::uint32_t* RowOf(const PIXEL_SURFACE& surface, int y) {
  return surface.Pixels + std::ptrdiff_t(y) * surface.Stride;
}

// Unions a non-empty rectangle into the surface's Dirty rectangle.
void MarkDirty(PIXEL_SURFACE& surface, const RECT& r);

void FillPixels(PIXEL_SURFACE& surface, const RECT& r, std::uint32_t pixel);

// FillPixels for a rectangle BAND_PIXELS wide (band_fill.cpp), the bands of the curve drawing's
// clearing: whole cache lines are written past the caches.
inline constexpr int BAND_PIXELS = 16;
void FillBandRows(PIXEL_SURFACE& surface, const RECT& r, std::uint32_t pixel);
void InvertPixels(PIXEL_SURFACE& surface, const RECT& r);

// Blends `pixel` over the rectangle `r` with per-pixel coverage (0 = keep, 255 = replace);
// coverage row y of `r` starts at coverage + (y - r.top) * pitch.
void BlendPixels(PIXEL_SURFACE& surface, const RECT& r, std::uint32_t pixel,
                 const std::uint8_t* coverage, int pitch);

}  // namespace PLATFORM::GDI
