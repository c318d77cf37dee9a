// The rule every window of the program applies to WM_SIZING: the user cannot drag the frame
// smaller than a client area of minWidth x minHeight.
#pragma once

#include <winapi/forms.h>

#include <cstdint>
#include <string_view>

namespace app {

// Frame sizes are taken from the window as it is now; the proposed rectangle in LParam is
// changed in place, moving only the edges being dragged (WParam).
void KeepMinimumClientSize(WINAPI::FORMS::THANDLER_VALUES& values, std::int32_t minWidth,
                           std::int32_t minHeight);

// UTF-16 position of a byte position of a UTF-8 text: what an edit control counts in.
std::int32_t CharacterPosition(std::string_view utf8, std::int32_t bytePosition);

}  // namespace app
