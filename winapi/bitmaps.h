// The off-screen picture: a DIB section selected into its own memory DC, ready for GDI drawing
// into `DC` and for BitBlt from it to a window.
#pragma once

#include <platform/win32.h>

#include <cstdint>

namespace WINAPI::BITMAPS {

// Either `Bitmap` is null and the object owns no GDI object, or it owns `Bitmap` and `DC` and
// `Bitmap` is selected into `DC`. Rows are bottom-up in memory (the first row at `Bits` is the
// bottom row of the picture); no palette is used.
//
// Value semantics: a copy owns a bitmap of its own with the same size, bit count and pixels
// (the copy of an empty object is empty); assignment to itself does nothing; a move hands the
// GDI objects over and leaves the source empty; destruction releases everything.
class TBITMAP {
 public:
  TBITMAP() = default;
  TBITMAP(const TBITMAP& other);
  TBITMAP& operator=(const TBITMAP& other);
  TBITMAP(TBITMAP&& other) noexcept;
  TBITMAP& operator=(TBITMAP&& other) noexcept;
  ~TBITMAP();

  HBITMAP Bitmap = nullptr;
  HDC DC = nullptr;
  void* Bits = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t BitCount = 0;  // bits per pixel; its low 16 bits go to the bitmap header
};

// Gives up the old bitmap and makes a new one of that size (BI_RGB, one plane, bottom-up); the
// pixels are not cleared by this unit. `Width`, `Height` and `BitCount` take the requested
// values even when GDI cannot make the bitmap; then `Bitmap`, `DC` and `Bits` are null (the
// memory DC made for it is released at once), so drawing into the object has no effect.
void SetSize(TBITMAP& bitmap, std::int32_t width, std::int32_t height, std::int32_t bitCount);

// Releases the DC and the bitmap and zeroes `Bitmap`, `DC`, `Bits`, `Width` and `Height`
// (`BitCount` stays). Nothing happens when the object holds no bitmap.
void Free(TBITMAP& bitmap);

}  // namespace WINAPI::BITMAPS
