#include <app/sizing.h>

#include <algorithm>
#include <string_view>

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
  const LONG width = std::max<LONG>((proposed->right - proposed->left) - frameWidth, minWidth);
  const LONG height = std::max<LONG>((proposed->bottom - proposed->top) - frameHeight, minHeight);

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

std::int32_t CharacterPosition(std::string_view utf8, std::int32_t bytePosition) {
  const auto end = std::min<std::size_t>(std::size_t(std::max(bytePosition, 0)), utf8.size());
  if (end == 0) return 0;
  // Counted by the same conversion that hands the text to the edit control.
  return MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(end), nullptr, 0);
}

}  // namespace app
