// The resources of the program's one module, as the window manager finds them.
#pragma once

#include <platform/resource.h>

#include <string_view>

namespace PLATFORM::KERNEL {

// What makes the image of the icon resource `name` (the name compared exactly), nullptr when
// the program has none of that name. The window manager's LoadIconA asks.
using PLATFORM::ICON_SOURCE;
ICON_SOURCE FindIconResource(std::string_view name);
// Its drawing at other sizes, nullptr when it has none.
using PLATFORM::ICON_DRAWING;
ICON_DRAWING FindIconDrawing(std::string_view name);

}  // namespace PLATFORM::KERNEL
