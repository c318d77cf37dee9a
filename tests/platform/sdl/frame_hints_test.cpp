// What a top-level window's style tells an X11 window manager.
#include <platform/sdl/frame_hints.h>

#include <gtest/gtest.h>

namespace {

using namespace PLATFORM::SDL;
using namespace PLATFORM::SDL::MOTIF;

// Each row gives a window style and whether the window has an owner, and the exact function and
// decoration bits expected from FrameHintsOf; equality also catches bits that should not be there.
TEST(FrameHints, FollowTheStyleAsTheSystemFramesWindows) {
  constexpr unsigned long ALL_FUNCTIONS =
      FUNCTION_RESIZE | FUNCTION_MOVE | FUNCTION_MINIMIZE | FUNCTION_MAXIMIZE | FUNCTION_CLOSE;
  constexpr unsigned long ALL_DECORATIONS = DECORATION_BORDER | DECORATION_RESIZE |
                                            DECORATION_TITLE | DECORATION_MENU |
                                            DECORATION_MINIMIZE | DECORATION_MAXIMIZE;
  struct CASE {
    const char* What;
    DWORD Style, ExStyle;
    bool Owned;
    unsigned long Functions, Decorations;
    bool Dialog, Resizable;
  };
  // WS_OVERLAPPEDWINDOW already holds the caption, system menu, sizing border and both boxes,
  // hence all bits. An owner alone makes no dialog, as the second row shows, while an owned popup
  // without a sizing border is one. Resizable goes with WS_THICKFRAME throughout.
  const CASE cases[] = {
      {"an ordinary window", WS_OVERLAPPEDWINDOW, 0, false, ALL_FUNCTIONS, ALL_DECORATIONS, false,
       true},
      {"an owned ordinary window", WS_OVERLAPPEDWINDOW, 0, true, ALL_FUNCTIONS, ALL_DECORATIONS,
       false, true},
      {"a message box", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, true,
       FUNCTION_MOVE | FUNCTION_CLOSE, DECORATION_BORDER | DECORATION_TITLE | DECORATION_MENU,
       true, false},
      // The boxes belong to the system menu: without it there are none, not even a close box.
      {"a caption without the system menu",
       WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, false,
       FUNCTION_RESIZE | FUNCTION_MOVE,
       DECORATION_BORDER | DECORATION_RESIZE | DECORATION_TITLE, false, true},
      {"a bare popup", WS_POPUP, 0, true, 0, 0, true, false},
      {"a sizing border alone", WS_POPUP | WS_THICKFRAME, 0, false, FUNCTION_RESIZE,
       DECORATION_BORDER | DECORATION_RESIZE, false, true},
  };
  for (const CASE& c : cases) {
    FRAME_HINTS hints = FrameHintsOf(c.Style, c.ExStyle, c.Owned);
    // `What` names the failing row, since the bit masks alone would not tell which style was
    // meant.
    EXPECT_EQ(hints.Functions, c.Functions) << c.What;
    EXPECT_EQ(hints.Decorations, c.Decorations) << c.What;
    EXPECT_EQ(hints.Dialog, c.Dialog) << c.What;
    EXPECT_EQ(hints.Resizable, c.Resizable) << c.What;
  }
}

}  // namespace
