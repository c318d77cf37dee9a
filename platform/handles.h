// The one handle table of the platform layer: windows, device contexts, bitmaps, pens, brushes,
// fonts, accelerator tables, icons, cursors, menus and global memory blocks. A handle's number is
// (generation << 20) | slot, never 0, and fits in 32 bits; a slot is reused only with a new
// generation, so a stale handle never finds the object that took its place.
#pragma once

#include <cstdint>

namespace PLATFORM {

enum class HANDLE_KIND : std::uint8_t {
  FREE,
  WINDOW,
  DC,
  BITMAP,
  PEN,
  BRUSH,
  FONT,
  ACCEL,
  ICON,
  CURSOR,
  MENU,
  MEMORY,
};

// Registers an object and returns its handle number (0 when the table is full).
std::uint32_t AllocateHandle(HANDLE_KIND kind, void* object);

// The object behind a handle of the given kind, or nullptr for a stale, foreign or null one.
void* LookupHandle(std::uintptr_t handle, HANDLE_KIND kind);

// The kind of a live handle, FREE for anything else.
HANDLE_KIND KindOfHandle(std::uintptr_t handle);

// Forgets a handle; later lookups of it fail. Returns false when it was not live.
bool ReleaseHandle(std::uintptr_t handle);

template <typename HANDLE_TYPE>
HANDLE_TYPE ToHandle(std::uint32_t number) {
  return reinterpret_cast<HANDLE_TYPE>(static_cast<std::uintptr_t>(number));
}

template <typename OBJECT, typename HANDLE_TYPE>
OBJECT* Lookup(HANDLE_TYPE handle, HANDLE_KIND kind) {
  return static_cast<OBJECT*>(LookupHandle(reinterpret_cast<std::uintptr_t>(handle), kind));
}

}  // namespace PLATFORM
