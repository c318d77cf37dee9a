/*
 * Builds the hints from the style bits alone, starting from none and only adding, so the caller
 * applies them to the window.
 */
#include <platform/sdl/frame_hints.h>

namespace PLATFORM::SDL {

FRAME_HINTS FrameHintsOf(DWORD style, DWORD exStyle, bool owned) {
  using namespace MOTIF;
  FRAME_HINTS hints;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together; a nonzero test would take a bare border for
  // a title bar.
  const bool caption = (style & WS_CAPTION) == WS_CAPTION;
  const bool menu = caption && (style & WS_SYSMENU);
  if ((style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) || (exStyle & WS_EX_DLGMODALFRAME)) {
    hints.Decorations |= DECORATION_BORDER;
  }
  if (style & WS_THICKFRAME) {
    hints.Resizable = true;
    hints.Functions |= FUNCTION_RESIZE;
    hints.Decorations |= DECORATION_RESIZE;
  }
  if (caption) {
    hints.Functions |= FUNCTION_MOVE;
    hints.Decorations |= DECORATION_TITLE;
  }
  if (menu) {
    hints.Functions |= FUNCTION_CLOSE;
    hints.Decorations |= DECORATION_MENU;
    if (style & WS_MINIMIZEBOX) {
      hints.Functions |= FUNCTION_MINIMIZE;
      hints.Decorations |= DECORATION_MINIMIZE;
    }
    if (style & WS_MAXIMIZEBOX) {
      hints.Functions |= FUNCTION_MAXIMIZE;
      hints.Decorations |= DECORATION_MAXIMIZE;
    }
  }
  // WS_MINIMIZEBOX without a caption and system menu granted no minimise function above, so such
  // an owned window is still a dialog.
  hints.Dialog = owned && !(menu && (style & WS_MINIMIZEBOX));
  return hints;
}

}  // namespace PLATFORM::SDL
