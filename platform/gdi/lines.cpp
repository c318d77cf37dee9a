// Lines: the closed form of the Bresenham line lets a clipped line start at its first visible
// pixel instead of walking from a start point that may lie far outside.
#include <platform/gdi/lines.h>
#include <platform/gdi/raster.h>

#include <algorithm>
#include <cstdlib>

namespace PLATFORM::GDI {
namespace {

using WIDE = __int128;

// Pixel i of a line with major extent `major` and minor extent `minor` (both >= 0) is offset
// by i along the major axis and by MinorOffset(i) along the minor one: i * minor / major
// rounded to nearest, halves towards the start.
struct BRESENHAM {
  std::int64_t Major;
  std::int64_t Minor;

  std::int64_t MinorOffset(std::int64_t i) const {
    return std::int64_t((WIDE(2) * i * Minor + Major - 1) / (WIDE(2) * Major));
  }
  // The first i in [0, steps] whose minor offset is at least `offset`.
  std::int64_t FirstAtLeast(std::int64_t offset, std::int64_t steps) const {
    std::int64_t low = 0, high = steps;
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
};

// The step range [first, last) whose coordinate start + sign * offset(i) lies in [low, high).
template <typename OFFSET>
void ClipAxis(std::int64_t start, int sign, std::int64_t low, std::int64_t high,
              OFFSET firstAtLeast, std::int64_t& first, std::int64_t& last) {
  if (sign > 0) {
    first = std::max(first, firstAtLeast(low - start));
    last = std::min(last, firstAtLeast(high - start));
  } else {
    first = std::max(first, firstAtLeast(start - high + 1));
    last = std::min(last, firstAtLeast(start - low + 1));
  }
}

bool PatternOn(int style, std::int64_t i) {
  switch (style) {
    case PS_DOT:
      return i % 2 == 0;
    case PS_DASH:
      return i % 24 < 18;
    default:
      return true;
  }
}

struct LINE_WALK {
  std::int64_t X, Y;           // the first visible pixel
  std::int64_t First, Last;    // its step and the step after the last visible one
  std::int64_t StepX, StepY;   // major step
  std::int64_t MinorX, MinorY; // minor step
  std::int64_t Error, Major2, Minor2;
};

void Walk(PIXEL_SURFACE& surface, LINE_WALK walk, int style, std::uint32_t ink,
          std::uint32_t gap, bool paintGaps) {
  for (std::int64_t i = walk.First; i < walk.Last; ++i) {
    bool on = PatternOn(style, i);
    if (on || paintGaps) RowOf(surface, int(walk.Y))[walk.X] = on ? ink : gap;
    walk.X += walk.StepX;
    walk.Y += walk.StepY;
    walk.Error += walk.Minor2;
    if (walk.Error >= walk.Major2) {
      walk.Error -= walk.Major2;
      walk.X += walk.MinorX;
      walk.Y += walk.MinorY;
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
  RECT r;
  if (!target.ClipRect(left, top, right, bottom, r)) return;
  FillPixels(*target.Surface, r, ink);
  MarkDirty(*target.Surface, r);
}

}  // namespace

void DrawLine(const TARGET& target, const DC_STATE& state, std::int64_t x0, std::int64_t y0,
              std::int64_t x1, std::int64_t y1) {
  const PEN_OBJECT& pen = state.PenValue;
  if (pen.Style == PS_NULL || (x0 == x1 && y0 == y1)) return;
  if (pen.Style == PS_SOLID && (x0 == x1 || y0 == y1)) {
    DrawStraight(target, ToPixel(pen.Colour), x0, y0, x1, y1);
    return;
  }
  std::int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  bool xMajor = dx >= dy;
  BRESENHAM line{xMajor ? dx : dy, xMajor ? dy : dx};
  std::int64_t steps = line.Major, first = 0, last = steps;
  auto majorAtLeast = [steps](std::int64_t offset) { return std::clamp<std::int64_t>(offset, 0, steps); };
  auto minorAtLeast = [&](std::int64_t offset) { return line.FirstAtLeast(offset, steps); };
  const RECT& clip = target.Clip;
  if (xMajor) {
    ClipAxis(x0, sx, clip.left, clip.right, majorAtLeast, first, last);
    ClipAxis(y0, sy, clip.top, clip.bottom, minorAtLeast, first, last);
  } else {
    ClipAxis(y0, sy, clip.top, clip.bottom, majorAtLeast, first, last);
    ClipAxis(x0, sx, clip.left, clip.right, minorAtLeast, first, last);
  }
  if (first >= last) return;
  std::int64_t offset = line.MinorOffset(first);
  std::int64_t error = std::int64_t((WIDE(2) * first * line.Minor + line.Major - 1) % (WIDE(2) * line.Major));
  LINE_WALK walk{};
  walk.First = first;
  walk.Last = last;
  walk.StepX = xMajor ? sx : 0;
  walk.StepY = xMajor ? 0 : sy;
  walk.MinorX = xMajor ? 0 : sx;
  walk.MinorY = xMajor ? sy : 0;
  walk.X = x0 + walk.StepX * first + walk.MinorX * offset;
  walk.Y = y0 + walk.StepY * first + walk.MinorY * offset;
  walk.Error = error;
  walk.Major2 = 2 * line.Major;
  walk.Minor2 = 2 * line.Minor;
  std::int64_t endOffset = line.MinorOffset(last - 1);
  std::int64_t endX = x0 + walk.StepX * (last - 1) + walk.MinorX * endOffset;
  std::int64_t endY = y0 + walk.StepY * (last - 1) + walk.MinorY * endOffset;
  Walk(*target.Surface, walk, pen.Style, ToPixel(pen.Colour), ToPixel(state.BackColour),
       state.BackMode == OPAQUE);
  MarkDirty(*target.Surface, {int(std::min(walk.X, endX)), int(std::min(walk.Y, endY)),
                              int(std::max(walk.X, endX)) + 1, int(std::max(walk.Y, endY)) + 1});
}

}  // namespace PLATFORM::GDI

using namespace PLATFORM::GDI;

BOOL LineTo(HDC handle, int x, int y) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return FALSE;
  POINT from = dc->State.Position;
  dc->State.Position = {x, y};
  TARGET target;
  if (dc->DrawTarget(target)) {
    DrawLine(target, dc->State, target.X(from.x), target.Y(from.y), target.X(x), target.Y(y));
  }
  return TRUE;
}
