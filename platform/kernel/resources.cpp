/*
 * Keeps a list of named icons: constructing an ICON_RESOURCE appends an entry, and the two finders
 * scan it in insertion order.
 */
#include <platform/kernel/resources.h>
#include <platform/never_destroyed.h>

#include <vector>

namespace PLATFORM {
namespace {

struct ICON_ENTRY {
  const char* Name;
  ICON_SOURCE Image;
  ICON_DRAWING Drawing;
};

// Filled while the program's static objects are constructed, read afterwards.
std::vector<ICON_ENTRY>& Icons() {
  // Built on first use, so an ICON_RESOURCE in another source file can register whatever the order
  // of static construction.
  static NEVER_DESTROYED<std::vector<ICON_ENTRY>> icons;
  return *icons;
}

}  // namespace

ICON_RESOURCE::ICON_RESOURCE(const char* name, ICON_SOURCE image, ICON_DRAWING drawing) {
  Icons().push_back({name, image, drawing});
}

namespace KERNEL {

ICON_SOURCE FindIconResource(std::string_view name) {
  for (const ICON_ENTRY& entry : Icons()) {
    // An entry without an image is passed over, so a later one of that name can answer.
    if (entry.Name && entry.Image && name == entry.Name) return entry.Image;
  }
  return nullptr;
}

ICON_DRAWING FindIconDrawing(std::string_view name) {
  for (const ICON_ENTRY& entry : Icons()) {
    if (entry.Name && name == entry.Name) return entry.Drawing;
  }
  return nullptr;
}

}  // namespace KERNEL
}  // namespace PLATFORM
