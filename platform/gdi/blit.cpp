// BitBlt and StretchBlt with SRCCOPY. The target's clip and both surfaces' edges limit the copy;
// target pixels whose source lies outside the source's surface (or outside a window DC's
// visible part) are left as they were. A shrinking StretchBlt in the modes BLACKONWHITE and
// WHITEONBLACK combines every source pixel a target pixel stands for (AND, OR); in the other
// modes the nearest source pixel stands for them alone.
#include <platform/gdi/device_context.h>
#include <platform/gdi/raster.h>
#include <platform/gdi/recording.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace PLATFORM::GDI {
namespace {

using WIDE = __int128;

bool SameMemory(const PIXEL_SURFACE& a, const PIXEL_SURFACE& b) {
  return &a == &b || (a.Pixels == b.Pixels && a.Stride == b.Stride);
}

// Copies the rectangle r of `target` from `source` at (sourceX, sourceY); both lie inside
// their surfaces. Overlapping copies within one surface behave like memmove.
void CopyPixels(PIXEL_SURFACE& target, const RECT& r, const PIXEL_SURFACE& source, int sourceX,
                int sourceY) {
  std::size_t bytes = std::size_t(r.right - r.left) * sizeof(std::uint32_t);
  int rows = r.bottom - r.top;
  bool upwards = SameMemory(target, source) && sourceY < r.top;
  for (int k = 0; k < rows; ++k) {
    int row = upwards ? rows - 1 - k : k;
    std::memmove(RowOf(target, r.top + row) + r.left, RowOf(source, sourceY + row) + sourceX,
                 bytes);
  }
}

std::int64_t FloorDiv(WIDE a, WIDE b) {
  WIDE q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return std::int64_t(q);
}

// For each target column (or row) in [from, to): the source column that nearest-neighbour
// sampling picks, or -1 when it lies outside [sourceLow, sourceHigh). Target pixel start + k
// (k counted from the edge at `start`, negative extents running backwards) samples the
// source at sourceStart + sourceExtent * (k + 1/2) / extent.
std::vector<int> SampleMap(std::int64_t from, std::int64_t to, std::int64_t start,
                           std::int64_t extent, std::int64_t sourceStart,
                           std::int64_t sourceExtent, int sourceLow, int sourceHigh) {
  std::vector<int> map(std::size_t(to - from));
  for (std::int64_t p = from; p < to; ++p) {
    WIDE k = p - start;
    WIDE numerator = WIDE(sourceExtent) * (2 * k + 1) + WIDE(2) * sourceStart * extent;
    std::int64_t s = FloorDiv(numerator, WIDE(2) * extent);
    map[std::size_t(p - from)] = s >= sourceLow && s < sourceHigh ? int(s) : -1;
  }
  return map;
}

// The source pixels [First, Last) one target pixel stands for; empty outside the source.
struct SPAN {
  int First = 0, Last = 0;
};

std::int64_t CeilDiv(WIDE a, WIDE b) { return -FloorDiv(-a, b); }

// For each target column (or row) in [from, to), as SampleMap's arguments say: the source
// pixels whose centres the target pixel covers, where the source is larger, so that each
// source pixel belongs to exactly one target pixel; else the one pixel SampleMap picks.
std::vector<SPAN> SpanMap(std::int64_t from, std::int64_t to, std::int64_t start,
                          std::int64_t extent, std::int64_t sourceStart, std::int64_t sourceExtent,
                          int sourceLow, int sourceHigh) {
  std::vector<SPAN> spans(std::size_t(to - from));
  const bool shrinking = (sourceExtent < 0 ? -sourceExtent : sourceExtent) >
                         (extent < 0 ? -extent : extent);
  if (!shrinking) {
    const std::vector<int> samples =
        SampleMap(from, to, start, extent, sourceStart, sourceExtent, sourceLow, sourceHigh);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (samples[i] >= 0) spans[i] = {samples[i], samples[i] + 1};
    }
    return spans;
  }
  // Target pixel k covers source coordinates between sourceExtent * k / extent and
  // sourceExtent * (k + 1) / extent (from sourceStart); source pixel j, centred on j + 1/2,
  // belongs to it when the centre lies in that half-open interval.
  const WIDE denominator = 2 * WIDE(extent < 0 ? -extent : extent);
  const WIDE sign = extent < 0 ? -1 : 1;
  for (std::int64_t p = from; p < to; ++p) {
    const WIDE k = p - start;
    const WIDE a = 2 * WIDE(sourceExtent) * k * sign, b = 2 * WIDE(sourceExtent) * (k + 1) * sign;
    const WIDE low = std::min(a, b), high = std::max(a, b);
    const std::int64_t first = std::max<std::int64_t>(
        sourceStart + CeilDiv(low - denominator / 2, denominator), sourceLow);
    const std::int64_t last = std::min<std::int64_t>(
        sourceStart + CeilDiv(high - denominator / 2, denominator), sourceHigh);
    if (first < last) spans[std::size_t(p - from)] = {int(first), int(last)};
  }
  return spans;
}

// A copy of the source rows a stretch reads, for stretches within one surface.
struct SNAPSHOT {
  std::vector<std::uint32_t> Pixels;
  PIXEL_SURFACE Surface;
};

void Snapshot(const PIXEL_SURFACE& source, SNAPSHOT& copy) {
  copy.Pixels.resize(std::size_t(source.Width) * source.Height);
  for (int y = 0; y < source.Height; ++y) {
    std::memcpy(copy.Pixels.data() + std::size_t(y) * source.Width, RowOf(source, y),
                std::size_t(source.Width) * sizeof(std::uint32_t));
  }
  copy.Surface = {copy.Pixels.data(), source.Width, source.Height, source.Width};
}

// Each target pixel the AND (or the OR) of the source pixels it stands for.
void CombinePixels(PIXEL_SURFACE& target, const RECT& r, const PIXEL_SURFACE& source,
                   const std::vector<SPAN>& columns, const std::vector<SPAN>& rows, bool orThem) {
  for (int y = r.top; y < r.bottom; ++y) {
    const SPAN rowSpan = rows[std::size_t(y - r.top)];
    if (rowSpan.First == rowSpan.Last) continue;
    std::uint32_t* out = RowOf(target, y);
    for (int x = r.left; x < r.right; ++x) {
      const SPAN columnSpan = columns[std::size_t(x - r.left)];
      if (columnSpan.First == columnSpan.Last) continue;
      std::uint32_t combined = orThem ? 0u : ~0u;
      for (int sy = rowSpan.First; sy < rowSpan.Last; ++sy) {
        const std::uint32_t* in = RowOf(source, sy);
        for (int sx = columnSpan.First; sx < columnSpan.Last; ++sx) {
          combined = orThem ? combined | in[sx] : combined & in[sx];
        }
      }
      out[x] = combined;
    }
  }
}

void StretchPixels(PIXEL_SURFACE& target, const RECT& r, const PIXEL_SURFACE& source,
                   const std::vector<int>& columns, const std::vector<int>& rows) {
  for (int y = r.top; y < r.bottom; ++y) {
    int sourceRow = rows[std::size_t(y - r.top)];
    if (sourceRow < 0) continue;
    std::uint32_t* out = RowOf(target, y);
    const std::uint32_t* in = RowOf(source, sourceRow);
    for (int x = r.left; x < r.right; ++x) {
      int column = columns[std::size_t(x - r.left)];
      if (column >= 0) out[x] = in[column];
    }
  }
}

bool Targets(HDC target, HDC source, DWORD rop, TARGET& to, TARGET& from, bool& drawable) {
  DEVICE_CONTEXT* targetDc = DcOf(target);
  DEVICE_CONTEXT* sourceDc = DcOf(source);
  if (rop != SRCCOPY || !targetDc || !sourceDc) return false;
  drawable = targetDc->DrawTarget(to) && sourceDc->SourceTarget(from);
  return true;
}

}  // namespace
}  // namespace PLATFORM::GDI

using namespace PLATFORM::GDI;

// Negative extents describe the same rectangle from its other corner on both sides.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
  TARGET to, from;
  bool drawable = false;
  if (!Targets(target, source, rop, to, from, drawable)) return FALSE;
  RecordBlit(*DcOf(target), *DcOf(source), {x, y, width, height}, {sourceX, sourceY, width, height},
             false);
  if (!drawable) return TRUE;
  std::int64_t left = to.X(x), top = to.Y(y), w = width, h = height;
  std::int64_t fromLeft = from.X(sourceX), fromTop = from.Y(sourceY);
  if (w < 0) left += w, fromLeft += w, w = -w;
  if (h < 0) top += h, fromTop += h, h = -h;
  std::int64_t shiftX = fromLeft - left, shiftY = fromTop - top;
  RECT r;
  if (!to.ClipRect(std::max(left, from.Clip.left - shiftX), std::max(top, from.Clip.top - shiftY),
                   std::min(left + w, from.Clip.right - shiftX),
                   std::min(top + h, from.Clip.bottom - shiftY), r)) {
    return TRUE;
  }
  CopyPixels(*to.Surface, r, *from.Surface, int(r.left + shiftX), int(r.top + shiftY));
  MarkDirty(*to.Surface, r);
  return TRUE;
}

// Nearest-neighbour scaling; a negative extent on one side mirrors the picture on that axis.
BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
  if (width == sourceWidth && height == sourceHeight && width > 0 && height > 0) {
    return BitBlt(target, x, y, width, height, source, sourceX, sourceY, rop);
  }
  TARGET to, from;
  bool drawable = false;
  if (!Targets(target, source, rop, to, from, drawable)) return FALSE;
  RecordBlit(*DcOf(target), *DcOf(source), {x, y, width, height},
             {sourceX, sourceY, sourceWidth, sourceHeight}, true);
  if (!drawable || width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) {
    return TRUE;
  }
  std::int64_t x0 = to.X(x), y0 = to.Y(y), x1 = x0 + width, y1 = y0 + height;
  RECT r;
  if (!to.ClipRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), r)) {
    return TRUE;
  }
  SNAPSHOT copy;
  const PIXEL_SURFACE* read = from.Surface;
  if (SameMemory(*to.Surface, *from.Surface)) {
    Snapshot(*from.Surface, copy);
    read = &copy.Surface;
  }
  const int mode = DcOf(target)->State.StretchMode;
  if (mode == BLACKONWHITE || mode == WHITEONBLACK) {
    CombinePixels(*to.Surface, r, *read,
                  SpanMap(r.left, r.right, x0, width, from.X(sourceX), sourceWidth,
                          from.Clip.left, from.Clip.right),
                  SpanMap(r.top, r.bottom, y0, height, from.Y(sourceY), sourceHeight,
                          from.Clip.top, from.Clip.bottom),
                  mode == WHITEONBLACK);
  } else {
    StretchPixels(*to.Surface, r, *read,
                  SampleMap(r.left, r.right, x0, width, from.X(sourceX), sourceWidth,
                            from.Clip.left, from.Clip.right),
                  SampleMap(r.top, r.bottom, y0, height, from.Y(sourceY), sourceHeight,
                            from.Clip.top, from.Clip.bottom));
  }
  MarkDirty(*to.Surface, r);
  return TRUE;
}
