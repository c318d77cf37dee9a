// Object stores, stock objects, pens and brushes, DeleteObject, and the system colours. The
// stores live as long as the handle table, so a handle used during exit still finds its object.
#include <algorithm>
#include <platform/gdi/objects.h>
#include <platform/never_destroyed.h>

#include <array>

namespace PLATFORM::GDI {
namespace {

constexpr int STOCK_COUNT = DEFAULT_GUI_FONT + 1;
constexpr int SYS_COLOR_COUNT = 31;

// The Windows 10 defaults of the classic system colours, as RGB (0xRRGGBB). Buttons use the
// modern light face 0xF0F0F0 rather than the classic 0xC0C0C0 grey.
constexpr std::array<std::uint32_t, SYS_COLOR_COUNT> SYS_COLORS = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

COLORREF SysColor(int index) { return ToColorRef(SYS_COLORS[std::size_t(index)]); }

struct STOCK_OBJECTS {
  std::array<HGDIOBJ, STOCK_COUNT> Objects{};
  std::array<HBRUSH, SYS_COLOR_COUNT> SysBrushes{};
  HBITMAP Bitmap = nullptr;

  STOCK_OBJECTS() {
    auto brush = [](COLORREF colour, bool hollow = false) {
      return ToHandle<HGDIOBJ>(Brushes().Add({hollow, colour}, true));
    };
    auto pen = [](int style, COLORREF colour) {
      return ToHandle<HGDIOBJ>(Pens().Add({style, colour}, true));
    };
    auto font = [](int height, int weight) {
      return ToHandle<HGDIOBJ>(Fonts().Add({{u"DejaVu Sans", height, 0, weight}, nullptr}, true));
    };
    Objects[WHITE_BRUSH] = brush(RGB(255, 255, 255));
    Objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
    Objects[GRAY_BRUSH] = brush(RGB(128, 128, 128));
    Objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
    Objects[BLACK_BRUSH] = brush(RGB(0, 0, 0));
    Objects[NULL_BRUSH] = brush(0, true);
    Objects[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
    Objects[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
    Objects[NULL_PEN] = pen(PS_NULL, 0);
    Objects[SYSTEM_FONT] = font(16, FW_BOLD);
    Objects[DEFAULT_GUI_FONT] = font(-11, FW_NORMAL);
    BITMAP_OBJECT bitmap;
    bitmap.Memory.Allocate(1);
    bitmap.Surface = {bitmap.Memory.Data(), 1, 1, 1};
    Bitmap = ToHandle<HBITMAP>(Bitmaps().Add(std::move(bitmap), true));
  }
};

STOCK_OBJECTS& Stock() {
  static NEVER_DESTROYED<STOCK_OBJECTS> stock;
  return *stock;
}

}  // namespace

OBJECT_STORE<PEN_OBJECT>& Pens() {
  static NEVER_DESTROYED<OBJECT_STORE<PEN_OBJECT>> store(HANDLE_KIND::PEN);
  return *store;
}

OBJECT_STORE<BRUSH_OBJECT>& Brushes() {
  static NEVER_DESTROYED<OBJECT_STORE<BRUSH_OBJECT>> store(HANDLE_KIND::BRUSH);
  return *store;
}

OBJECT_STORE<BITMAP_OBJECT>& Bitmaps() {
  static NEVER_DESTROYED<OBJECT_STORE<BITMAP_OBJECT>> store(HANDLE_KIND::BITMAP);
  return *store;
}

OBJECT_STORE<FONT_OBJECT>& Fonts() {
  static NEVER_DESTROYED<OBJECT_STORE<FONT_OBJECT>> store(HANDLE_KIND::FONT);
  return *store;
}

HBITMAP DefaultBitmap() { return Stock().Bitmap; }

FONT_INSTANCE* FontOf(FONT_OBJECT& font) {
  if (!font.Instance) font.Instance = OpenFont(font.Request);
  return font.Instance;
}

bool BrushOf(HBRUSH brush, BRUSH_OBJECT& value) {
  auto number = reinterpret_cast<std::uintptr_t>(brush);
  if (number >= 1 && number <= SYS_COLOR_COUNT) {
    value = {false, SysColor(int(number - 1))};
    return true;
  }
  const BRUSH_OBJECT* found = Brushes().Find(brush);
  if (found) value = *found;
  return found != nullptr;
}

}  // namespace PLATFORM::GDI

using namespace PLATFORM;
using namespace PLATFORM::GDI;

HGDIOBJ GetStockObject(int which) {
  if (which < 0 || which >= STOCK_COUNT) return nullptr;
  return Stock().Objects[std::size_t(which)];
}

// Every pen is drawn 1 pixel wide, whatever width is asked for.
// As CreatePen states, a width of 0 is one pixel, and a pen wider than one pixel can only be
// solid (or null): a dashed or dotted one draws solid.
HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) return nullptr;
  width = std::max(width, 1);
  if (width > 1 && style != PS_NULL) style = PS_SOLID;
  return ToHandle<HPEN>(Pens().Add({style, colour & 0xFFFFFF, width}));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  return ToHandle<HBRUSH>(Brushes().Add({false, colour & 0xFFFFFF}));
}

// Stock objects are never deleted (the call succeeds and does nothing); a bitmap selected into
// a DC is not deleted and the call fails, as on Windows.
BOOL DeleteObject(HGDIOBJ object) {
  switch (KindOfHandle(reinterpret_cast<std::uintptr_t>(object))) {
    case HANDLE_KIND::PEN:
      return Pens().IsStock(object) || Pens().Remove(object);
    case HANDLE_KIND::BRUSH:
      return Brushes().IsStock(object) || Brushes().Remove(object);
    case HANDLE_KIND::FONT:
      return Fonts().IsStock(object) || Fonts().Remove(object);
    case HANDLE_KIND::BITMAP: {
      if (Bitmaps().IsStock(object)) return TRUE;
      const BITMAP_OBJECT* bitmap = Bitmaps().Find(object);
      return bitmap && !bitmap->SelectedInto && Bitmaps().Remove(object);
    }
    default:
      return FALSE;
  }
}

DWORD GetSysColor(int index) {
  if (index < 0 || index >= SYS_COLOR_COUNT) return 0;
  return SysColor(index);
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= SYS_COLOR_COUNT) return nullptr;
  HBRUSH& brush = Stock().SysBrushes[std::size_t(index)];
  if (!brush) brush = ToHandle<HBRUSH>(Brushes().Add({false, SysColor(index)}, true));
  return brush;
}
