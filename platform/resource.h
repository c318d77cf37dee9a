// A program's resources: what the resource script is to a Windows program. A resource is an
// object defined at namespace scope in a source file of the program's own executable (so the
// linker always keeps it); the program finds it through the usual calls, as
// LoadIconA(GetModuleHandleA(nullptr), "MAINICON") finds an icon.
#pragma once

#include <cstdint>
#include <vector>

namespace PLATFORM {

struct ICON_IMAGE {
  const std::uint32_t* Pixels = nullptr;  // 0xAARRGGBB (or 0x00RRGGBB), top-down rows
  int Width = 0;
  int Height = 0;
};

using ICON_SOURCE = ICON_IMAGE (*)();
// The icon drawn at `size` x `size` pixels (0xAARRGGBB, top-down rows), for desktops that show
// it at several sizes.
using ICON_DRAWING = std::vector<std::uint32_t> (*)(int size);

// An icon resource. `image` is called when the icon is first loaded, so it may draw the
// pixels then; the pixels it returns must stay valid until that call has returned (the icon
// keeps a copy). `drawing`, when given, draws the same icon at other sizes, as a Windows icon
// resource holds several. `name` must live as long as the program, as a string literal does.
class ICON_RESOURCE {
 public:
  ICON_RESOURCE(const char* name, ICON_SOURCE image, ICON_DRAWING drawing = nullptr);
  ICON_RESOURCE(const ICON_RESOURCE&) = delete;
  ICON_RESOURCE& operator=(const ICON_RESOURCE&) = delete;
};

}  // namespace PLATFORM
