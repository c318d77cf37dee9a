// DIB sections: 32 bits per pixel, BI_RGB, bottom-up for a positive height and top-down for a
// negative one, pixels zeroed. The memory stays valid until DeleteObject.
#include <platform/gdi/objects.h>

#include <cstdint>
#include <cstdlib>

namespace PLATFORM::GDI {
namespace {

// The largest bitmap we make (256 MB of pixels); larger ones fail as an allocation failure
// would.
constexpr LONG LARGEST_SIDE = 32768;
constexpr std::int64_t LARGEST_AREA = std::int64_t(1) << 26;

bool Acceptable(const BITMAPINFOHEADER& header, UINT usage) {
  return header.biSize >= sizeof(BITMAPINFOHEADER) && header.biPlanes == 1 &&
         header.biBitCount == 32 && header.biCompression == BI_RGB &&
         usage == DIB_RGB_COLORS && header.biWidth > 0 && header.biWidth <= LARGEST_SIDE &&
         header.biHeight != 0 && std::labs(header.biHeight) <= LARGEST_SIDE &&
         std::int64_t(header.biWidth) * std::labs(header.biHeight) <= LARGEST_AREA;
}

}  // namespace
}  // namespace PLATFORM::GDI

using namespace PLATFORM;
using namespace PLATFORM::GDI;

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  if (bits) *bits = nullptr;
  if (!info || section || !Acceptable(info->bmiHeader, usage)) return nullptr;
  int width = info->bmiHeader.biWidth;
  int height = int(std::labs(info->bmiHeader.biHeight));
  bool bottomUp = info->bmiHeader.biHeight > 0;
  BITMAP_OBJECT bitmap;
  if (!bitmap.Memory.Allocate(std::size_t(width) * std::size_t(height))) return nullptr;
  std::uint32_t* memory = bitmap.Memory.Data();
  bitmap.Surface.Width = width;
  bitmap.Surface.Height = height;
  bitmap.Surface.Stride = bottomUp ? -width : width;
  bitmap.Surface.Pixels = bottomUp ? memory + std::size_t(height - 1) * width : memory;
  HBITMAP handle = ToHandle<HBITMAP>(Bitmaps().Add(std::move(bitmap)));
  if (handle && bits) *bits = memory;
  return handle;
}
