// Rectangles, ellipses, single pixels and the USER32 rectangle helpers.
#include <platform/gdi/device_context.h>
#include <platform/gdi/lines.h>
#include <platform/gdi/raster.h>
#include <platform/gdi/recording.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace PLATFORM::GDI {
namespace {

// The one-pixel frame just inside [left, right) x [top, bottom), each pixel visited once.
template <typename PAINT>
void ForFrame(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
              PAINT paint) {
  if (left >= right || top >= bottom) return;
  paint(left, top, right, top + 1);
  if (bottom - top > 1) paint(left, bottom - 1, right, bottom);
  if (bottom - top > 2) {
    paint(left, top + 1, left + 1, bottom - 1);
    if (right - left > 1) paint(right - 1, top + 1, right, bottom - 1);
  }
}

// The columns [left, right] (box-relative, inclusive) of row j of the disc inscribed in a
// w x h box: the pixels whose centres lie in the ellipse with semi-axes w/2 - 1/4 and
// h/2 - 1/4 about the box centre. False when the row has none.
bool DiscRow(std::int64_t w, std::int64_t h, std::int64_t j, std::int64_t& left,
             std::int64_t& right) {
  if (j < 0 || j >= h) return false;
  double ny = (2.0 * double(j) + 1.0 - double(h)) / (double(h) - 0.5);
  double t = 1.0 - ny * ny;
  if (t < 0) return false;
  double half = (double(w) - 0.5) / 2.0 * std::sqrt(t);
  left = std::int64_t(std::ceil((double(w) - 1.0) / 2.0 - half));
  left = std::max<std::int64_t>(left, 0);
  right = w - 1 - left;
  return left <= right;
}

struct ELLIPSE_INKS {
  bool HasOutline, HasInside;
  std::uint32_t Outline, Inside;
};

// Row j of the disc: the inside is what has all four neighbours in the disc too, the
// outline is the rest.
void EllipseRow(const TARGET& target, std::int64_t left, std::int64_t top, std::int64_t w,
                std::int64_t h, std::int64_t j, const ELLIPSE_INKS& inks) {
  std::int64_t l, r;
  if (!DiscRow(w, h, j, l, r)) return;
  std::int64_t innerL = l + 1, innerR = r - 1, al, ar;
  for (std::int64_t k : {j - 1, j + 1}) {
    if (!DiscRow(w, h, k, al, ar)) {
      innerL = r + 1;
      break;
    }
    innerL = std::max(innerL, al);
    innerR = std::min(innerR, ar);
  }
  std::int64_t y = top + j;
  auto paint = [&](std::int64_t from, std::int64_t to, bool inside) {
    if (from > to) return;
    if (inside ? inks.HasInside : inks.HasOutline) {
      target.Fill(left + from, y, left + to + 1, y + 1, inside ? inks.Inside : inks.Outline);
    }
  };
  if (innerL > innerR) {
    paint(l, r, false);
    return;
  }
  paint(l, innerL - 1, false);
  paint(innerL, innerR, true);
  paint(innerR + 1, r, false);
}

}  // namespace
}  // namespace PLATFORM::GDI

using namespace PLATFORM::GDI;

// With a pen: the outline on the bounds' inner edge, the inside filled with the brush. With
// the null pen the filled area is one pixel smaller: columns left..right-2, rows top..bottom-2.
BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return FALSE;
  Record(*dc, RECORDS::RECTANGLE{{left, top, right, bottom}});
  TARGET target;
  if (!dc->DrawTarget(target)) return TRUE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  std::int64_t l = target.X(left), t = target.Y(top), r = target.X(right), b = target.Y(bottom);
  const DC_STATE& state = dc->State;
  bool pen = state.PenValue.Style != PS_NULL;
  if (!state.BrushValue.Hollow) {
    std::uint32_t ink = ToPixel(state.BrushValue.Colour);
    pen ? target.Fill(l + 1, t + 1, r - 1, b - 1, ink) : target.Fill(l, t, r - 1, b - 1, ink);
  }
  if (pen && r - l >= 1 && b - t >= 1) {
    DrawLine(target, state, l, t, r - 1, t);
    DrawLine(target, state, r - 1, t, r - 1, b - 1);
    DrawLine(target, state, r - 1, b - 1, l, b - 1);
    DrawLine(target, state, l, b - 1, l, t);
    if (r - l == 1 && b - t == 1) target.Fill(l, t, r, b, ToPixel(state.PenValue.Colour));
  }
  return TRUE;
}

// A one-pixel outline in the pen's colour (styles are not applied) inside left..right-1 x
// top..bottom-1, the inside filled with the brush. With the null pen the brush fills the
// whole disc.
BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return FALSE;
  Record(*dc, RECORDS::ELLIPSE{{left, top, right, bottom}});
  TARGET target;
  if (!dc->DrawTarget(target)) return TRUE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const DC_STATE& state = dc->State;
  bool pen = state.PenValue.Style != PS_NULL, brush = !state.BrushValue.Hollow;
  std::uint32_t brushInk = ToPixel(state.BrushValue.Colour);
  ELLIPSE_INKS inks{pen || brush, brush, pen ? ToPixel(state.PenValue.Colour) : brushInk,
                    brushInk};
  std::int64_t l = target.X(left), t = target.Y(top);
  std::int64_t w = std::int64_t(right) - left, h = std::int64_t(bottom) - top;
  std::int64_t first = std::max<std::int64_t>(0, target.Clip.top - t);
  std::int64_t last = std::min<std::int64_t>(h, target.Clip.bottom - t);
  for (std::int64_t j = first; j < last; ++j) EllipseRow(target, l, t, w, h, j, inks);
  return TRUE;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  TARGET target;
  RECT r;
  if (dc) Record(*dc, RECORDS::PIXEL{{x, y}, colour});
  if (!dc || !dc->DrawTarget(target)) return CLR_INVALID;
  if (!target.ClipRect(target.X(x), target.Y(y), target.X(x) + 1, target.Y(y) + 1, r)) {
    return CLR_INVALID;
  }
  RowOf(*target.Surface, r.top)[r.left] = ToPixel(colour & 0xFFFFFF);
  MarkDirty(*target.Surface, r);
  return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC handle, int x, int y) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  TARGET target;
  RECT r;
  if (!dc || !dc->DrawTarget(target)) return CLR_INVALID;
  if (!target.ClipRect(target.X(x), target.Y(y), target.X(x) + 1, target.Y(y) + 1, r)) {
    return CLR_INVALID;
  }
  return ToColorRef(RowOf(*target.Surface, r.top)[r.left]);
}

// The brush may be a brush handle or a system colour index + 1, as on Windows.
int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  BRUSH_OBJECT value;
  if (!dc || !rect || !BrushOf(brush, value)) return 0;
  Record(*dc, RECORDS::FILL{*rect, value, false});
  TARGET target;
  if (value.Hollow || !dc->DrawTarget(target)) return 1;
  // As Windows does, an inverted rectangle is filled too, still with its left and top edges
  // and without its right and bottom ones: from right + 1 to left, from bottom + 1 to top.
  std::int64_t left = target.X(rect->left), right = target.X(rect->right);
  std::int64_t top = target.Y(rect->top), bottom = target.Y(rect->bottom);
  if (left > right) left = std::exchange(right, left + 1) + 1;
  if (top > bottom) top = std::exchange(bottom, top + 1) + 1;
  target.Fill(left, top, right, bottom, ToPixel(value.Colour));
  return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  BRUSH_OBJECT value;
  if (!dc || !rect || !BrushOf(brush, value)) return 0;
  Record(*dc, RECORDS::FILL{*rect, value, true});
  TARGET target;
  if (value.Hollow || !dc->DrawTarget(target)) return 1;
  std::uint32_t ink = ToPixel(value.Colour);
  ForFrame(target.X(rect->left), target.Y(rect->top), target.X(rect->right),
           target.Y(rect->bottom), [&](std::int64_t l, std::int64_t t, std::int64_t r,
                                       std::int64_t b) { target.Fill(l, t, r, b, ink); });
  return 1;
}

// Inverts every other pixel of the frame (a checkerboard from the top-left corner), so a
// second call with the same rectangle removes it again.
BOOL DrawFocusRect(HDC handle, const RECT* rect) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc || !rect) return FALSE;
  RecordIncomplete(*dc);
  TARGET target;
  if (!dc->DrawTarget(target)) return TRUE;
  std::int64_t originX = target.X(rect->left), originY = target.Y(rect->top);
  auto invert = [&](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    RECT clipped;
    if (!target.ClipRect(l, t, r, b, clipped)) return;
    for (int y = clipped.top; y < clipped.bottom; ++y) {
      for (int x = clipped.left; x < clipped.right; ++x) {
        if ((x - originX + y - originY) % 2 == 0) InvertPixels(*target.Surface, {x, y, x + 1, y + 1});
      }
    }
    MarkDirty(*target.Surface, clipped);
  };
  ForFrame(originX, originY, target.X(rect->right), target.Y(rect->bottom), invert);
  return TRUE;
}
