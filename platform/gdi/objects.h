// The GDI objects behind pen, brush, bitmap and font handles, and the stores that own them.
// Pens, brushes and fonts never change after creation, so a DC keeps a copy of the one it has
// selected and deleting the handle leaves the DC drawing as before. A bitmap is shared: it
// stays alive while a DC has it selected (DeleteObject fails then, as on Windows).
#pragma once

#include <platform/gdi/fonts.h>
#include <platform/gdi/surface.h>
#include <platform/handles.h>
#include <platform/win32.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

namespace PLATFORM::GDI {

struct PEN_OBJECT {
  int Style = PS_SOLID;  // PS_SOLID, PS_DASH, PS_DOT or PS_NULL
  COLORREF Colour = 0;
  int Width = 1;  // pixels; a pen wider than one is solid
};

struct BRUSH_OBJECT {
  bool Hollow = false;
  COLORREF Colour = 0;
};

struct BITMAP_OBJECT {
  PIXEL_MEMORY Memory;
  PIXEL_SURFACE Surface;
  HDC SelectedInto = nullptr;  // stock bitmaps are never marked
};

struct FONT_OBJECT {
  FONT_REQUEST Request;
  FONT_INSTANCE* Instance = nullptr;  // resolved on first use
};

// The font of a font object, opened on first use; nullptr when no face can be found.
FONT_INSTANCE* FontOf(FONT_OBJECT& font);

// Owns the objects of one kind; each lives in the handle table under its handle number.
template <typename OBJECT>
class OBJECT_STORE {
 public:
  explicit OBJECT_STORE(HANDLE_KIND kind) : Kind(kind) {}

  // Returns the new handle, 0 when the handle table is full.
  std::uint32_t Add(OBJECT object, bool stock = false) {
    auto entry = std::make_unique<ENTRY>(ENTRY{std::move(object), stock});
    std::uint32_t handle = AllocateHandle(Kind, entry.get());
    if (handle != 0) Entries.emplace(handle, std::move(entry));
    return handle;
  }

  // nullptr for a stale, foreign or null handle.
  OBJECT* Find(const void* handle) const {
    ENTRY* entry = Entry(handle);
    return entry ? &entry->Value : nullptr;
  }

  bool IsStock(const void* handle) const {
    ENTRY* entry = Entry(handle);
    return entry && entry->Stock;
  }

  bool Remove(const void* handle) {
    auto number = reinterpret_cast<std::uintptr_t>(handle);
    if (!Entry(handle) || !ReleaseHandle(number)) return false;
    Entries.erase(static_cast<std::uint32_t>(number));
    return true;
  }

 private:
  struct ENTRY {
    OBJECT Value;
    bool Stock;
  };

  ENTRY* Entry(const void* handle) const {
    return static_cast<ENTRY*>(LookupHandle(reinterpret_cast<std::uintptr_t>(handle), Kind));
  }

  HANDLE_KIND Kind;
  std::unordered_map<std::uint32_t, std::unique_ptr<ENTRY>> Entries;
};

OBJECT_STORE<PEN_OBJECT>& Pens();
OBJECT_STORE<BRUSH_OBJECT>& Brushes();
OBJECT_STORE<BITMAP_OBJECT>& Bitmaps();
OBJECT_STORE<FONT_OBJECT>& Fonts();

// The 1 x 1 bitmap every new memory DC starts with.
HBITMAP DefaultBitmap();

// The brush FillRect and FrameRect take: a brush handle or a system colour index + 1.
bool BrushOf(HBRUSH brush, BRUSH_OBJECT& value);

}  // namespace PLATFORM::GDI
