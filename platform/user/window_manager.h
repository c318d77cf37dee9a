// The window manager's state and the operations its files share. Internal to platform/user: the
// build lets no other folder include it, so the state is written by this module alone.
//
// Rule of the house: a WINDOW pointer is never kept across a call of a window procedure, since
// the procedure may destroy the window; code looks the handle up again afterwards.
#pragma once

#include <platform/driver.h>
#include <platform/gdi/surface.h>
#include <platform/handles.h>
#include <platform/rect.h>
#include <platform/resource.h>
#include <platform/user/user.h>
#include <platform/win32.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace PLATFORM::USER {

struct WINDOW_CLASS {
  std::u16string Name;
  UINT Style = 0;
  WNDPROC Proc = nullptr;
  HICON Icon = nullptr;
  HCURSOR Cursor = nullptr;
  HBRUSH Background = nullptr;
};

// What only a top-level window has: its pixels and its native window.
struct TOP_LEVEL {
  GDI::PIXEL_MEMORY Pixels;
  GDI::PIXEL_SURFACE Surface;
  NATIVE_WINDOW Native = nullptr;
};

struct WINDOW {
  HWND Handle = nullptr;
  const WINDOW_CLASS* Class = nullptr;
  WNDPROC Proc = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  HWND Parent = nullptr;  // child windows only
  HWND Owner = nullptr;   // top-level windows created with a parent
  std::vector<HWND> Children;  // creation order; the last one is on top
  RECT Rect{};  // window rectangle: parent client coordinates, screen for top-level windows
  std::u16string Text;
  LONG_PTR UserData = 0;
  int Id = 0;
  bool Destroying = false;
  bool SizeOnFirstShow = false;
  // Update region as one bounding rectangle in client coordinates.
  bool HasUpdate = false;
  bool EraseUpdate = false;
  bool Validated = false;  // set by BeginPaint and ValidateRect while a WM_PAINT is dispatched
  RECT Update{};
  std::unique_ptr<TOP_LEVEL> Top;
};

// Input from the desktop is routed when it is taken from the queue, not when it arrives, as
// Windows does: a key typed right after a click goes to the window the click focused, even when
// both arrived together while a long computation was not taking messages.
enum class ROUTE : std::uint8_t {
  AS_ADDRESSED,        // Message.hwnd as it stands
  TO_FOCUS,            // keys and characters: the focus window when taken
  NATIVE_FOCUS_GAINED, // the desktop focused Message.hwnd's native window (nothing dispatched)
  NATIVE_FOCUS_LOST,   // and took the focus away from it
  CLICK_ACTIVATION,    // a press that activates Message.hwnd and goes to no window of it
};

struct QUEUED_MESSAGE {
  MSG Message{};
  std::uint32_t KeySerial = 0;  // the key press a key or character message belongs to
  bool FromText = false;        // a character that came through INPUT::Text
  ROUTE Route = ROUTE::AS_ADDRESSED;
  HWND Activates = nullptr;     // a press that activates this top-level window when taken
};

struct TIMER {
  HWND Window = nullptr;
  UINT_PTR Id = 0;
  UINT Interval = 0;
  DWORD Due = 0;
};

struct ICON {
  std::string Name;
  std::vector<std::uint32_t> Pixels;
  int Width = 0;
  int Height = 0;
  ICON_DRAWING Drawing = nullptr;  // the same icon at other sizes, when the resource has it
  // Its drawings at the sizes desktops show, made for the first window that shows it.
  std::vector<std::vector<std::uint32_t>> Drawn;
  HICON Handle = nullptr;
};

struct CURSOR {
  UINT_PTR Id = 0;
  HCURSOR Handle = nullptr;
};

struct ACCEL_TABLE {
  std::vector<ACCEL> Entries;
};

struct MENU_ITEM {
  UINT Flags = 0;  // MF_GRAYED, MF_DISABLED, MF_SEPARATOR
  UINT_PTR Id = 0;
  std::u16string Text;  // "&" marks the mnemonic
};

struct MENU {
  std::vector<MENU_ITEM> Items;
};

// A DC that draws into a window, from GetDC, GetWindowDC or BeginPaint until ReleaseDC.
struct WINDOW_DC {
  HDC Dc = nullptr;
  HWND Window = nullptr;
  bool Whole = false;     // GetWindowDC: the non-client border included
  bool Paint = false;     // BeginPaint: clipped to the update rectangle
  RECT PaintRect{};       // client coordinates
  RECT DirtyAtStart{};
  bool HadDirtyAtStart = false;
  // The DC of a window of a CS_OWNDC class: kept from its first GetDC or BeginPaint until the
  // window goes, with what is selected into it; Open between a taking and its ReleaseDC.
  bool Own = false;
  bool Open = false;
};

// The last press that may begin a double click: its button (VK_LBUTTON, VK_RBUTTON or
// VK_MBUTTON), window, time and screen position.
struct CLICK {
  UINT Button = 0;
  HWND Window = nullptr;
  DWORD Time = 0;
  POINT At{};
};

// What the process has registered: it outlives ResetWindowManager, as window classes outlive
// the windows of a Windows program.
struct REGISTRY {
  std::vector<std::unique_ptr<WINDOW_CLASS>> Classes;
  std::vector<std::unique_ptr<ICON>> Icons;
  std::vector<std::unique_ptr<CURSOR>> Cursors;
  std::vector<std::unique_ptr<ACCEL_TABLE>> AccelTables;
  std::vector<std::unique_ptr<MENU>> Menus;
  DISPLAY_DRIVER DefaultDriver;
  DISPLAY_DRIVER* InstalledDriver = nullptr;
};

// Everything else: the windows and what happens to them. ResetWindowManager destroys the
// windows and then starts from a fresh STATE.
struct STATE {
  std::vector<std::unique_ptr<WINDOW>> Windows;  // every live window, creation order
  std::vector<HWND> TopLevels;                    // creation order
  std::vector<HWND> ActivationOrder;              // most recently active first
  std::deque<QUEUED_MESSAGE> Queue;
  std::vector<TIMER> Timers;
  UINT_PTR NextTimerId = 1;
  bool QuitPosted = false;
  int QuitCode = 0;
  int WindowsToPaint = 0;
  HWND Focus = nullptr;
  HWND Active = nullptr;
  HWND Capture = nullptr;
  POINT Cursor{};
  HCURSOR ShownCursor = nullptr;  // SetCursor's
  // Key state as the desktop reports it, and as of the message last taken from the queue
  // (GetKeyState answers with the latter, as Windows does).
  std::array<bool, 256> KeysNow{};
  std::array<bool, 256> KeysTaken{};
  std::uint32_t KeySerial = 0;           // last key press reported
  UINT LastKeyDown = 0;
  bool AltAlone = false;                 // no other key went down since Alt did
  std::uint32_t TextKeySerial = 0;       // the press text belongs to: 0 once that key is up
  std::uint32_t TakenKeySerial = 0;      // last key press taken from the queue
  std::uint32_t AcceleratedKeySerial = 0;  // last key press an accelerator took
  std::int64_t LastPresent = 0;
  std::vector<WINDOW_DC> Dcs;
  int Cascade = 0;  // top-level windows placed by default so far
  // The window whose place the desktop is setting, while its WM_WINDOWPOSCHANGING is sent:
  // DefWindowProc leaves that size as the desktop made it.
  HWND DesktopPlace = nullptr;
  CLICK LastClick;
};

STATE& State();
REGISTRY& Registry();
void StartAfresh();  // a fresh STATE; every window must be gone
void ResetClipboard();  // closed, emptied, without owner; the registered formats stay
bool HasDriver();  // false while the do-nothing default driver is in use

const WINDOW_CLASS* FindClass(LPCWSTR nameOrAtom);  // without case; an atom also works

WINDOW* Find(HWND window);
WINDOW& Top(WINDOW& window);  // the top-level ancestor, or the window itself
bool IsTopLevel(const WINDOW& window);
// A top-level WS_POPUP window without a caption (a menu): no frame, shown as a native popup.
bool IsFramelessPopup(const WINDOW& window);
bool IsEffectivelyVisible(const WINDOW& window);  // it and all its ancestors visible
bool IsEffectivelyEnabled(const WINDOW& window);  // it and all its ancestors enabled
bool IsWithin(HWND window, HWND ancestor);        // the window is the ancestor or below it

// Geometry. "Top coordinates" are client coordinates of the window's top-level window, the
// coordinates of its surface.
RECT FrameOf(const WINDOW& window);  // non-client thickness on each side
SIZE ClientSize(const WINDOW& window);
POINT ClientOriginOnScreen(const WINDOW& window);
POINT ClientOriginInTop(const WINDOW& window);
RECT ClientClipInTop(const WINDOW& window);  // client area cut by every ancestor's

// Texts (the conversions are PLATFORM::KERNEL's, platform/kernel/utf.h).
std::u16string_view Terminated(LPCWSTR text);  // an empty view for null

// Messages.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void Enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::uint32_t keySerial = 0,
             bool fromText = false);
void Enqueue(const QUEUED_MESSAGE& queued);
MSG Made(HWND window, UINT message, WPARAM wParam, LPARAM lParam);  // stamped with time and cursor
DWORD Now();
void RemoveQueuedFor(HWND window);
void KillTimersOf(HWND window);

// Painting and surfaces.
void InvalidateWhole(WINDOW& window, bool erase);
// A window that is shown: it and every visible window inside it, WS_CLIPCHILDREN or not,
// are to be painted whole.
void InvalidateComingIntoView(WINDOW& window);
void ForgetUpdate(WINDOW& window);
void ForgetUpdateBelow(WINDOW& window);  // the window and its descendants
// Fits a shown top-level window's surface to its client area, keeping the old pixels that fit.
// A hidden window has none (nothing draws into it, and showing it paints it whole): its
// surface is released and made again when it is shown. Neither has one on a display that
// shows no window pixels.
void ResizeSurface(WINDOW& top);
void RetargetDCs(WINDOW& top);
void ReleaseDCsOf(HWND window);
void MarkAllDirty(WINDOW& top);
void PresentDirty();

// Focus, activation and capture.
void Activate(HWND top, WORD how);
void ActivateAnother(HWND leaving);  // after the active window is hidden or destroyed
void ActivateOwnedPopup(HWND owner);  // the user went for a disabled owner: its popup instead
// The desktop moved its focus to or away from a top-level window's native window.
void NativeFocusChanged(HWND top, bool gained);
// Keys and characters go to the focus window, or to the active window when nothing has the
// focus; never to a disabled window. Null when there is no such window.
HWND KeyTarget();
void ForgetInputState(HWND window);  // the window is going: focus, capture, active cleared
HWND DeepestWindowAt(WINDOW& top, POINT topClient);
// After a key message left the queue: key state follows it, and the key press is current.
void TookFromQueue(const QUEUED_MESSAGE& queued);
// The left and right modifier keys as the one key GetKeyState and the key state count.
UINT Normalised(UINT key);

// Moves a window (rectangle as MoveWindow takes it); the native window is told unless the
// desktop itself made the change. Without `repaint` nothing is invalidated (MoveWindow's FALSE).
BOOL Move(HWND window, RECT rect, bool repaint, bool tellNative);
// WM_MOVE and WM_SIZE as the window is placed now (DefWindowProc's WM_WINDOWPOSCHANGED).
void SendPlaceMessages(HWND window, bool moved, bool sized);

// Native windows.
void EnsureNative(WINDOW& top);
// WM_GETMINMAXINFO's answer, asked with the documented defaults filled in.
MINMAXINFO AskMinMaxInfo(HWND top);
// `proposed` (a window rectangle) grown to WM_GETMINMAXINFO's minimum tracking size,
// for a top-level window that is overlapped or has a sizing border (the reference's rule for
// DefWindowProc's WM_WINDOWPOSCHANGING); the edges `edge` (WMSZ_*) names give way, the others
// stay. Any other window's rectangle is returned as it is.
RECT WithinTrackingSizes(HWND top, WPARAM edge, RECT proposed);
// The smallest client area the user may give a top-level window: WM_GETMINMAXINFO's minimum
// tracking size without the frame, at least 1 x 1.
SIZE MinimumClientSize(HWND top);
// Tells the driver that size.
void TellMinimumSize(HWND top);
void DestroyNative(WINDOW& top);
void ApplyIcon(WINDOW& top);

}  // namespace PLATFORM::USER
