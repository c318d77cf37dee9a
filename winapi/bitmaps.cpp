/*
 * Manages the lifetime of a bitmap together with the memory DC it is selected into. Copying
 * allocates through SetSize and then blits the pixels from DC to DC, while moving only passes the
 * handles on. SetSize and both assignments call Free first, so an old bitmap is gone before new
 * handles are stored.
 */
#include <winapi/bitmaps.h>

#include <utility>

namespace WINAPI::BITMAPS {

namespace {

// Takes over the fields of `source` and leaves it empty.
void TakeOver(TBITMAP& target, TBITMAP& source) {
  // Overwrites the target's handles without releasing them, so the target must own nothing here:
  // it is either newly constructed or just freed.
  target.Bitmap = std::exchange(source.Bitmap, nullptr);
  target.DC = std::exchange(source.DC, nullptr);
  target.Bits = std::exchange(source.Bits, nullptr);
  target.Width = std::exchange(source.Width, 0);
  target.Height = std::exchange(source.Height, 0);
  target.BitCount = std::exchange(source.BitCount, 0);
}

void CopyFrom(TBITMAP& target, const TBITMAP& source) {
  // These copies matter when the source has no bitmap, since SetSize is then not reached; a source
  // whose allocation failed still passes on its requested size.
  target.Width = source.Width;
  target.Height = source.Height;
  target.BitCount = source.BitCount;
  if (source.Bitmap == nullptr) {
    return;
  }
  SetSize(target, source.Width, source.Height, source.BitCount);
  if (target.Bitmap != nullptr) {
    BitBlt(target.DC, 0, 0, source.Width, source.Height, source.DC, 0, 0, SRCCOPY);
  }
}

}  // namespace

TBITMAP::TBITMAP(const TBITMAP& other) { CopyFrom(*this, other); }

TBITMAP& TBITMAP::operator=(const TBITMAP& other) {
  // Without this test, self-assignment would free the pixels before CopyFrom could read them.
  if (this != &other) {
    Free(*this);
    CopyFrom(*this, other);
  }
  return *this;
}

TBITMAP::TBITMAP(TBITMAP&& other) noexcept { TakeOver(*this, other); }

TBITMAP& TBITMAP::operator=(TBITMAP&& other) noexcept {
  if (this != &other) {
    Free(*this);
    TakeOver(*this, other);
  }
  return *this;
}

TBITMAP::~TBITMAP() { Free(*this); }

void SetSize(TBITMAP& bitmap, std::int32_t width, std::int32_t height, std::int32_t bitCount) {
  Free(bitmap);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  // The header field holds 16 bits: 65568 (0x10020) becomes 32 here, while BitCount keeps 65568.
  info.bmiHeader.biBitCount = WORD(bitCount & 0xFFFF);
  info.bmiHeader.biCompression = BI_RGB;

  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  bitmap.Width = width;
  bitmap.Height = height;
  bitmap.BitCount = bitCount;
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib != nullptr) {
    SelectObject(dc, dib);
    bitmap.Bitmap = dib;
    bitmap.DC = dc;
    bitmap.Bits = bits;
  } else if (dc != nullptr) {
    // Nothing would ever release this context: Free only acts on a bitmap.
    DeleteDC(dc);
  }
  ReleaseDC(nullptr, screen);
}

void Free(TBITMAP& bitmap) {
  if (bitmap.Bitmap == nullptr) {
    return;
  }
  // The DC goes first because GDI does not delete a bitmap that is still selected into one.
  DeleteDC(bitmap.DC);
  DeleteObject(bitmap.Bitmap);
  bitmap.Bitmap = nullptr;
  bitmap.DC = nullptr;
  bitmap.Bits = nullptr;
  bitmap.Width = 0;
  bitmap.Height = 0;
}

}  // namespace WINAPI::BITMAPS
