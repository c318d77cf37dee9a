// Desktop events from a display driver, turned into queued messages and routed as Windows does.
#include <platform/input.h>
#include <platform/user/window_manager.h>

#include <algorithm>
#include <cstdlib>

namespace PLATFORM::INPUT {
namespace {

using namespace PLATFORM::USER;

constexpr LPARAM CONTEXT_ALT = LPARAM(1) << 29;
constexpr LPARAM PREVIOUSLY_DOWN = LPARAM(1) << 30;
constexpr LPARAM RELEASED = LPARAM(1) << 31;

struct BUTTON_INFO {
  UINT Key;
  UINT Down;
  UINT Up;
  UINT DoubleClick;
};

BUTTON_INFO InfoOf(MOUSE_BUTTON button) {
  switch (button) {
    case MOUSE_BUTTON::RIGHT: return {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    case MOUSE_BUTTON::MIDDLE:
      return {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
    default: return {VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  }
}

WPARAM MouseKeyFlags() {
  const auto& keys = State().KeysNow;
  WPARAM flags = 0;
  if (keys[VK_LBUTTON]) flags |= MK_LBUTTON;
  if (keys[VK_RBUTTON]) flags |= MK_RBUTTON;
  if (keys[VK_MBUTTON]) flags |= MK_MBUTTON;
  if (keys[VK_SHIFT]) flags |= MK_SHIFT;
  if (keys[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

// Records where the cursor is; false when the event's window is gone.
bool PlaceCursor(HWND topLevel, int x, int y) {
  WINDOW* top = Find(topLevel);
  if (!top) return false;
  POINT origin = ClientOriginOnScreen(*top);
  State().Cursor = {origin.x + x, origin.y + y};
  return true;
}

HWND WindowUnderCursor(HWND topLevel) {
  WINDOW* top = Find(topLevel);
  if (!top || !(top->Style & WS_VISIBLE) || (top->Style & WS_DISABLED)) return nullptr;
  POINT cursor = State().Cursor;
  POINT origin = ClientOriginOnScreen(*top);
  return DeepestWindowAt(*top, {cursor.x - origin.x, cursor.y - origin.y});
}

HWND MouseTarget(HWND topLevel) {
  HWND capture = State().Capture;
  return Find(capture) ? capture : WindowUnderCursor(topLevel);
}

LPARAM ClientPosition(HWND window) {
  POINT point = State().Cursor;
  ScreenToClient(window, &point);
  return MAKELPARAM(point.x, point.y);
}

// Without the capture, a visible window disabled (a message box's owner) is told the pointer
// is over an error area, with the mouse message it does not get; true when it was.
bool OverDisabled(HWND topLevel, UINT message) {
  WINDOW* top = Find(topLevel);
  if (Find(State().Capture) || !top || !(top->Style & WS_VISIBLE) || !(top->Style & WS_DISABLED)) {
    return false;
  }
  Send(topLevel, WM_SETCURSOR, reinterpret_cast<WPARAM>(topLevel),
       MAKELPARAM(HTERROR, int(message)));
  return true;
}

}  // namespace

void MouseMove(HWND topLevel, int x, int y) {
  if (!PlaceCursor(topLevel, x, y)) return;
  if (OverDisabled(topLevel, WM_MOUSEMOVE)) return;
  HWND target = MouseTarget(topLevel);
  if (!target) return;
  // The window under the pointer picks its shape; a window holding the capture keeps its own.
  if (!State().Capture) Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  if (!Find(target)) return;
  auto& queue = State().Queue;
  if (!queue.empty() && queue.back().Message.message == WM_MOUSEMOVE &&
      queue.back().Message.hwnd == target) {
    queue.pop_back();  // only the latest position of a run of moves matters
  }
  Enqueue(target, WM_MOUSEMOVE, MouseKeyFlags(), ClientPosition(target));
}

// The message of a press. A second press of the same button on the same window within the
// double-click time and rectangle of the first is that button's double click for a class with
// CS_DBLCLKS, as on Windows (down, up, double click, up); a third press starts over, and so
// does a press of another button in between.
UINT Press(HWND target, const BUTTON_INFO& info) {
  STATE& state = State();
  CLICK& last = state.LastClick;
  DWORD now = Now();
  POINT at = state.Cursor;
  bool soon = now - last.Time <= GetDoubleClickTime();
  bool near = std::abs(at.x - last.At.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
              std::abs(at.y - last.At.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  WINDOW* window = Find(target);
  bool wanted = window && window->Class && (window->Class->Style & CS_DBLCLKS);
  if (wanted && last.Button == info.Key && last.Window == target && soon && near) {
    last = {};
    return info.DoubleClick;
  }
  last = {info.Key, target, now, at};
  return info.Down;
}

void MouseButton(HWND topLevel, MOUSE_BUTTON button, bool down, int x, int y) {
  STATE& state = State();
  BUTTON_INFO info = InfoOf(button);
  state.KeysNow[info.Key] = down;
  if (!PlaceCursor(topLevel, x, y)) {
    state.KeysTaken[info.Key] = down;
    return;
  }
  // DefWindowProc's answer to a press there beeps and brings the window's box forward.
  if (OverDisabled(topLevel, down ? info.Down : info.Up)) {
    state.KeysTaken[info.Key] = down;
    return;
  }
  const bool activates = down && !Find(state.Capture);
  HWND target = MouseTarget(topLevel);
  if (!target) {
    state.KeysTaken[info.Key] = down;
    if (activates) Enqueue({Made(topLevel, 0, 0, 0), 0, false, ROUTE::CLICK_ACTIVATION});
    return;
  }
  UINT message = down ? Press(target, info) : info.Up;
  // A press and a release let the window under the pointer pick its shape too, as a move does,
  // with the button's message in WM_SETCURSOR's lParam.
  if (!Find(state.Capture)) {
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, message));
    if (!Find(target)) {
      state.KeysTaken[info.Key] = down;
      return;
    }
  }
  Enqueue({Made(target, message, MouseKeyFlags(), ClientPosition(target)), 0, false,
           ROUTE::AS_ADDRESSED, activates ? topLevel : nullptr});
}

namespace {

void Wheel(UINT message, HWND topLevel, int delta, int x, int y) {
  if (!PlaceCursor(topLevel, x, y)) return;
  HWND target = WindowUnderCursor(topLevel);
  if (!target && Find(State().Capture)) target = State().Capture;
  if (!target) return;
  int clamped = std::clamp(delta, -32768, 32767);
  POINT cursor = State().Cursor;
  Enqueue(target, message, MAKEWPARAM(int(MouseKeyFlags()), clamped),
          MAKELPARAM(cursor.x, cursor.y));
}

}  // namespace

void MouseWheel(HWND topLevel, int delta, int x, int y) {
  Wheel(WM_MOUSEWHEEL, topLevel, delta, x, y);
}

void MouseHorizontalWheel(HWND topLevel, int delta, int x, int y) {
  Wheel(WM_MOUSEHWHEEL, topLevel, delta, x, y);
}

void Key(UINT virtualKey, bool down) {
  STATE& state = State();
  UINT key = Normalised(virtualKey);
  bool wasDown = state.KeysNow[key];
  state.KeysNow[key] = down;
  if (down) {
    state.LastKeyDown = key;
    state.TextKeySerial = ++state.KeySerial;
  } else if (key == state.LastKeyDown) {
    state.TextKeySerial = 0;
  }
  bool alt = state.KeysNow[VK_MENU] || key == VK_MENU;
  bool system = (alt && !state.KeysNow[VK_CONTROL]) || key == VK_F10;
  // Alt released after another key went down with it ends the combination with a WM_KEYUP, as
  // Windows sends it; released alone it is a system key, which would open a menu bar.
  if (key == VK_MENU && down && !wasDown) state.AltAlone = true;
  if (key != VK_MENU && down && state.KeysNow[VK_MENU]) state.AltAlone = false;
  if (key == VK_MENU && !down && !state.AltAlone) system = false;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  if (message == WM_KEYUP) alt = false;  // the context code of WM_KEYUP is always 0
  LPARAM flags = 1 | (alt ? CONTEXT_ALT : 0) | (wasDown ? PREVIOUSLY_DOWN : 0) |
                 (down ? 0 : RELEASED | PREVIOUSLY_DOWN);
  Enqueue({Made(nullptr, message, key, flags), state.KeySerial, false, ROUTE::TO_FOCUS});
}

void Text(const std::u16string& text) {
  STATE& state = State();
  std::uint32_t serial = state.TextKeySerial;
  if (serial != 0 && serial == state.AcceleratedKeySerial) return;
  bool system = state.KeysNow[VK_MENU] && !state.KeysNow[VK_CONTROL];
  for (char16_t unit : text) {
    if (unit < 0x20 || unit == 0x7F) continue;  // control keys come through TranslateMessage
    Enqueue({Made(nullptr, system ? WM_SYSCHAR : WM_CHAR, unit, 1 | (system ? CONTEXT_ALT : 0)),
             serial, true, ROUTE::TO_FOCUS});
  }
}

// The frame being dragged stops at the tracking sizes before the window sees the rectangle.
RECT Sizing(HWND topLevel, WPARAM edge, RECT proposedWindowRect) {
  RECT rect = WithinTrackingSizes(topLevel, edge, proposedWindowRect);
  if (Find(topLevel)) SendMessageW(topLevel, WM_SIZING, edge, reinterpret_cast<LPARAM>(&rect));
  return rect;
}

void Moved(HWND topLevel, RECT client) {
  WINDOW* top = Find(topLevel);
  if (!top || !IsTopLevel(*top)) return;
  RECT frame = FrameOf(*top);
  Move(topLevel,
       {client.left - frame.left, client.top - frame.top, client.right + frame.right,
        client.bottom + frame.bottom},
       true, false);
}

void Close(HWND topLevel) {
  WINDOW* top = Find(topLevel);
  if (!top) return;
  if (top->Style & WS_DISABLED) {
    Driver().Beep();
    ActivateOwnedPopup(topLevel);
    return;
  }
  // The press on the close box activates the window first, as any press on its frame does.
  if (top->Style & WS_VISIBLE) {
    Enqueue({Made(topLevel, 0, 0, 0), 0, false, ROUTE::CLICK_ACTIVATION});
  }
  PostMessageW(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Taken in its turn, so that keys typed before the desktop moved the focus still reach the
// window that had it.
void Focus(HWND topLevel, bool gained) {
  WINDOW* top = Find(topLevel);
  // A menu never becomes active: the desktop focusing one leaves the activation alone.
  if (!top || !IsTopLevel(*top) || IsFramelessPopup(*top)) return;
  Enqueue({Made(topLevel, 0, 0, 0), 0, false,
           gained ? ROUTE::NATIVE_FOCUS_GAINED : ROUTE::NATIVE_FOCUS_LOST});
}

void Exposed(HWND topLevel) {
  WINDOW* top = Find(topLevel);
  if (top && top->Top) MarkAllDirty(*top);
}

}  // namespace PLATFORM::INPUT
