// What a window's style lets the user do with it, as X11 window managers read it: the Motif
// window manager hints (_MOTIF_WM_HINTS; many window managers honour only some of the bits,
// openbox keeps every title bar button whatever they say) and the window type.
#pragma once

#include <platform/win32.h>

namespace PLATFORM::SDL {

// The bits of the two fields of _MOTIF_WM_HINTS that this program sets.
namespace MOTIF {
inline constexpr unsigned long FUNCTION_RESIZE = 1ul << 1;
inline constexpr unsigned long FUNCTION_MOVE = 1ul << 2;
inline constexpr unsigned long FUNCTION_MINIMIZE = 1ul << 3;
inline constexpr unsigned long FUNCTION_MAXIMIZE = 1ul << 4;
inline constexpr unsigned long FUNCTION_CLOSE = 1ul << 5;
inline constexpr unsigned long DECORATION_BORDER = 1ul << 1;
inline constexpr unsigned long DECORATION_RESIZE = 1ul << 2;
inline constexpr unsigned long DECORATION_TITLE = 1ul << 3;
inline constexpr unsigned long DECORATION_MENU = 1ul << 4;
inline constexpr unsigned long DECORATION_MINIMIZE = 1ul << 5;
inline constexpr unsigned long DECORATION_MAXIMIZE = 1ul << 6;
}  // namespace MOTIF

struct FRAME_HINTS {
  unsigned long Functions = 0;
  unsigned long Decorations = 0;
  bool Dialog = false;  // _NET_WM_WINDOW_TYPE_DIALOG, else _NORMAL
  bool Resizable = false;
};

// As the system frames a top-level window: a sizing border (WS_THICKFRAME) resizes it, a
// caption moves it, and the system menu (WS_SYSMENU, in the caption) brings the close box and
// the minimise and maximise boxes the style asks for. An owned window that cannot be minimised,
// such as a message box, is a dialog.
FRAME_HINTS FrameHintsOf(DWORD style, DWORD exStyle, bool owned);

}  // namespace PLATFORM::SDL
