// The headless display: a fixed virtual desktop for unit and scenario tests. Deterministic and
// single-threaded.
//
// Injected input (mouse, keys, text, frame drags, the close box, desktop focus changes) is
// queued in the driver and handed to the window manager one event at a time, whenever the
// program next takes messages (PeekMessageA or GetMessageA), as a real desktop would while a
// fast user works. Nothing here calls a window procedure directly.
//
// A scenario is a list of steps. A step runs when GetMessageA has nothing to return and would
// block; when no step is left the driver calls PostQuitMessage(0) instead, so every message loop
// ends. RanOutOfSteps() tells whether that happened.
//
//   HEADLESS::Install();
//   ... create and show the windows ...
//   HEADLESS::AddStep([&] { HEADLESS::TypeText("sin(x)"); HEADLESS::PressKey(VK_RETURN); });
//   HEADLESS::AddStep([&] { EXPECT_EQ(HEADLESS::Capture(form).At(10, 10), RGB(255, 255, 255)); });
//   MessageLoop();
#pragma once

#include <platform/driver.h>
#include <platform/input.h>
#include <platform/win32.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HEADLESS {

constexpr SIZE SCREEN_SIZE{1920, 1080};
// Frame of every top-level window around its client area (caption included in the top).
constexpr RECT FRAME_INSETS{8, 31, 8, 8};

struct OPTIONS {
  // Without window pixels top-level windows get no surface: drawing into a window DC does
  // nothing, nothing is presented and Capture cannot be used. Everything else (messages,
  // geometry, focus, memory DCs and DIB sections, message boxes) works as with them. For
  // programs that only read bitmaps of their own, such as vendrix-render.
  bool WindowPixels = true;
};

// Installs the headless driver (again if it is already installed) and starts from a clean
// desktop: every window destroyed, the message queue, quit flag, timers, key, mouse, focus and
// capture state, steps, message boxes, beeps, clipboard and PRIMARY selection cleared. Window
// classes stay registered. Call it at the start of every test.
void Install(const OPTIONS& options = {});

// ---- Steps

void AddStep(std::function<void()> step);
bool RanOutOfSteps();
// Whether injected events wait to be handed to the window manager. A look for messages hands
// over one, which may make none: a loop of its own that is to see all the input looks again
// while this holds.
bool InputPending();
// Hands every injected event to the window manager and dispatches every queued message
// (TranslateMessage, DispatchMessageA; no accelerators) until nothing is left; WM_QUIT is kept
// for the program's loop. Returns the number of messages dispatched. For tests without a loop.
int PumpMessages();

// ---- Mouse (the cursor goes to the native window under it, or to the one holding capture)

using PLATFORM::INPUT::MOUSE_BUTTON;

void MoveMouse(int screenX, int screenY);
// The same, at a point given in the client coordinates of `window` (any window, as it is placed
// when this is called).
void MoveMouse(HWND window, int clientX, int clientY);
void PressButton(MOUSE_BUTTON button = MOUSE_BUTTON::LEFT);
void ReleaseButton(MOUSE_BUTTON button = MOUSE_BUTTON::LEFT);
// Move, press and release.
void Click(HWND window, int clientX, int clientY, MOUSE_BUTTON button = MOUSE_BUTTON::LEFT);
// Move to `from`, press, move to `to` in `steps` equal moves, release.
void Drag(HWND window, POINT from, POINT to, MOUSE_BUTTON button = MOUSE_BUTTON::LEFT,
          int steps = 4);
// Wheel notches at the cursor (WHEEL_DELTA each), positive away from the user.
void Wheel(int notches);
// Horizontal wheel notches at the cursor, positive to the right.
void HorizontalWheel(int notches);

// ---- Keyboard

enum MODIFIER : unsigned { NONE = 0, SHIFT = 1, CONTROL = 2, ALT = 4 };

void KeyDown(UINT virtualKey);
void KeyUp(UINT virtualKey);
// Modifiers down, the key down, the text the desktop makes for it, the key up, modifiers up.
// Text comes for letters, digits and the space unless Control is held (Alt+E gives "e" as the
// desktop does; the window manager drops it when an accelerator took the key).
void PressKey(UINT virtualKey, unsigned modifiers = NONE);
// Types UTF-8 text: letters, digits and the space as key presses with their text (capitals with
// Shift), "\n" as Enter, "\t" as Tab, "\b" as Backspace, everything else as text alone.
void TypeText(std::string_view utf8);

// ---- The frame

// The user drags `edge` (WMSZ_*) of a top-level window's frame to the proposed window rectangle
// (screen coordinates, frame included): WM_SIZING, then the window takes the rectangle the
// handler left (WM_MOVE, WM_SIZE).
void ResizeWindow(HWND topLevel, WPARAM edge, RECT proposedWindowRect);
void PressCloseBox(HWND topLevel);
// The user clicks another native window's frame: the desktop moves its focus there.
void FocusNative(HWND topLevel);

// ---- What the desktop shows

struct IMAGE {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;  // 0x00RRGGBB, top-down rows
  COLORREF At(int x, int y) const;     // CLR_INVALID outside
};
// The client area of `window` as its top-level window's surface holds it now (what the window
// has painted, presented or not). Empty for a stale handle or a hidden top-level window.
// Throws std::logic_error on a display installed without window pixels, where there is no
// picture to take (an empty one would pass for a hidden window's).
IMAGE Capture(HWND window);

struct NATIVE_STATE {
  HWND Window = nullptr;
  std::string Title;  // UTF-8
  RECT Client{};      // screen coordinates
  SIZE MinimumSize{};
  HWND Owner = nullptr;  // the window whose native window this one's belongs to
  bool Visible = false;
  bool Enabled = true;
  bool HasIcon = false;
  bool Captured = false;
  bool Popup = false;     // a popup (a menu): no frame, no focus, above Owner
  int Presents = 0;   // Present calls so far
  RECT LastDirty{};   // the dirty rectangle of the last Present
};
// The native window of a top-level window, nullptr when it has none.
const NATIVE_STATE* Native(HWND topLevel);
// The top-level window whose native window has the desktop focus, or nullptr.
HWND FocusedNative();
// The topmost visible popup (a menu being tracked), or nullptr.
HWND OpenPopup();

struct MESSAGE_BOX {
  HWND Box = nullptr;
  HWND Owner = nullptr;
  std::string Text;     // UTF-8
  std::string Caption;  // UTF-8
  bool Open = true;
};
// Every message box shown since Install, in order.
const std::vector<MESSAGE_BOX>& MessageBoxes();

int Beeps();
// The pointer's shape as last set: a system cursor's number (IDC_ARROW, ...), 0 when hidden or
// never set.
UINT_PTR ShownCursor();
// The clipboard's text as the desktop holds it (UTF-8); setting it, as another program would,
// replaces the clipboard's data.
void SetClipboard(const std::string& utf8);
std::string Clipboard();
// The clipboard's data of a desktop type (image/png, ...) while it holds data in place of text,
// and the types it holds in their order.
std::optional<std::string> ClipboardItem(const std::string& type);
std::vector<std::string> ClipboardTypes();
// A desktop whose clipboard takes text only: data set there is dropped, the text kept.
void RefuseClipboardData(bool refuse);
// The PRIMARY selection as the desktop holds it (UTF-8).
void SetPrimarySelection(const std::string& utf8);
std::string PrimarySelection();

}  // namespace HEADLESS
