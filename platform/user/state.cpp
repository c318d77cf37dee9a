// The window manager's state, the driver in use, and the geometry every other file shares.
#include <platform/never_destroyed.h>
#include <platform/user/window_manager.h>

#include <algorithm>

namespace PLATFORM {
namespace {

DISPLAY_DRIVER* installedDriver = nullptr;

DISPLAY_DRIVER& DefaultDriver() {
  static DISPLAY_DRIVER driver;
  return driver;
}

}  // namespace

DISPLAY_DRIVER& Driver() { return installedDriver ? *installedDriver : DefaultDriver(); }

void SetDriver(DISPLAY_DRIVER* driver) { installedDriver = driver; }

namespace USER {

bool HasDriver() { return installedDriver != nullptr; }

STATE& State() {
  static NEVER_DESTROYED<STATE> state;
  return *state;
}

WINDOW* Find(HWND window) { return Lookup<WINDOW>(window, HANDLE_KIND::WINDOW); }

bool IsTopLevel(const WINDOW& window) { return window.Parent == nullptr; }

WINDOW& Top(WINDOW& window) {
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

RECT FrameOf(const WINDOW& window) {
  if (IsTopLevel(window)) return Driver().FrameInsets();
  int border = NonClientBorder(window.Style, window.ExStyle);
  return {border, border, border, border};
}

SIZE ClientSize(const WINDOW& window) {
  RECT frame = FrameOf(window);
  LONG width = window.Rect.right - window.Rect.left - frame.left - frame.right;
  LONG height = window.Rect.bottom - window.Rect.top - frame.top - frame.bottom;
  return {std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

POINT ClientOriginOnScreen(const WINDOW& window) {
  RECT frame = FrameOf(window);
  POINT origin{window.Rect.left + frame.left, window.Rect.top + frame.top};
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

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (IsEmpty(r)) return {0, 0, 0, 0};
  return r;
}

RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT Offset(RECT r, int dx, int dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

std::u16string_view Terminated(LPCWSTR text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace USER
}  // namespace PLATFORM
