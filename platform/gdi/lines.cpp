// Lines: the closed form of the Bresenham line lets a clipped line start at its first visible
// pixel instead of walking from a start point that may lie far outside.
#include <platform/gdi/lines.h>
#include <platform/gdi/raster.h>
#include <platform/gdi/recording.h>

#include <algorithm>
#include <cstdlib>

namespace PLATFORM::GDI {
namespace {

using WIDE = __int128;

struct POINT64 {
  std::int64_t X, Y;
};

// The Bresenham line from (X0, Y0): pixel i lies i steps along the major axis and
// MinorOffset(i) along the minor one, i * Minor / Major rounded to nearest, halves towards
// the start.
struct LINE {
  std::int64_t X0, Y0;
  std::int64_t Major, Minor;           // extents: Major >= Minor, Major > 0
  int MajorX, MajorY, MinorX, MinorY;  // unit steps; one of each pair is 0

  static LINE Between(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    std::int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    if (dx >= dy) return {x0, y0, dx, dy, sx, 0, 0, sy};
    return {x0, y0, dy, dx, 0, sy, sx, 0};
  }

  WIDE Numerator(std::int64_t i) const { return WIDE(2) * i * Minor + Major - 1; }
  std::int64_t MinorOffset(std::int64_t i) const {
    return std::int64_t(Numerator(i) / (WIDE(2) * Major));
  }
  POINT64 PixelAt(std::int64_t i) const {
    std::int64_t offset = MinorOffset(i);
    return {X0 + MajorX * i + MinorX * offset, Y0 + MajorY * i + MinorY * offset};
  }

  // The first step in [0, Major] whose offset along one axis is at least `offset`.
  std::int64_t FirstAtLeast(bool major, std::int64_t offset) const {
    if (major) return std::clamp<std::int64_t>(offset, 0, Major);
    std::int64_t low = 0, high = Major;
    while (low < high) {
      std::int64_t middle = low + (high - low) / 2;
      if (MinorOffset(middle) >= offset) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return low;
  }

  // Narrows [first, last) to the steps whose coordinate start + step * offset lies in
  // [low, high) on one axis.
  void ClipAxis(std::int64_t start, int majorStep, int minorStep, std::int64_t low,
                std::int64_t high, std::int64_t& first, std::int64_t& last) const {
    bool major = majorStep != 0;
    int sign = major ? majorStep : minorStep;
    if (sign > 0) {
      first = std::max(first, FirstAtLeast(major, low - start));
      last = std::min(last, FirstAtLeast(major, high - start));
    } else {
      first = std::max(first, FirstAtLeast(major, start - high + 1));
      last = std::min(last, FirstAtLeast(major, start - low + 1));
    }
  }
};

bool PatternOn(int style, std::int64_t i) {
  switch (style) {
    case PS_DOT:
      return i % 6 < 3;
    case PS_DASH:
      return i % 24 < 18;
    default:
      return true;
  }
}

struct LINE_INKS {
  int Style;
  std::uint32_t Ink, Gap;
  bool PaintGaps;
};

// Paints steps [first, last), all inside the surface, with the incremental form of the line.
void Walk(PIXEL_SURFACE& surface, const LINE& line, std::int64_t first, std::int64_t last,
          const LINE_INKS& inks) {
  POINT64 at = line.PixelAt(first);
  std::int64_t denominator = 2 * line.Major;
  auto error = std::int64_t(line.Numerator(first) % denominator);
  for (std::int64_t i = first; i < last; ++i) {
    bool on = PatternOn(inks.Style, i);
    if (on || inks.PaintGaps) RowOf(surface, int(at.Y))[at.X] = on ? inks.Ink : inks.Gap;
    at.X += line.MajorX;
    at.Y += line.MajorY;
    error += 2 * line.Minor;
    if (error >= denominator) {
      error -= denominator;
      at.X += line.MinorX;
      at.Y += line.MinorY;
    }
  }
}

// A solid horizontal or vertical line is a rectangle fill; end point excluded.
void DrawStraight(const TARGET& target, std::uint32_t ink, std::int64_t x0, std::int64_t y0,
                  std::int64_t x1, std::int64_t y1) {
  std::int64_t left = x0, right = x0 + 1, top = y0, bottom = y0 + 1;
  if (x1 > x0) right = x1;
  if (x1 < x0) left = x1 + 1;
  if (y1 > y0) bottom = y1;
  if (y1 < y0) top = y1 + 1;
  target.Fill(left, top, right, bottom, ink);
}

// A line of a pen `width` pixels wide: the segment swept by a square of that side centred on
// it, each pixel taken by its top-left corner, rows half-open below. (Windows rounds the ends of
// wider pens; at width 2 the round end is this square.) Computed in half pixels, row by row
// within the clip.
void DrawWide(const TARGET& target, std::uint32_t ink, int width, std::int64_t x0, std::int64_t y0,
              std::int64_t x1, std::int64_t y1) {
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const std::int64_t w = width, ya = 2 * y0, yb = 2 * y1, dx = 2 * (x1 - x0), dy = yb - ya;
  const auto xAt = [&](std::int64_t y, WIDE& numerator, WIDE& denominator) {
    numerator = dy ? WIDE(2) * x0 * dy + WIDE(y - ya) * dx : WIDE(2) * x0;
    denominator = dy ? dy : 1;
  };
  const auto ceilDiv = [](WIDE a, WIDE b) {  // b > 0
    return std::int64_t(a >= 0 ? (a + b - 1) / b : -((-a) / b));
  };
  const std::int64_t top = std::max<std::int64_t>(target.Clip.top, (ya - w) / 2 - 1);
  const std::int64_t bottom = std::min<std::int64_t>(target.Clip.bottom, (yb + w) / 2 + 1);
  for (std::int64_t row = top; row < bottom; ++row) {
    // The part of the segment whose half-pixel y lies in (2 row - w, 2 row + w].
    const std::int64_t low = 2 * row - w, high = 2 * row + w;
    if (!(low < yb && high >= ya)) continue;
    WIDE n0, d0, n1, d1;
    xAt(std::max(low, ya), n0, d0);
    xAt(std::min(high, yb), n1, d1);
    if (!dy) n1 = 2 * x1;
    // x in half pixels is n / d; the pixels from ceil((xmin - w) / 2) to ceil((xmax + w) / 2).
    const bool firstLower = n0 * d1 <= n1 * d0;
    const WIDE nMin = firstLower ? n0 : n1, dMin = firstLower ? d0 : d1;
    const WIDE nMax = firstLower ? n1 : n0, dMax = firstLower ? d1 : d0;
    const std::int64_t left = ceilDiv(nMin - w * dMin, 2 * dMin);
    const std::int64_t right = ceilDiv(nMax + w * dMax, 2 * dMax);
    target.Fill(left, row, right, row + 1, ink);
  }
}

}  // namespace

void DrawLine(const TARGET& target, const DC_STATE& state, std::int64_t x0, std::int64_t y0,
              std::int64_t x1, std::int64_t y1) {
  const PEN_OBJECT& pen = state.PenValue;
  if (pen.Style == PS_NULL || (x0 == x1 && y0 == y1)) return;
  if (pen.Width > 1) {
    DrawWide(target, ToPixel(pen.Colour), pen.Width, x0, y0, x1, y1);
    return;
  }
  if (pen.Style == PS_SOLID && (x0 == x1 || y0 == y1)) {
    DrawStraight(target, ToPixel(pen.Colour), x0, y0, x1, y1);
    return;
  }
  LINE line = LINE::Between(x0, y0, x1, y1);
  std::int64_t first = 0, last = line.Major;
  const RECT& clip = target.Clip;
  line.ClipAxis(x0, line.MajorX, line.MinorX, clip.left, clip.right, first, last);
  line.ClipAxis(y0, line.MajorY, line.MinorY, clip.top, clip.bottom, first, last);
  if (first >= last) return;
  LINE_INKS inks{pen.Style, ToPixel(pen.Colour), ToPixel(state.BackColour),
                 state.BackMode == OPAQUE};
  Walk(*target.Surface, line, first, last, inks);
  POINT64 a = line.PixelAt(first), b = line.PixelAt(last - 1);
  MarkDirty(*target.Surface, {int(std::min(a.X, b.X)), int(std::min(a.Y, b.Y)),
                              int(std::max(a.X, b.X)) + 1, int(std::max(a.Y, b.Y)) + 1});
}

}  // namespace PLATFORM::GDI

using namespace PLATFORM::GDI;

BOOL LineTo(HDC handle, int x, int y) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return FALSE;
  POINT from = dc->State.Position;
  Record(*dc, RECORDS::LINE{from, {x, y}});
  dc->State.Position = {x, y};
  TARGET target;
  if (dc->DrawTarget(target)) {
    DrawLine(target, dc->State, target.X(from.x), target.Y(from.y), target.X(x), target.Y(y));
  }
  return TRUE;
}
