// What a display driver tells the window manager. Positions are client coordinates of the
// top-level window the event happened in. The window manager turns these into queued messages
// routed as Windows does: mouse to the capture window or the deepest enabled visible window
// under the cursor, keys and text to the focus window.
#pragma once

#include <platform/win32.h>

#include <string>

namespace PLATFORM::INPUT {

enum class MOUSE_BUTTON { LEFT, RIGHT, MIDDLE };

void MouseMove(HWND topLevel, int x, int y);
void MouseButton(HWND topLevel, MOUSE_BUTTON button, bool down, int x, int y);
// delta in WHEEL_DELTA units as Windows counts them (120 per notch, positive away from the user).
void MouseWheel(HWND topLevel, int delta, int x, int y);
// The horizontal wheel (a tilt, a sideways swipe): the same units, positive to the right.
void MouseHorizontalWheel(HWND topLevel, int delta, int x, int y);

// A key went down or up. Modifier keys are keys too (VK_SHIFT, VK_CONTROL, VK_MENU); the window
// manager keeps their state for GetKeyState and sends WM_SYSKEYDOWN while Alt is held.
void Key(UINT virtualKey, bool down);

// Text the desktop produced for the last key (or an input method): queued as WM_CHAR, one per
// UTF-16 unit, unless that key was taken by an accelerator. TranslateMessage itself makes
// WM_CHAR only for Enter, Backspace, Tab, Escape and Ctrl+letter, so printable characters arrive
// exactly once, through here.
void Text(const std::u16string& text);

// The user drags the frame: sends WM_SIZING with the proposed window rectangle (screen
// coordinates, frame included) and returns the rectangle as the handler left it.
RECT Sizing(HWND topLevel, WPARAM edge, RECT proposedWindowRect);
// The native window now has this client rectangle (screen coordinates): the window manager
// moves the window, which sends WM_MOVE and WM_SIZE as needed.
void Moved(HWND topLevel, RECT client);
void Close(HWND topLevel);  // the close box: WM_CLOSE
void Focus(HWND topLevel, bool gained);  // native activation: WM_ACTIVATE and the focus
void Exposed(HWND topLevel);  // the desktop lost the picture: present everything again

}  // namespace PLATFORM::INPUT
