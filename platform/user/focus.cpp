// Activation of top-level windows, the keyboard focus, mouse capture, key state and
// accelerator tables.
#include <platform/user/window_manager.h>

#include <algorithm>

namespace PLATFORM::USER {
namespace {

constexpr UINT DOUBLE_CLICK_MS = 500;

std::vector<std::unique_ptr<ACCEL_TABLE>>& AccelTables() { return Registry().AccelTables; }

bool CanBeActive(HWND handle) {
  WINDOW* window = Find(handle);
  return window && IsTopLevel(*window) && !window->Destroying &&
         (window->Style & WS_VISIBLE) && !(window->Style & WS_DISABLED);
}

// Picks who becomes active when a window leaves: its owner first, so that closing a dialog returns
// to the window it belongs to, then the window most recently active, then another top-level window
// that can be.
HWND NextToActivate(HWND leaving) {
  STATE& state = State();
  WINDOW* window = Find(leaving);
  if (window && CanBeActive(window->Owner)) return window->Owner;
  for (HWND candidate : state.ActivationOrder) {
    if (candidate != leaving && CanBeActive(candidate)) return candidate;
  }
  for (HWND candidate : state.TopLevels) {
    if (candidate != leaving && CanBeActive(candidate)) return candidate;
  }
  return nullptr;
}

void SetNativeCaptureOf(HWND window, bool on) {
  WINDOW* found = Find(window);
  if (!found) return;
  WINDOW& top = Top(*found);
  if (top.Top->Native) Driver().SetNativeCapture(top.Top->Native, on);
}

// The focus is cleared before the message goes out, so a handler that calls SetFocus is not undone
// afterwards.
void KillFocus() {
  STATE& state = State();
  HWND old = state.Focus;
  if (!old) return;
  state.Focus = nullptr;
  Send(old, WM_KILLFOCUS, 0, 0);
}

// An accelerator took the key press last taken from the queue: the text the desktop made for
// it, queued or still to come, is dropped.
void SwallowTextOfTakenKey() {
  STATE& state = State();
  std::uint32_t serial = state.TakenKeySerial;
  if (serial == 0) return;
  // Text not yet queued can't be erased below; the serial kept here marks it for when it comes.
  state.AcceleratedKeySerial = serial;
  auto& queue = state.Queue;
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [&](const QUEUED_MESSAGE& q) {
                               return q.FromText && q.KeySerial == serial;
                             }),
              queue.end());
}

BYTE ModifierState() {
  BYTE state = 0;
  if (GetKeyState(VK_SHIFT) < 0) state |= FSHIFT;
  if (GetKeyState(VK_CONTROL) < 0) state |= FCONTROL;
  if (GetKeyState(VK_MENU) < 0) state |= FALT;
  return state;
}

bool AcceleratorMatches(const ACCEL& entry, const MSG& message) {
  bool key = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  bool character = message.message == WM_CHAR || message.message == WM_SYSCHAR;
  if (entry.key != message.wParam) return false;
  if (entry.fVirt & FVIRTKEY) {
    // The modifiers must match exactly: an entry with FCONTROL for S takes Ctrl+S but not
    // Ctrl+Shift+S, where ModifierState also has FSHIFT.
    return key && (entry.fVirt & (FSHIFT | FCONTROL | FALT)) == ModifierState();
  }
  return character && ((entry.fVirt & FALT) != 0) == (message.message == WM_SYSCHAR);
}

}  // namespace

// Makes a top-level window the active one, moves it to the front of the activation order and tells
// both windows. The state is complete before the first message, since handlers may call back into
// this code.
void Activate(HWND top, WORD how) {
  STATE& state = State();
  WINDOW* window = Find(top);
  if (!window || !IsTopLevel(*window) || state.Active == top) return;
  HWND old = state.Active;
  state.Active = top;
  auto& order = state.ActivationOrder;
  order.erase(std::remove(order.begin(), order.end(), top), order.end());
  order.insert(order.begin(), top);
  if (window->Top->Native) Driver().FocusNativeWindow(window->Top->Native);
  if (old) Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(top));
  // The old window's handler may have activated another window or destroyed this one; a
  // WM_ACTIVATE now would then contradict the state.
  if (state.Active != top) return;
  Send(top, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
}

void ActivateAnother(HWND leaving) {
  STATE& state = State();
  if (HWND next = NextToActivate(leaving)) {
    Activate(next, WA_ACTIVE);
    return;
  }
  if (state.Active != leaving) return;
  state.Active = nullptr;
  Send(leaving, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  if (IsWithin(state.Focus, leaving)) KillFocus();
}

// Takes a window that goes away out of the input state. It has to run while the handle can still
// be found: SetNativeCaptureOf does nothing for one that can't, and the desktop's capture would
// stay.
void ForgetInputState(HWND window) {
  STATE& state = State();
  if (state.Active == window) ActivateAnother(window);
  if (state.Active == window) state.Active = nullptr;
  if (IsWithin(state.Focus, window)) state.Focus = nullptr;
  if (IsWithin(state.Capture, window)) {
    SetNativeCaptureOf(state.Capture, false);
    state.Capture = nullptr;
  }
}

// Follows the desktop's focus. When the desktop reports the focus that Activate itself asked for,
// Activate finds the window already active and returns.
void NativeFocusChanged(HWND topLevel, bool gained) {
  STATE& state = State();
  WINDOW* top = Find(topLevel);
  if (!top || !IsTopLevel(*top) || IsFramelessPopup(*top)) return;
  if (gained) {
    if (!(top->Style & WS_VISIBLE)) return;
    // A disabled window can't be active; the activation goes to a popup it owns, such as a modal
    // dialog.
    if (top->Style & WS_DISABLED) {
      ActivateOwnedPopup(topLevel);
    } else {
      Activate(topLevel, WA_ACTIVE);
    }
    return;
  }
  // Once Activate has moved on to another window, a report that the old one lost the focus changes
  // nothing.
  if (state.Active != topLevel) return;
  state.Active = nullptr;
  Send(topLevel, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  if (IsWithin(state.Focus, topLevel)) SetFocus(nullptr);
}

// Keys go to the focus window, or to the active one when none has the focus. A disabled focus
// window yields null rather than passing the key on to the active window.
HWND KeyTarget() {
  STATE& state = State();
  HWND target = Find(state.Focus) ? state.Focus : state.Active;
  WINDOW* window = Find(target);
  return window && IsEffectivelyEnabled(*window) ? target : nullptr;
}

void ActivateOwnedPopup(HWND owner) {
  for (HWND candidate : State().ActivationOrder) {
    WINDOW* window = Find(candidate);
    if (!window || window->Owner != owner || !CanBeActive(candidate)) continue;
    Activate(candidate, WA_ACTIVE);
    // Activate returns early for a popup that is already active, without asking for the native
    // focus, so it is asked for here. The handle is looked up again because handlers may have
    // destroyed the window.
    if ((window = Find(candidate)) && window->Top->Native) {
      Driver().FocusNativeWindow(window->Top->Native);
    }
    // Activate reorders the list this loop walks, so the loop must end here.
    return;
  }
}

// Walks down from the top-level window one child per round, trying the last child in the list
// first, so that of overlapping siblings the later one wins. Hidden and disabled children are
// passed over, leaving the point to a sibling or to the parent.
HWND DeepestWindowAt(WINDOW& top, POINT point) {
  WINDOW* at = &top;
  bool descended = true;
  while (descended) {
    descended = false;
    for (auto child = at->Children.rbegin(); child != at->Children.rend(); ++child) {
      WINDOW* c = Find(*child);
      if (!c || !(c->Style & WS_VISIBLE) || (c->Style & WS_DISABLED)) continue;
      if (!Contains(c->Rect, point)) continue;
      RECT frame = FrameOf(*c);
      // The point moves into the child's client area: x 50 in a child at 10 with a frame of 2
      // becomes 38.
      point = {point.x - c->Rect.left - frame.left, point.y - c->Rect.top - frame.top};
      at = c;
      descended = true;
      break;
    }
  }
  return at->Handle;
}

UINT Normalised(UINT key) {
  switch (key) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return key & 0xFF;
  }
}

// Key state moves as messages are taken from the queue, so GetKeyState answers for the message
// being handled rather than for the keyboard at that moment.
void TookFromQueue(const QUEUED_MESSAGE& queued) {
  STATE& state = State();
  const MSG& message = queued.Message;
  auto key = std::size_t(message.wParam & 0xFF);
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      state.KeysTaken[key] = true;
      state.TakenKeySerial = queued.KeySerial;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: state.KeysTaken[key] = false; break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: state.KeysTaken[VK_LBUTTON] = true; break;
    case WM_LBUTTONUP: state.KeysTaken[VK_LBUTTON] = false; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: state.KeysTaken[VK_RBUTTON] = true; break;
    case WM_RBUTTONUP: state.KeysTaken[VK_RBUTTON] = false; break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: state.KeysTaken[VK_MBUTTON] = true; break;
    case WM_MBUTTONUP: state.KeysTaken[VK_MBUTTON] = false; break;
    default: break;
  }
}

}  // namespace PLATFORM::USER

using namespace PLATFORM;
using namespace PLATFORM::USER;

HWND SetFocus(HWND handle) {
  STATE& state = State();
  HWND original = state.Focus;
  if (!handle) {
    KillFocus();
    return original;
  }
  WINDOW* window = Find(handle);
  // A hidden child may take the focus (only a disabled or a foreign window is refused); its
  // top-level window must be on the screen to be activated.
  if (!window || window->Destroying || !IsEffectivelyVisible(Top(*window)) ||
      !IsEffectivelyEnabled(*window)) {
    return nullptr;
  }
  if (handle == original) return original;
  HWND top = Top(*window).Handle;
  if (state.Active != top) {
    // Activation sends messages, whose handlers may destroy the window or move the focus, so both
    // are looked at afresh afterwards.
    Activate(top, WA_ACTIVE);
    if (!Find(handle)) return original;
    if (state.Focus == handle) return handle;
  }
  // As on Windows, the answer is the window the focus leaves now: after an activation, the
  // window the activation gave it to (the window itself when that was all).
  HWND previous = state.Focus;
  state.Focus = handle;
  if (previous) Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
  // Skipped when the WM_KILLFOCUS handler moved the focus on, so that no window is told of a focus
  // it has already lost.
  if (state.Focus == handle) Send(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() { return State().Focus; }

HWND GetActiveWindow() { return State().Active; }

HWND SetCapture(HWND handle) {
  STATE& state = State();
  if (!Find(handle)) return nullptr;
  HWND old = state.Capture;
  if (old == handle) return old;
  state.Capture = handle;
  // Released before the new capture is taken: with both windows in one top-level window, the other
  // order would let go of what was just captured.
  if (old) SetNativeCaptureOf(old, false);
  SetNativeCaptureOf(handle, true);
  if (old) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
  return old;
}

BOOL ReleaseCapture() {
  STATE& state = State();
  HWND old = state.Capture;
  if (!old) return TRUE;
  // Cleared before the message, so a handler that releases again finds nothing to do.
  state.Capture = nullptr;
  SetNativeCaptureOf(old, false);
  Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return State().Capture; }

short GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  // A key held down gives 0x8000, negative as a short, which is what ModifierState tests; the
  // toggle bit stays clear.
  return State().KeysTaken[Normalised(UINT(virtualKey))] ? short(-0x8000) : short(0);
}

UINT GetDoubleClickTime() { return DOUBLE_CLICK_MS; }

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = State().Cursor;
  return TRUE;
}

HACCEL CreateAcceleratorTableA(ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto table = std::make_unique<ACCEL_TABLE>();
  table->Entries.assign(entries, entries + count);
  std::uint32_t number = AllocateHandle(HANDLE_KIND::ACCEL, table.get());
  if (number == 0) return nullptr;
  AccelTables().push_back(std::move(table));
  return ToHandle<HACCEL>(number);
}

BOOL DestroyAcceleratorTable(HACCEL handle) {
  auto* table = Lookup<ACCEL_TABLE>(handle, HANDLE_KIND::ACCEL);
  if (!table) return FALSE;
  // The handle goes first, so that it does not refer to a freed table.
  ReleaseHandle(reinterpret_cast<std::uintptr_t>(handle));
  auto& tables = AccelTables();
  tables.erase(std::find_if(tables.begin(), tables.end(),
                            [&](const auto& owned) { return owned.get() == table; }));
  return TRUE;
}

int TranslateAcceleratorA(HWND window, HACCEL handle, MSG* message) {
  auto* table = Lookup<ACCEL_TABLE>(handle, HANDLE_KIND::ACCEL);
  if (!table || !message || !Find(window)) return 0;
  for (const ACCEL& entry : table->Entries) {
    if (!AcceleratorMatches(entry, *message)) continue;
    if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) {
      // Done before the command is sent, as its handler may run a message loop that would take the
      // text or another key from the queue.
      SwallowTextOfTakenKey();
    }
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
    return 1;
  }
  return 0;
}

int TranslateAcceleratorW(HWND window, HACCEL handle, MSG* message) {
  return TranslateAcceleratorA(window, handle, message);
}

BOOL MessageBeep(UINT) {
  Driver().Beep();
  return TRUE;
}
