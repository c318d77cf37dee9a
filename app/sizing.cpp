/*
 * Corrects the rectangle proposed during a frame drag: the frame's thickness is measured, the
 * client size inside the proposal is raised to the minimum, and the dragged edges are moved to
 * fit.
 */
#include <app/sizing.h>

#include <algorithm>

namespace app {

void KeepMinimumClientSize(WINAPI::FORMS::THANDLER_VALUES& values, std::int32_t minWidth,
                           std::int32_t minHeight) {
  RECT window{}, client{};
  GetWindowRect(values.Wnd, &window);
  GetClientRect(values.Wnd, &client);
  const LONG frameWidth = (window.right - window.left) - (client.right - client.left);
  const LONG frameHeight = (window.bottom - window.top) - (client.bottom - client.top);

  auto* proposed = reinterpret_cast<RECT*>(values.LParam);
  if (!proposed) return;
  // With a frame 16 wide and a minimum of 200, a proposal of 150 holds a client width of 134,
  // which becomes 200, so the window gets 216.
  const LONG width = std::max<LONG>((proposed->right - proposed->left) - frameWidth, minWidth);
  const LONG height = std::max<LONG>((proposed->bottom - proposed->top) - frameHeight, minHeight);

  // The edge opposite the dragged one stays fixed, so the window does not slide; a corner matches
  // in both switches.
  switch (values.WParam) {
    case WMSZ_LEFT: case WMSZ_TOPLEFT: case WMSZ_BOTTOMLEFT:
      proposed->left = proposed->right - (width + frameWidth);
      break;
    case WMSZ_RIGHT: case WMSZ_TOPRIGHT: case WMSZ_BOTTOMRIGHT:
      proposed->right = proposed->left + (width + frameWidth);
      break;
  }
  switch (values.WParam) {
    case WMSZ_TOP: case WMSZ_TOPLEFT: case WMSZ_TOPRIGHT:
      proposed->top = proposed->bottom - (height + frameHeight);
      break;
    case WMSZ_BOTTOM: case WMSZ_BOTTOMLEFT: case WMSZ_BOTTOMRIGHT:
      proposed->bottom = proposed->top + (height + frameHeight);
      break;
  }
}

}  // namespace app
