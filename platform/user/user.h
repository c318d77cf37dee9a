// The window manager's own interface for the layers above it (the controls, the display
// drivers, the headless test display). Programs use win32.h only.
//
// Geometry a control may rely on:
// - A top-level window's frame is Driver().FrameInsets() around its client area; the desktop
//   draws it, the window manager never paints it.
// - A child window has a non-client border of NonClientBorder(style, exStyle) pixels on every
//   side: 2 with WS_EX_CLIENTEDGE, else 1 with WS_BORDER, else 0. The control paints it itself
//   through GetWindowDC. Mouse messages over the border go to the control with client
//   coordinates just outside its client area (negative or beyond the client size).
// - Scroll bars (WS_HSCROLL, WS_VSCROLL) are not non-client: a control that has them draws and
//   handles them inside its client area, GetSystemMetrics(SM_CXVSCROLL) wide and
//   GetSystemMetrics(SM_CYHSCROLL) high.
#pragma once

#include <platform/win32.h>

#include <string>
#include <string_view>

namespace PLATFORM {

namespace GDI {
struct PIXEL_SURFACE;
}

namespace USER {

int NonClientBorder(DWORD style, DWORD exStyle);

// The pixel surface of a top-level window (client-sized), nullptr for a stale handle or a
// child window. Valid until the window is resized, shown or destroyed. Without pixels (null,
// 0 x 0) while the window is hidden after a resize or before it was first shown, and always
// on a display that shows no window pixels.
const GDI::PIXEL_SURFACE* SurfaceOf(HWND topLevel);

// Destroys every window and clears the queue, the quit flag, timers, key, mouse, focus and
// capture state. Window classes stay registered. For the test display.
void ResetWindowManager();

// The desktop clipboard's text, through the display driver.
void SetClipboardText(std::u16string_view text);
std::u16string ClipboardText();
// The desktop's PRIMARY selection (the text the user selected last), through the display driver.
void SetPrimarySelectionText(std::u16string_view text);
std::u16string PrimarySelectionText();

// A message box (an ordinary top-level window) tells the display driver that it opened, and the
// watch that it opened and closed.
void MessageBoxOpened(HWND box, HWND owner, std::u16string_view text, std::u16string_view caption);
void MessageBoxClosed(HWND box);

// What the test display records of every message box: its texts, and whether it is still open.
// No desktop needs this, so it is no part of the driver table. Null functions: not watched.
struct MESSAGE_BOX_WATCH {
  void (*Opened)(HWND box, HWND owner, std::u16string_view text,
                 std::u16string_view caption) = nullptr;
  void (*Closed)(HWND box) = nullptr;
};
void WatchMessageBoxes(const MESSAGE_BOX_WATCH& watch);

}  // namespace USER
}  // namespace PLATFORM
