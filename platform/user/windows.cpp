// The window tree: creation, destruction, showing, enabling, moving, coordinates, long values
// and texts.
#include <platform/kernel/utf.h>
#include <platform/user/window_manager.h>

#include <algorithm>

namespace PLATFORM::USER {
namespace {

// Builds, shows, moves and tears down the window tree, and answers the Win32 calls that do so.
// STATE::Windows owns the windows, while parents, owners and the order lists hold handles. Most
// operations are a series of messages with state changes between them, and since a procedure may
// destroy or change the window, the handle is looked up and the state tested again after a send.
// Create inserts a hidden window, sends the creation messages and shows it last. Destruction runs
// the other way: the messages go out while the tree still stands, and then Free takes it down
// without sending any itself.
struct CREATION {
  DWORD ExStyle;
  const WINDOW_CLASS* Class;
  std::u16string Name;
  DWORD Style;
  int X, Y, Width, Height;
  HWND Parent;
  HMENU Menu;
  HINSTANCE Instance;
  LPVOID Param;
};

void Erase(std::vector<HWND>& list, HWND window) {
  // A handle that is not in the list changes nothing, so Free may call this on the top-level lists
  // for child windows too.
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// Default placement of top-level windows: cascaded from the top-left quarter of the screen.
RECT PlaceTopLevel(const CREATION& c) {
  SIZE screen = Driver().ScreenSize();
  int& cascade = State().Cascade;
  int x = c.X, y = c.Y, width = c.Width, height = c.Height;
  // X alone decides: with CW_USEDEFAULT there, Y is ignored. On a 1920 x 1080 screen the third
  // such window (cascade 2) goes to 240 + 52 = 292, 135 + 52 = 187; the ninth is back at the first
  // place.
  if (x == CW_USEDEFAULT) {
    x = screen.cx / 8 + 26 * (cascade % 8);
    y = screen.cy / 8 + 26 * (cascade % 8);
    ++cascade;
  }
  // Width decides for both in the same way, and a given height is dropped.
  if (width == CW_USEDEFAULT) {
    width = screen.cx / 2;
    height = screen.cy / 2;
  }
  return {x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

RECT PlaceChild(const CREATION& c) {
  // A child has no cascade: a default X puts it at the parent's client origin, and a default Width
  // makes it 0 x 0.
  int x = c.X == CW_USEDEFAULT ? 0 : c.X;
  int y = c.X == CW_USEDEFAULT ? 0 : c.Y;
  int width = c.Width == CW_USEDEFAULT ? 0 : std::max(c.Width, 0);
  int height = c.Width == CW_USEDEFAULT ? 0 : std::max(c.Height, 0);
  return {x, y, x + width, y + height};
}

WINDOW& Insert(const CREATION& c, WINDOW* parent) {
  STATE& state = State();
  auto window = std::make_unique<WINDOW>();
  window->Class = c.Class;
  window->Proc = c.Class->Proc;
  // Held back even when asked for. Show returns early for a window that already has the bit, so
  // setting it here would leave the window without native window, surface and painting.
  window->Style = c.Style & ~WS_VISIBLE;
  window->ExStyle = c.ExStyle;
  window->SizeOnFirstShow = true;  // its text comes with WM_NCCREATE
  if (parent) {
    window->Parent = parent->Handle;
    // For a child window the menu argument of CreateWindowEx carries the control's id.
    window->Id = int(reinterpret_cast<UINT_PTR>(c.Menu));
    window->Rect = PlaceChild(c);
  } else {
    // The caller may name a child as owner; ownership goes to the top-level window around it. A
    // handle that finds nothing leaves the window without owner.
    if (WINDOW* owner = Find(c.Parent)) window->Owner = Top(*owner).Handle;
    window->Rect = PlaceTopLevel(c);
    window->Top = std::make_unique<TOP_LEVEL>();
  }
  // The handle table gets the object's own address, which stays the same when the unique_ptr moves
  // into the vector and when the vector grows. The reference taken below holds for the same
  // reason.
  window->Handle = ToHandle<HWND>(AllocateHandle(HANDLE_KIND::WINDOW, window.get()));
  WINDOW& inserted = *window;
  state.Windows.push_back(std::move(window));
  if (parent) {
    parent->Children.push_back(inserted.Handle);
  } else {
    state.TopLevels.push_back(inserted.Handle);
    ResizeSurface(inserted);
  }
  return inserted;
}

void SendSizeAndMove(HWND handle) {
  WINDOW* window = Find(handle);
  if (!window) return;
  // Cleared before the messages, so that a ShowWindow called from the WM_SIZE handler does not
  // send them a second time.
  window->SizeOnFirstShow = false;
  SIZE size = ClientSize(*window);
  Send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
  // The WM_SIZE handler may have moved the window, so the place is worked out now, not before the
  // send.
  if ((window = Find(handle))) {
    RECT frame = FrameOf(*window);
    POINT at{window->Rect.left + frame.left, window->Rect.top + frame.top};
    if (IsTopLevel(*window)) at = ClientOriginOnScreen(*window);
    Send(handle, WM_MOVE, 0, MAKELPARAM(at.x, at.y));
  }
}

// Declared ahead because Create undoes a refused window with them.
void SendNcDestroy(HWND handle);
void Free(HWND handle);

// Creation as CreateWindowEx goes: a top-level window that is overlapped or has a sizing border
// asks WM_GETMINMAXINFO first, then WM_NCCREATE (DefWindowProc gives it its text; FALSE ends
// the creation), WM_NCCALCSIZE and WM_CREATE (-1 ends it).
HWND Create(const CREATION& c) {
  if (!c.Class) return nullptr;
  WINDOW* parent = nullptr;
  if (c.Style & WS_CHILD) {
    parent = Find(c.Parent);
    // A parent on its way out takes no new children: teardown works from copies of the child
    // lists, and a late child could be missed.
    if (!parent || parent->Destroying) return nullptr;
  }
  WINDOW& window = Insert(c, parent);
  // From here on the handle is what counts; the reference is good just until a message destroys
  // the window.
  HWND handle = window.Handle;
  if (IsTopLevel(window) && (!(c.Style & (WS_POPUP | WS_CHILD)) || (c.Style & WS_THICKFRAME))) {
    // Asked for the message itself: the answer is not applied to the new window's rectangle.
    AskMinMaxInfo(handle);
    if (!Find(handle)) return nullptr;
  }
  const RECT placed = window.Rect;
  // The same struct serves WM_NCCREATE and WM_CREATE. Its strings point into `c` and the class, so
  // a procedure that wants to keep them must copy them.
  CREATESTRUCTW create{c.Param, c.Instance, c.Menu, c.Parent, int(Height(placed)),
                       int(Width(placed)), int(placed.top), int(placed.left), LONG(c.Style),
                       c.Name.c_str(), c.Class->Name.c_str(), c.ExStyle};
  if (!Send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    // The procedure may have destroyed the window itself before it returned FALSE; then there is
    // nothing left to undo.
    if (Find(handle)) {
      SendNcDestroy(handle);
      Free(handle);
    }
    return nullptr;
  }
  if (!Find(handle)) return nullptr;
  RECT client = placed;
  // What the procedure writes into the rectangle is not read back; the client area comes from
  // FrameOf.
  Send(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  if (!Find(handle)) return nullptr;
  if (Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    // Destroyed without WM_DESTROY: the window was never made.
    if (Find(handle)) {
      SendNcDestroy(handle);
      Free(handle);
    }
    return nullptr;
  }
  if (!Find(handle)) return nullptr;
  // WM_SIZE and WM_MOVE follow at once, except for an overlapped window, which hears them when
  // it is first shown.
  if ((c.Style & (WS_CHILD | WS_POPUP)) || (c.Style & WS_VISIBLE)) SendSizeAndMove(handle);
  // ShowWindow, not Show, since it also activates a top-level window.
  if (c.Style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return Find(handle) ? handle : nullptr;
}

// Marks the whole subtree, so that DestroyWindow on any part of it, called from a handler during
// teardown, returns FALSE and leaves the tree as the running teardown expects it.
void MarkDestroying(WINDOW& window) {
  window.Destroying = true;
  for (HWND child : window.Children) {
    if (WINDOW* c = Find(child)) MarkDestroying(*c);
  }
}

void SendDestroy(HWND handle) {
  // Parent before children, while WM_NCDESTROY goes children first. For A with child B the order
  // is WM_DESTROY to A, then B, then WM_NCDESTROY to B, then A.
  Send(handle, WM_DESTROY, 0, 0);
  WINDOW* window = Find(handle);
  if (!window) return;
  // A copy, since a handler may change the list during the walk.
  std::vector<HWND> children = window->Children;
  for (HWND child : children) SendDestroy(child);
}

void SendNcDestroy(HWND handle) {
  WINDOW* window = Find(handle);
  if (!window) return;
  std::vector<HWND> children = window->Children;
  for (HWND child : children) SendNcDestroy(child);
  Send(handle, WM_NCDESTROY, 0, 0);
}

void Free(HWND handle) {
  WINDOW* window = Find(handle);
  if (!window) return;
  // Copied because each child's Free takes that child out of this very list.
  std::vector<HWND> children = window->Children;
  for (HWND child : children) Free(child);
  STATE& state = State();
  ForgetUpdate(*window);
  ReleaseDCsOf(handle);
  KillTimersOf(handle);
  RemoveQueuedFor(handle);
  if (window->Top) DestroyNative(*window);
  if (WINDOW* parent = Find(window->Parent)) Erase(parent->Children, handle);
  Erase(state.TopLevels, handle);
  Erase(state.ActivationOrder, handle);
  // The handle goes before the object, so that no lookup can reach a deleted WINDOW.
  ReleaseHandle(reinterpret_cast<std::uintptr_t>(handle));
  auto owned = std::find_if(state.Windows.begin(), state.Windows.end(),
                            [&](const auto& w) { return w.get() == window; });
  if (owned != state.Windows.end()) state.Windows.erase(owned);
}

void InvalidateInParent(const WINDOW& window) {
  // Call this before WS_VISIBLE is cleared or Rect is changed: it needs both as they were on
  // screen. Hide, Move and DestroyWindow keep to that order.
  if (!window.Parent || !(window.Style & WS_VISIBLE)) return;
  InvalidateRect(window.Parent, &window.Rect, TRUE);
}

// The WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED of a window shown or hidden in place.
void SendShowPlace(HWND handle, UINT message, UINT flag) {
  const WINDOW* window = Find(handle);
  if (!window) return;
  // Size and place are there for the procedure to read. The flags say that neither changes, and
  // nothing written into the struct is taken over.
  WINDOWPOS place{handle,          nullptr, int(window->Rect.left), int(window->Rect.top),
                  int(Width(window->Rect)), int(Height(window->Rect)),
                  SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flag};
  Send(handle, message, 0, reinterpret_cast<LPARAM>(&place));
}

void Hide(HWND handle) {
  Send(handle, WM_SHOWWINDOW, FALSE, 0);
  SendShowPlace(handle, WM_WINDOWPOSCHANGING, SWP_HIDEWINDOW);
  WINDOW* window = Find(handle);
  // Tested again because a handler of the two messages may have hidden or destroyed the window
  // already.
  if (!window || !(window->Style & WS_VISIBLE)) return;
  InvalidateInParent(*window);
  window->Style &= ~WS_VISIBLE;
  ForgetUpdateBelow(*window);
  STATE& state = State();
  if (IsWithin(state.Capture, handle)) ReleaseCapture();
  if (IsTopLevel(*window)) {
    if (window->Top->Native) Driver().ShowNativeWindow(window->Top->Native, false);
    if (state.Active == handle) ActivateAnother(handle);
  } else if (IsWithin(state.Focus, handle)) {
    // Keys must not go on to a control nobody sees, so the parent takes the focus.
    SetFocus(window->Parent);
  }
  SendShowPlace(handle, WM_WINDOWPOSCHANGED, SWP_HIDEWINDOW);
}

void Show(HWND handle) {
  Send(handle, WM_SHOWWINDOW, TRUE, 0);
  SendShowPlace(handle, WM_WINDOWPOSCHANGING, SWP_SHOWWINDOW);
  WINDOW* window = Find(handle);
  if (!window || (window->Style & WS_VISIBLE)) return;
  // Set before the surface is made: ResizeSurface gives a hidden window none.
  window->Style |= WS_VISIBLE;
  if (IsTopLevel(*window)) {
    // The native window is made at the first showing; later ones find it in place.
    EnsureNative(*window);
    TellMinimumSize(handle);
    // TellMinimumSize sends WM_GETMINMAXINFO, whose handler may have destroyed or hidden the
    // window.
    if (!(window = Find(handle)) || !(window->Style & WS_VISIBLE)) return;
    // Told at each showing, before the window appears, because the owner may have got its native
    // window after this one was made.
    if (WINDOW* owner = Find(window->Owner); owner && owner->Top && window->Top->Native) {
      Driver().SetNativeOwner(window->Top->Native, owner->Top->Native);
    }
    if (window->Top->Native) Driver().ShowNativeWindow(window->Top->Native, true);
    ResizeSurface(*window);
    MarkAllDirty(*window);
  }
  InvalidateComingIntoView(*window);
  SendShowPlace(handle, WM_WINDOWPOSCHANGED, SWP_SHOWWINDOW);
}

}  // namespace

MINMAXINFO AskMinMaxInfo(HWND handle) {
  MINMAXINFO info{};
  WINDOW* window = Find(handle);
  if (!window) return info;
  // The defaults the reference gives: maximised, the sizing borders lie just outside the
  // screen and the caption stays on it; the tracking sizes come from the system metrics.
  const RECT frame = FrameOf(*window);
  const SIZE screen = Driver().ScreenSize();
  // With a frame of 4, 30, 4, 4 (left, top, right, bottom) on 1920 x 1080 this gives 1928 x 1088
  // at (-4, -4). The top inset does not count, since the caption stays on the screen.
  info.ptMaxSize = {screen.cx + frame.left + frame.right, screen.cy + 2 * frame.bottom};
  info.ptMaxPosition = {-frame.left, -frame.bottom};
  info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The procedure overwrites the defaults in place. `info` is local, so the answer can be returned
  // even if the window is gone by then.
  Send(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

RECT WithinTrackingSizes(HWND handle, WPARAM edge, RECT proposed) {
  WINDOW* window = Find(handle);
  if (!window || !IsTopLevel(*window)) return proposed;
  const bool overlapped = !(window->Style & (WS_POPUP | WS_CHILD));
  if (!overlapped && !(window->Style & WS_THICKFRAME)) return proposed;
  // FIXME: the maximum tracking size is not applied yet: vendrix-render sizes the main window
  // far past the headless screen, which the default maximum (the screen and the frame) forbids.
  const MINMAXINFO info = AskMinMaxInfo(handle);
  const LONG width = std::max<LONG>(Width(proposed), info.ptMinTrackSize.x);
  const LONG height = std::max<LONG>(Height(proposed), info.ptMinTrackSize.y);
  // A corner counts for both of its edges. Without an edge that matches, the left and top edges
  // stay and the window grows right and down.
  const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  RECT r = proposed;
  // With a minimum of 120, a window from 200 to 260 becomes 140 to 260 when its left edge is
  // dragged, and 200 to 320 otherwise.
  if (left) r.left = r.right - width; else r.right = r.left + width;
  if (top) r.top = r.bottom - height; else r.bottom = r.top + height;
  return r;
}

SIZE MinimumClientSize(HWND handle) {
  const MINMAXINFO info = AskMinMaxInfo(handle);
  // Looked up after the question, not before, since the handler may have destroyed the window.
  WINDOW* window = Find(handle);
  if (!window) return {1, 1};
  const RECT frame = FrameOf(*window);
  return {std::max<LONG>(1, info.ptMinTrackSize.x - frame.left - frame.right),
          std::max<LONG>(1, info.ptMinTrackSize.y - frame.top - frame.bottom)};
}

void EnsureNative(WINDOW& top) {
  if (top.Top->Native) return;
  SIZE size = ClientSize(top);
  POINT origin = ClientOriginOnScreen(top);
  // The driver is given the client area in screen coordinates; the frame around it is the
  // desktop's.
  RECT client{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
  if (IsFramelessPopup(top)) {
    WINDOW* owner = Find(top.Owner);
    // Null when the owner has not been shown yet and so has no native window.
    NATIVE_WINDOW ownerNative = owner && owner->Top ? owner->Top->Native : nullptr;
    top.Top->Native = Driver().CreateNativePopup(top.Handle, client, ownerNative);
  } else {
    top.Top->Native =
        Driver().CreateNativeWindow(top.Handle, KERNEL::Utf16ToUtf8(top.Text), client);
  }
  // A driver may make no native window. The window lives on without one, which is why users of
  // Native test it first.
  if (!top.Top->Native) return;
  // Icon and disabled state may have been set before there was a native window to tell, so they
  // are passed on now.
  ApplyIcon(top);
  if (top.Style & WS_DISABLED) Driver().SetNativeEnabled(top.Top->Native, false);
}

void TellMinimumSize(HWND handle) {
  SIZE minimum = MinimumClientSize(handle);
  WINDOW* window = Find(handle);
  if (window && window->Top && window->Top->Native) {
    Driver().SetNativeMinimumSize(window->Top->Native, minimum);
  }
}

void DestroyNative(WINDOW& top) {
  if (!top.Top->Native) return;
  NATIVE_WINDOW native = top.Top->Native;
  // Cleared before the driver is called, so that a call back into this code finds no native window
  // to use or destroy twice.
  top.Top->Native = nullptr;
  Driver().DestroyNativeWindow(native);
}

void ResetWindowManager() {
  // A copy, since DestroyWindow changes the list. A window that already went with its owner is no
  // longer found, and its call does nothing.
  std::vector<HWND> tops = State().TopLevels;
  for (HWND top : tops) DestroyWindow(top);
  ResetClipboard();
  // Last, because destroying the windows still uses the state.
  StartAfresh();
}

const GDI::PIXEL_SURFACE* SurfaceOf(HWND topLevel) {
  WINDOW* window = Find(topLevel);
  return window && window->Top ? &window->Top->Surface : nullptr;
}

BOOL Move(HWND handle, RECT now, bool repaint, bool tellNative) {
  WINDOW* window = Find(handle);
  if (!window) return FALSE;
  RECT old = window->Rect;
  // The window may change the place it is given in WM_WINDOWPOSCHANGING, where DefWindowProc
  // keeps a top-level window within its tracking sizes, unless the desktop made the size: that
  // one is a fact. The flags are MoveWindow's.
  WINDOWPOS place{handle, nullptr, int(now.left), int(now.top), int(Width(now)), int(Height(now)),
                  SWP_NOZORDER | SWP_NOACTIVATE};
  STATE& state = State();
  // Saved and put back, because the handler may call Move for another window, or this one, while
  // the message is out.
  const HWND outerDesktopPlace = state.DesktopPlace;
  if (!tellNative) state.DesktopPlace = handle;
  Send(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&place));
  State().DesktopPlace = outerDesktopPlace;
  if (!(window = Find(handle))) return FALSE;
  // Read again: a nested Move in the handler may have changed the rectangle, and the comparisons
  // below must start from what holds now.
  old = window->Rect;
  if (!(place.flags & SWP_NOMOVE)) {
    now.left = place.x;
    now.top = place.y;
  } else {
    now.left = old.left;
    now.top = old.top;
  }
  // With SWP_NOSIZE the current size is kept around the new corner; a negative size counts as 0.
  now.right = now.left + (place.flags & SWP_NOSIZE ? Width(old) : std::max(place.cx, 0));
  now.bottom = now.top + (place.flags & SWP_NOSIZE ? Height(old) : std::max(place.cy, 0));
  // Taken before Rect changes; the repaint decision below compares against it.
  SIZE oldSize = ClientSize(*window);
  bool moved = old.left != now.left || old.top != now.top;
  bool sized = old.right - old.left != now.right - now.left ||
               old.bottom - old.top != now.bottom - now.top;
  if (!moved && !sized) {
    // Nothing changed: no WM_WINDOWPOSCHANGED.
    if (repaint) InvalidateWhole(*window, true);
    return TRUE;
  }
  // The parent repaints what the window uncovers.
  const bool covers = now.left <= old.left && now.top <= old.top && now.right >= old.right &&
                      now.bottom >= old.bottom;
  // Growing from (10, 10, 50, 50) to (0, 0, 60, 60) uncovers nothing of the parent. This has to
  // come before the assignment, while Rect still names the old area.
  if (repaint && !covers) InvalidateInParent(*window);
  window->Rect = now;
  if (window->Top) {
    if (sized) ResizeSurface(*window);
    // A change that came from the desktop is not sent back to it.
    if (window->Top->Native && tellNative) {
      SIZE size = ClientSize(*window);
      POINT origin = ClientOriginOnScreen(*window);
      Driver().SetNativeRect(window->Top->Native,
                             {origin.x, origin.y, origin.x + size.cx, origin.y + size.cy});
    }
  }
  // Open DCs hold a place on the top-level surface, which a move of a child or a new surface makes
  // out of date.
  RetargetDCs(Top(*window));
  // Without repainting nothing is invalidated, here or in the parent. With it, a window whose
  // class redraws along the dimension that changed (CS_HREDRAW, CS_VREDRAW) is invalid whole,
  // another one where it grew. Our layer copies no pixels to a new place: a child that moved
  // paints itself again whole.
  const SIZE size = ClientSize(*window);
  const DWORD classStyle = window->Class->Style;
  const bool whole = (moved && !window->Top) ||
                     (size.cx != oldSize.cx && (classStyle & CS_HREDRAW)) ||
                     (size.cy != oldSize.cy && (classStyle & CS_VREDRAW));
  if (repaint && whole) {
    InvalidateWhole(*window, true);
  } else if (repaint && sized) {
    // From 100 x 50 to 120 x 80 the strips are (100, 0, 120, 80) and (0, 50, 120, 80); they
    // overlap in the corner.
    RECT right{oldSize.cx, 0, size.cx, size.cy}, below{0, oldSize.cy, size.cx, size.cy};
    InvalidateRect(handle, &right, TRUE);
    InvalidateRect(handle, &below, TRUE);
  }
  // WM_MOVE and WM_SIZE come from DefWindowProc's WM_WINDOWPOSCHANGED.
  place.x = int(now.left);
  place.y = int(now.top);
  place.cx = int(Width(now));
  place.cy = int(Height(now));
  // The flags now tell what really happened, whatever the handler left in them: a pure resize
  // carries SWP_NOMOVE, a pure move SWP_NOSIZE.
  place.flags = (place.flags & ~(SWP_NOMOVE | SWP_NOSIZE)) | (moved ? 0 : SWP_NOMOVE) |
                (sized ? 0 : SWP_NOSIZE);
  Send(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&place));
  return TRUE;
}

void SendPlaceMessages(HWND handle, bool moved, bool sized) {
  WINDOW* window = Find(handle);
  if (!window) return;
  if (moved) {
    RECT frame = FrameOf(*window);
    // A child hears its client origin in the parent's client coordinates, a top-level window on
    // the screen.
    POINT at{window->Rect.left + frame.left, window->Rect.top + frame.top};
    if (window->Top) at = ClientOriginOnScreen(*window);
    Send(handle, WM_MOVE, 0, MAKELPARAM(at.x, at.y));
  }
  if (sized && (window = Find(handle))) {
    SIZE size = ClientSize(*window);
    Send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
  }
}

}  // namespace PLATFORM::USER

using namespace PLATFORM;
using namespace PLATFORM::USER;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  return Create({exStyle, FindClass(className), std::u16string(Terminated(windowName)), style, x,
                 y, width, height, parent, menu, instance, param});
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  const WINDOW_CLASS* windowClass = nullptr;
  // A value below 0x10000 is a class atom, not an address. It is passed on as it is, since reading
  // it as a string would fault.
  if (reinterpret_cast<UINT_PTR>(className) < 0x10000) {
    windowClass = FindClass(reinterpret_cast<LPCWSTR>(className));
  } else {
    windowClass = FindClass(KERNEL::Utf8ToUtf16(className).c_str());
  }
  return Create({exStyle, windowClass, windowName ? KERNEL::Utf8ToUtf16(windowName) : u"", style,
                 x, y, width, height, parent, menu, instance, param});
}

BOOL DestroyWindow(HWND handle) {
  WINDOW* window = Find(handle);
  if (!window || window->Destroying) return FALSE;
  STATE& state = State();
  // Marked at once: its owned windows, destroyed first, give their activation to no window
  // that is going.
  window->Destroying = true;
  // Gathered first, because destroying them changes TopLevels during the walk.
  std::vector<HWND> owned;
  for (HWND top : state.TopLevels) {
    if (WINDOW* t = Find(top); t && t->Owner == handle) owned.push_back(top);
  }
  for (HWND top : owned) DestroyWindow(top);
  // A visible child is hidden first, as ShowWindow hides it: WM_SHOWWINDOW, and a focus
  // within it goes to the parent, so that a control hears it lose the focus.
  if ((window = Find(handle)) && !IsTopLevel(*window) && (window->Style & WS_VISIBLE)) {
    Hide(handle);
  }
  if (!(window = Find(handle))) return FALSE;
  // The children are marked before any WM_DESTROY goes out.
  MarkDestroying(*window);
  InvalidateInParent(*window);
  if (window->Top && window->Top->Native && (window->Style & WS_VISIBLE)) {
    Driver().ShowNativeWindow(window->Top->Native, false);
  }
  window->Style &= ~WS_VISIBLE;
  // Focus, capture and activation are given up before WM_DESTROY, so its handler no longer finds
  // this window holding them.
  ForgetInputState(handle);
  SendDestroy(handle);
  SendNcDestroy(handle);
  Free(handle);
  return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) ? TRUE : FALSE; }

BOOL ShowWindow(HWND handle, int command) {
  WINDOW* window = Find(handle);
  if (!window) return FALSE;
  bool wasVisible = window->Style & WS_VISIBLE;
  if (command == SW_HIDE) {
    if (wasVisible) Hide(handle);
    // The result is the visibility before the call, not whether the call worked.
    return wasVisible;
  }
  if (!wasVisible) Show(handle);
  window = Find(handle);
  // Also reached for a window that was visible already: showing it again activates it. A disabled
  // one is not activated.
  if (window && IsTopLevel(*window) && (window->Style & WS_VISIBLE) &&
      !(window->Style & WS_DISABLED) && command != SW_SHOWNOACTIVATE) {
    Activate(handle, WA_ACTIVE);
  }
  // An overlapped window created hidden hears its first WM_SIZE and WM_MOVE here.
  if ((window = Find(handle)) && window->SizeOnFirstShow) SendSizeAndMove(handle);
  return wasVisible;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
  WINDOW* window = Find(handle);
  if (!window) return FALSE;
  bool wasDisabled = window->Style & WS_DISABLED;
  // `!enable` turns any nonzero value into false, so the two compare as plain flags. Without a
  // change, no WM_ENABLE is sent.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    window->Style &= ~WS_DISABLED;
  } else {
    window->Style |= WS_DISABLED;
    if (IsWithin(State().Capture, handle)) ReleaseCapture();
    // A disabled window cannot hold the keyboard focus (its children keep theirs).
    if (State().Focus == handle) SetFocus(nullptr);
  }
  if ((window = Find(handle)) && window->Top && window->Top->Native) {
    Driver().SetNativeEnabled(window->Top->Native, enable);
  }
  Send(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle) {
  WINDOW* window = Find(handle);
  // Looks at the window's own bit alone, whereas IsWindowVisible also asks its ancestors.
  return window && !(window->Style & WS_DISABLED);
}

BOOL IsWindowVisible(HWND handle) {
  WINDOW* window = Find(handle);
  return window && IsEffectivelyVisible(*window);
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
  return Move(handle, {x, y, x + std::max(width, 0), y + std::max(height, 0)}, repaint != FALSE,
              true);
}

BOOL GetClientRect(HWND handle, RECT* rect) {
  WINDOW* window = Find(handle);
  if (!window || !rect) return FALSE;
  SIZE size = ClientSize(*window);
  *rect = {0, 0, size.cx, size.cy};
  return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
  WINDOW* window = Find(handle);
  if (!window || !rect) return FALSE;
  *rect = window->Rect;
  if (WINDOW* parent = Find(window->Parent)) {
    // A child's Rect counts from the parent's client origin, so that origin leads to the screen. A
    // top-level window's is there already.
    POINT origin = ClientOriginOnScreen(*parent);
    *rect = Offset(*rect, origin.x, origin.y);
  }
  return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point) {
  WINDOW* window = Find(handle);
  if (!window || !point) return FALSE;
  POINT origin = ClientOriginOnScreen(*window);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point) {
  WINDOW* window = Find(handle);
  if (!window || !point) return FALSE;
  POINT origin = ClientOriginOnScreen(*window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

HWND GetParent(HWND handle) {
  WINDOW* window = Find(handle);
  if (!window) return nullptr;
  if (window->Parent) return window->Parent;
  // An owned window without WS_POPUP gets null, although it has an owner.
  return (window->Style & WS_POPUP) ? window->Owner : nullptr;
}

// Along the chain of parents (owners of top-level windows do not count).
BOOL IsChild(HWND parent, HWND handle) {
  for (WINDOW* window = Find(handle); window && window->Parent; window = Find(window->Parent)) {
    // Compared from the first parent up, so a window is no child of itself.
    if (window->Parent == parent) return TRUE;
  }
  return FALSE;
}

HWND GetTopLevelWindow(HWND handle) {
  WINDOW* window = Find(handle);
  return window ? Top(*window).Handle : nullptr;
}

LONG_PTR GetWindowLongPtrW(HWND handle, int index) {
  WINDOW* window = Find(handle);
  if (!window) return 0;
  switch (index) {
    case GWL_STYLE: return LONG_PTR(window->Style);
    case GWL_EXSTYLE: return LONG_PTR(window->ExStyle);
    case GWL_ID: return window->Id;
    case GWLP_USERDATA: return window->UserData;
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) {
  WINDOW* window = Find(handle);
  if (!window) return 0;
  LONG_PTR old = GetWindowLongPtrW(handle, index);
  switch (index) {
    // Just the bits are written: changing WS_VISIBLE or WS_DISABLED here sends no message and
    // tells no driver. ShowWindow and EnableWindow do that.
    case GWL_STYLE: window->Style = DWORD(value); break;
    case GWL_EXSTYLE: window->ExStyle = DWORD(value); break;
    case GWL_ID: window->Id = int(value); break;
    case GWLP_USERDATA: window->UserData = value; break;
    default: return 0;
  }
  // Border styles move the client origin, so open DCs are placed anew.
  RetargetDCs(Top(*window));
  return old;
}

int GetDlgCtrlID(HWND handle) {
  WINDOW* window = Find(handle);
  return window && window->Parent ? window->Id : 0;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  // Leaves an empty string should the message write nothing.
  buffer[0] = 0;
  return int(SendMessageW(window, WM_GETTEXT, WPARAM(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) { return int(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!Find(window)) return FALSE;
  // Sent as a message, so that a control can take the text in its own procedure.
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}
