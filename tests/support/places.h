// Where a window stands in its parent's client area, as layout tests check it.
#pragma once

#include <platform/win32.h>

namespace TEST_SUPPORT {

inline RECT PlaceInParent(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  POINT corner{rect.left, rect.top};
  ScreenToClient(GetParent(control), &corner);
  return {corner.x, corner.y, corner.x + rect.right - rect.left,
          corner.y + rect.bottom - rect.top};
}

}  // namespace TEST_SUPPORT
