// The rule every window of the program applies to WM_SIZING: the user cannot drag the frame
// smaller than a client area of minWidth x minHeight.
#pragma once

#include <winapi/forms.h>

#include <cstdint>

namespace app {

// Frame sizes are taken from the window as it is now; the proposed rectangle in LParam is
// changed in place, moving only the edges being dragged (WParam).
void KeepMinimumClientSize(WINAPI::FORMS::THANDLER_VALUES& values, std::int32_t minWidth,
                           std::int32_t minHeight);

}  // namespace app
