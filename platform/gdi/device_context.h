// Device contexts: memory DCs over a selected bitmap and surface DCs over a window surface.
#pragma once

#include <platform/gdi/objects.h>
#include <platform/gdi/surface.h>
#include <platform/win32.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace PLATFORM::GDI {

// The part of a DC that SaveDC saves and RestoreDC restores. The selected bitmap is not part
// of it: RestoreDC leaves the bitmap selection as it is.
struct DC_STATE {
  HPEN Pen = nullptr;
  PEN_OBJECT PenValue;
  HBRUSH Brush = nullptr;
  BRUSH_OBJECT BrushValue;
  HFONT Font = nullptr;
  FONT_OBJECT FontValue;
  COLORREF TextColour = RGB(0, 0, 0);
  COLORREF BackColour = RGB(255, 255, 255);
  int BackMode = OPAQUE;
  int StretchMode = BLACKONWHITE;
  POINT Position{0, 0};
  bool HasUserClip = false;
  RECT UserClip{};  // logical coordinates
};

// Where a primitive draws: the surface, the DC's origin on it and the clip rectangle in surface
// pixels (inside the surface and never empty).
struct TARGET {
  PIXEL_SURFACE* Surface = nullptr;
  POINT Origin{};
  RECT Clip{};

  // Logical to surface coordinates, in 64 bits so that no logical value can overflow.
  std::int64_t X(int x) const { return std::int64_t(x) + Origin.x; }
  std::int64_t Y(int y) const { return std::int64_t(y) + Origin.y; }
  // The part of a surface rectangle inside the clip; false when it is empty.
  bool ClipRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                RECT& clipped) const;
  // Fills the clipped part of a surface rectangle with one pixel value and marks it dirty.
  void Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
            std::uint32_t pixel) const;
};

struct RECORDER;

struct DEVICE_CONTEXT {
  bool Memory = false;
  PIXEL_SURFACE* Surface = nullptr;
  POINT Origin{};
  RECT BaseClip{};  // surface pixels: the window's visible part, or the whole bitmap
  HBITMAP Bitmap = nullptr;
  DC_STATE State;
  std::vector<DC_STATE> Saved;
  std::shared_ptr<RECORDER> Recorder;  // set while the DC records (recording.h)

  // False when nothing can be drawn (no surface, or an empty clip).
  bool DrawTarget(TARGET& target) const;
  // The surface and the part of it a blit may read (the user clip does not limit reading).
  bool SourceTarget(TARGET& target) const;
};

// nullptr for a stale, foreign or null handle.
DEVICE_CONTEXT* DcOf(HDC dc);

}  // namespace PLATFORM::GDI
