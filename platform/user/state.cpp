// The window manager's state, the driver in use, and the geometry every other file shares.
#include <platform/kernel/utf.h>
#include <platform/never_destroyed.h>
#include <platform/user/window_manager.h>

#include <algorithm>

namespace PLATFORM {
namespace USER {
namespace {

// The window manager's one state object.
struct WINDOW_MANAGER {
  REGISTRY Registry;
  STATE State;
};

// Built on the first call, so static initialisers elsewhere may use State() or Registry() in
// whatever order they run.
WINDOW_MANAGER& Module() {
  static NEVER_DESTROYED<WINDOW_MANAGER> module;
  return *module;
}

}  // namespace

STATE& State() { return Module().State; }

REGISTRY& Registry() { return Module().Registry; }

// The object is assigned over, not replaced: a reference from State() stays good, but pointers to
// its windows, timers or queue entries dangle. The registry, with classes and driver, is left
// alone.
void StartAfresh() { Module().State = STATE{}; }

bool HasDriver() { return Registry().InstalledDriver != nullptr; }

}  // namespace USER

DISPLAY_DRIVER& Driver() {
  USER::REGISTRY& registry = USER::Registry();
  // Chosen anew at each call, so SetDriver counts from the next Driver() on, and callers have no
  // null to test for.
  return registry.InstalledDriver ? *registry.InstalledDriver : registry.DefaultDriver;
}

// Keeps the pointer without owning it: the driver must outlive its use. Null goes back to the
// default driver.
void SetDriver(DISPLAY_DRIVER* driver) { USER::Registry().InstalledDriver = driver; }

namespace USER {

WINDOW* Find(HWND window) { return Lookup<WINDOW>(window, HANDLE_KIND::WINDOW); }

bool IsTopLevel(const WINDOW& window) { return window.Parent == nullptr; }

WINDOW& Top(WINDOW& window) {
  // A top-level window's Parent is null and finds nothing, which ends this walk and the ones
  // below.
  WINDOW* at = &window;
  while (WINDOW* parent = Find(at->Parent)) at = parent;
  return *at;
}

bool IsEffectivelyVisible(const WINDOW& window) {
  for (const WINDOW* at = &window; at; at = Find(at->Parent)) {
    if (!(at->Style & WS_VISIBLE)) return false;
  }
  return true;
}

bool IsEffectivelyEnabled(const WINDOW& window) {
  for (const WINDOW* at = &window; at; at = Find(at->Parent)) {
    if (at->Style & WS_DISABLED) return false;
  }
  return true;
}

bool IsWithin(HWND window, HWND ancestor) {
  if (!ancestor) return false;
  for (WINDOW* at = Find(window); at; at = Find(at->Parent)) {
    if (at->Handle == ancestor) return true;
  }
  return false;
}

int NonClientBorder(DWORD style, DWORD exStyle) {
  if (exStyle & WS_EX_CLIENTEDGE) return 2;
  return (style & WS_BORDER) ? 1 : 0;
}

bool IsFramelessPopup(const WINDOW& window) {
  // In Win32, WS_CAPTION includes the WS_BORDER bit, so a popup with just WS_BORDER does not count
  // as frameless and gets the driver's frame.
  return IsTopLevel(window) && (window.Style & WS_POPUP) && (window.Style & WS_CAPTION) == 0;
}

RECT FrameOf(const WINDOW& window) {
  if (IsFramelessPopup(window)) return {0, 0, 0, 0};
  if (IsTopLevel(window)) return Driver().FrameInsets();
  int border = NonClientBorder(window.Style, window.ExStyle);
  return {border, border, border, border};
}

SIZE ClientSize(const WINDOW& window) {
  RECT frame = FrameOf(window);
  LONG width = window.Rect.right - window.Rect.left - frame.left - frame.right;
  LONG height = window.Rect.bottom - window.Rect.top - frame.top - frame.bottom;
  // A child 3 pixels wide with a border of 2 would come to -1; it counts as 0.
  return {std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

POINT ClientOriginOnScreen(const WINDOW& window) {
  RECT frame = FrameOf(window);
  POINT origin{window.Rect.left + frame.left, window.Rect.top + frame.top};
  // A child at (10, 20) with border 1, in a top-level window at (100, 100) framed 4 left and 30
  // top: (11, 21) plus (104, 130) gives (115, 151).
  if (WINDOW* parent = Find(window.Parent)) {
    POINT base = ClientOriginOnScreen(*parent);
    origin.x += base.x;
    origin.y += base.y;
  }
  return origin;
}

POINT ClientOriginInTop(const WINDOW& window) {
  if (IsTopLevel(window)) return {0, 0};
  RECT frame = FrameOf(window);
  // The parent must be live here. Free keeps this true by freeing children before their parent.
  POINT base = ClientOriginInTop(*Find(window.Parent));
  return {base.x + window.Rect.left + frame.left, base.y + window.Rect.top + frame.top};
}

RECT ClientClipInTop(const WINDOW& window) {
  POINT origin = ClientOriginInTop(window);
  SIZE size = ClientSize(window);
  RECT clip{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
  if (WINDOW* parent = Find(window.Parent)) clip = Intersect(clip, ClientClipInTop(*parent));
  return clip;
}

void SetClipboardText(std::u16string_view text) {
  // Drivers take and give UTF-8, the window manager UTF-16; the four text functions convert at
  // this border.
  Driver().SetClipboardText(KERNEL::Utf16ToUtf8(text));
}

std::u16string ClipboardText() { return KERNEL::Utf8ToUtf16(Driver().GetClipboardText()); }

void SetPrimarySelectionText(std::u16string_view text) {
  Driver().SetPrimarySelectionText(KERNEL::Utf16ToUtf8(text));
}

std::u16string PrimarySelectionText() {
  return KERNEL::Utf8ToUtf16(Driver().GetPrimarySelectionText());
}

namespace {

MESSAGE_BOX_WATCH BoxWatch;

}  // namespace

void MessageBoxOpened(HWND box, HWND owner, std::u16string_view text, std::u16string_view caption) {
  Driver().MessageBoxOpened(box, owner);
  if (BoxWatch.Opened) BoxWatch.Opened(box, owner, text, caption);
}

void MessageBoxClosed(HWND box) {
  if (BoxWatch.Closed) BoxWatch.Closed(box);
}

// Copied, so the caller's struct may go; a default one ends the watching.
void WatchMessageBoxes(const MESSAGE_BOX_WATCH& watch) { BoxWatch = watch; }

std::u16string_view Terminated(LPCWSTR text) {
  // The view owns nothing and is good as long as the caller's string is.
  return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace USER
}  // namespace PLATFORM
