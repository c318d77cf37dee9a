// BitBlt and StretchBlt with SRCCOPY. The target's clip and both surfaces' edges limit the copy;
// target pixels whose source lies outside the source's surface (or outside a window DC's
// visible part) are left as they were.
#include <platform/gdi/device_context.h>
#include <platform/gdi/raster.h>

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
  if (!drawable || width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) {
    return TRUE;
  }
  std::int64_t x0 = to.X(x), y0 = to.Y(y), x1 = x0 + width, y1 = y0 + height;
  RECT r;
  if (!to.ClipRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), r)) {
    return TRUE;
  }
  std::vector<int> columns = SampleMap(r.left, r.right, x0, width, from.X(sourceX), sourceWidth,
                                       from.Clip.left, from.Clip.right);
  std::vector<int> rows = SampleMap(r.top, r.bottom, y0, height, from.Y(sourceY), sourceHeight,
                                    from.Clip.top, from.Clip.bottom);
  SNAPSHOT copy;
  const PIXEL_SURFACE* read = from.Surface;
  if (SameMemory(*to.Surface, *from.Surface)) {
    Snapshot(*from.Surface, copy);
    read = &copy.Surface;
  }
  StretchPixels(*to.Surface, r, *read, columns, rows);
  MarkDirty(*to.Surface, r);
  return TRUE;
}
