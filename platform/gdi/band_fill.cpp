// The fill of the bands that the curve drawing clears ahead of itself, 16 pixels a row. Where
// every row of a tall band is one whole cache line, the lines are written past the caches: a
// store that misses would first read the line it replaces, and a 1080-row band misses on
// every row. A short band is stored as usual, as it is soon drawn over. The sfence at the end
// orders those stores before any later store, such as one telling the display to read the
// picture.
#include <platform/gdi/raster.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PLATFORM::GDI {

void FillBandRows(PIXEL_SURFACE& surface, const RECT& r, std::uint32_t pixel) {
  const std::ptrdiff_t stride = surface.Stride;
  std::uint32_t* at = RowOf(surface, r.top) + r.left;
  int rows = r.bottom - r.top;
#if defined(__SSE2__)
  constexpr std::uintptr_t LINE = 64;
  constexpr int TALL = 128;
  const auto lines = reinterpret_cast<std::uintptr_t>(at) | std::uintptr_t(stride * 4);
  if (rows >= TALL && lines % LINE == 0) {
    const __m128i v = _mm_set1_epi32(int(pixel));
    for (; rows > 0; --rows, at += stride) {
      auto* line = reinterpret_cast<__m128i*>(at);
      _mm_stream_si128(line, v);
      _mm_stream_si128(line + 1, v);
      _mm_stream_si128(line + 2, v);
      _mm_stream_si128(line + 3, v);
    }
    _mm_sfence();
    return;
  }
#endif
  std::uint32_t row[BAND_PIXELS];
  std::fill(row, row + BAND_PIXELS, pixel);
  for (; rows > 0; --rows, at += stride) std::memcpy(at, row, sizeof row);
}

}  // namespace PLATFORM::GDI
