// The headless display driver and its test API.
#include <platform/headless/headless.h>

#include <platform/gdi/surface.h>
#include <platform/kernel/utf.h>
#include <platform/start.h>
#include <platform/user/user.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

namespace HEADLESS {
namespace {

using PLATFORM::NATIVE_WINDOW;
namespace INPUT = PLATFORM::INPUT;

// A desktop held in memory. Native windows are NATIVE_STATE records, and input and test steps wait
// as closures in two queues that the program's own message loop drains through WaitEvents and
// PollEvents. Calls from the window manager only change these records; the test functions further
// down queue events that report back through INPUT, or read the records directly.
class HEADLESS_DRIVER final : public PLATFORM::DISPLAY_DRIVER {
 public:
  SIZE ScreenSize() override { return SCREEN_SIZE; }
  RECT FrameInsets() override { return FRAME_INSETS; }
  bool ShowsWindowPixels() override { return WindowPixels; }

  NATIVE_WINDOW CreateNativePopup(HWND window, RECT client, NATIVE_WINDOW owner) override {
    // The opaque NATIVE_WINDOW is really a NATIVE_STATE pointer, so the cast gives back the record
    // just made.
    auto* native = static_cast<NATIVE_STATE*>(CreateNativeWindow(window, std::string(), client));
    native->Popup = true;
    if (auto* ownerState = Of(owner)) native->Owner = ownerState->Window;
    return native;
  }
  // The new window is not yet in ZOrder, so the mouse cannot find it until it is shown or focused.
  // Each record has its own allocation, so the returned pointer stays good when Natives grows.
  NATIVE_WINDOW CreateNativeWindow(HWND window, const std::string& title, RECT client) override {
    auto native = std::make_unique<NATIVE_STATE>();
    native->Window = window;
    native->Title = title;
    native->Client = client;
    Natives.push_back(std::move(native));
    return Natives.back().get();
  }
  void DestroyNativeWindow(NATIVE_WINDOW native) override {
    auto* state = Of(native);
    if (!state) return;
    // ZOrder and Focused hold plain pointers to the record, so they must let go of it before
    // Natives frees it.
    std::erase(ZOrder, state);
    if (Focused == state) Focused = nullptr;
    std::erase_if(Natives, [&](const auto& owned) { return owned.get() == state; });
  }
  void ShowNativeWindow(NATIVE_WINDOW native, bool visible) override {
    if (auto* state = Of(native)) {
      state->Visible = visible;
      // Showing also brings the window to the top. A hidden one keeps its place in ZOrder and is
      // passed over by its Visible flag.
      if (visible) Raise(state);
      if (!visible && Focused == state) Focused = nullptr;
    }
  }
  void SetNativeTitle(NATIVE_WINDOW native, const std::string& title) override {
    if (auto* state = Of(native)) state->Title = title;
  }
  void SetNativeRect(NATIVE_WINDOW native, RECT client) override {
    if (auto* state = Of(native)) state->Client = client;
  }
  void SetNativeMinimumSize(NATIVE_WINDOW native, SIZE client) override {
    if (auto* state = Of(native)) state->MinimumSize = client;
  }
  void SetNativeOwner(NATIVE_WINDOW native, NATIVE_WINDOW owner) override {
    auto* owned = Of(native);
    auto* by = Of(owner);
    // A null or unknown owner clears the link.
    if (owned) owned->Owner = by ? by->Window : nullptr;
  }
  void SetNativeIcon(NATIVE_WINDOW native, const std::uint32_t* pixels, int width,
                     int height) override {
    if (auto* state = Of(native)) state->HasIcon = pixels && width > 0 && height > 0;
  }
  void SetNativeEnabled(NATIVE_WINDOW native, bool enabled) override {
    if (auto* state = Of(native)) state->Enabled = enabled;
  }
  // Changes the driver's records only; FocusNative is the one that plays the user and reports the
  // change through INPUT::Focus.
  void FocusNativeWindow(NATIVE_WINDOW native) override {
    if (auto* state = Of(native)) {
      Focused = state;
      Raise(state);
    }
  }
  // Keeps a count and the last dirty rectangle but no pixels; Capture reads those from the window
  // manager's surface.
  void Present(NATIVE_WINDOW native, const std::uint32_t*, int, int, int, RECT dirty) override {
    if (auto* state = Of(native)) {
      ++state->Presents;
      state->LastDirty = dirty;
    }
  }
  void SetNativeCapture(NATIVE_WINDOW native, bool on) override {
    if (auto* state = Of(native)) state->Captured = on;
  }

  // Ignores the timeout and does one thing per call: a pending event, else the next step, else
  // quitting. A step therefore runs only when the input queued before it has been delivered. If a
  // step calls Click, the next three calls deliver its move, press and release, and the fourth
  // runs the following step.
  bool WaitEvents(int) override {
    if (DeliverOne()) return true;
    if (!Steps.empty()) {
      // Taken off the queue before it runs, because a step may add steps or enter a nested message
      // loop that comes back here.
      auto step = std::move(Steps.front());
      Steps.pop_front();
      step();
      return true;
    }
    // With no input and no steps left nothing could wake the program, so its loop is told to quit
    // and the test can ask RanOutOfSteps.
    RanOut = true;
    PostQuitMessage(0);
    return true;
  }
  // Delivers input only; steps wait for WaitEvents.
  void PollEvents() override { DeliverOne(); }

  void SetClipboardText(const std::string& utf8) override {
    ClipboardText = utf8;
    // The clipboard holds either text or typed items, so setting one drops the other.
    ClipboardData.reset();
  }
  std::string GetClipboardText() override { return ClipboardText; }
  void SetClipboardData(std::vector<PLATFORM::CLIPBOARD_ITEM> items) override {
    // A refusal leaves the earlier contents as they were, which HoldsClipboardData then reports.
    if (RefusesClipboardData) return;
    ClipboardText.clear();
    ClipboardData = std::move(items);
  }
  bool HoldsClipboardData() override { return ClipboardData.has_value(); }
  void SetPrimarySelectionText(const std::string& utf8) override { PrimaryText = utf8; }
  std::string GetPrimarySelectionText() override { return PrimaryText; }

  void Beep() override { ++BeepCount; }
  void SetNativeCursor(UINT_PTR systemCursor) override { ShownCursorId = systemCursor; }

  // Resets everything except WindowPixels, which Install sets before calling this.
  void Clear() {
    Natives.clear();
    ZOrder.clear();
    Focused = nullptr;
    Pending.clear();
    Steps.clear();
    RanOut = false;
    Boxes.clear();
    BeepCount = 0;
    ShownCursorId = 0;
    ClipboardText.clear();
    ClipboardData.reset();
    RefusesClipboardData = false;
    PrimaryText.clear();
    Cursor = {};
  }

  bool DeliverOne() {
    if (Pending.empty()) return false;
    // Moved out and popped first, since the event may run a nested loop that delivers the ones
    // behind it.
    auto event = std::move(Pending.front());
    Pending.pop_front();
    event();
    return true;
  }

  // Compares addresses without following `native`, so a pointer to a destroyed window, or null,
  // just gives nullptr.
  NATIVE_STATE* Of(NATIVE_WINDOW native) {
    for (auto& owned : Natives) {
      if (owned.get() == native) return owned.get();
    }
    return nullptr;
  }
  NATIVE_STATE* OfWindow(HWND window) {
    for (auto& owned : Natives) {
      if (owned->Window == window) return owned.get();
    }
    return nullptr;
  }
  void Raise(NATIVE_STATE* state) {
    // Erasing first keeps a window from being listed twice; one not listed yet is simply added.
    std::erase(ZOrder, state);
    ZOrder.insert(ZOrder.begin(), state);
  }
  // The native window that gets the mouse at the cursor: the captured one, else the topmost
  // visible one under it.
  NATIVE_STATE* UnderCursor() {
    // Capture is tried first and ignores the cursor's position, so a drag that leaves the window
    // still reaches it.
    for (NATIVE_STATE* state : ZOrder) {
      if (state->Captured && state->Visible) return state;
    }
    for (NATIVE_STATE* state : ZOrder) {
      const RECT& c = state->Client;
      // Client is half-open and excludes the frame: a window from 100 to 200 takes x 100 to 199.
      if (state->Visible && Cursor.x >= c.left && Cursor.x < c.right && Cursor.y >= c.top &&
          Cursor.y < c.bottom) {
        return state;
      }
    }
    return nullptr;
  }

  std::vector<std::unique_ptr<NATIVE_STATE>> Natives;
  std::vector<NATIVE_STATE*> ZOrder;  // topmost first
  NATIVE_STATE* Focused = nullptr;
  std::deque<std::function<void()>> Pending;
  std::deque<std::function<void()>> Steps;
  bool RanOut = false;
  std::vector<MESSAGE_BOX> Boxes;
  UINT_PTR ShownCursorId = 0;
  int BeepCount = 0;
  std::string ClipboardText;
  std::optional<std::vector<PLATFORM::CLIPBOARD_ITEM>> ClipboardData;  // in place of the text
  bool RefusesClipboardData = false;
  std::string PrimaryText;
  POINT Cursor{};
  bool WindowPixels = true;
};

// One driver serves the whole process; Install clears it instead of making another.
HEADLESS_DRIVER& Desktop() {
  static HEADLESS_DRIVER driver;
  return driver;
}

// The record behind MessageBoxes, kept by the window manager's watch.
void BoxOpened(HWND box, HWND owner, std::u16string_view text, std::u16string_view caption) {
  Desktop().Boxes.push_back({box, owner, PLATFORM::KERNEL::Utf16ToUtf8(text),
                             PLATFORM::KERNEL::Utf16ToUtf8(caption), true});
}

void BoxClosed(HWND box) {
  auto& boxes = Desktop().Boxes;
  // Searched from the newest, so that an older box with the same handle keeps its record. Closed
  // boxes stay listed.
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    if (it->Box == box && it->Open) {
      it->Open = false;
      return;
    }
  }
}

// Only queues the event; nothing happens until the driver delivers it.
void Inject(std::function<void()> event) { Desktop().Pending.push_back(std::move(event)); }

// Runs `deliver` with the native window under the cursor and the cursor in its client
// coordinates.
template <typename DELIVER>
void AtCursor(DELIVER deliver) {
  // The window is looked up on delivery, not when the call is made, so it reflects the moves
  // queued earlier. With the client's left edge at 100 and the cursor at 130, `deliver` gets x 30.
  // With no window there the event is dropped.
  Inject([deliver] {
    HEADLESS_DRIVER& desktop = Desktop();
    NATIVE_STATE* native = desktop.UnderCursor();
    if (!native) return;
    deliver(native->Window, desktop.Cursor.x - native->Client.left,
            desktop.Cursor.y - native->Client.top);
  });
}

POINT ScreenPoint(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  return point;
}

// The text a desktop makes for a key with these modifiers (a US keyboard layout).
std::u16string TextOfKey(UINT key, unsigned modifiers) {
  // Control suppresses the text, as its combinations are commands; Alt does not.
  if (modifiers & CONTROL) return {};
  bool shift = modifiers & SHIFT;
  if (key >= 'A' && key <= 'Z') return {char16_t(shift ? key : key - 'A' + 'a')};
  // The string is indexed by digit: Shift with 2 gives the character at index 2, '@'.
  if (key >= '0' && key <= '9') return {shift ? u")!@#$%^&*("[key - '0'] : char16_t(key)};
  if (key == VK_SPACE) return u" ";
  // Other keys, Return and Tab among them, send key events without text from here.
  return {};
}

// PressKey presses these in this order and releases them in reverse.
constexpr struct {
  unsigned Modifier;
  UINT Key;
} MODIFIER_KEYS[] = {{SHIFT, VK_SHIFT}, {CONTROL, VK_CONTROL}, {ALT, VK_MENU}};

// Letters, digits, space and a few control characters become full key presses. A carriage return
// is dropped, so a CR LF pair presses Return once.
void PressKeyOf(char32_t c) {
  switch (c) {
    case U'\n': PressKey(VK_RETURN); return;
    case U'\t': PressKey(VK_TAB); return;
    case U'\b': PressKey(VK_BACK); return;
    case U'\r': return;
    case U' ': PressKey(VK_SPACE); return;
    default: break;
  }
  // Letter key codes are the capital letters, so 'a' and 'A' press the same key and differ only in
  // Shift.
  if (c >= U'a' && c <= U'z') return PressKey(UINT(c - U'a' + U'A'));
  if (c >= U'A' && c <= U'Z') return PressKey(UINT(c), SHIFT);
  if (c >= U'0' && c <= U'9') return PressKey(UINT(c));
  std::u16string text;
  // Anything else arrives as text with no key events, even '!', which Shift and 1 could type. A
  // character beyond 16 bits becomes a surrogate pair in one event.
  PLATFORM::KERNEL::AppendUtf16(text, c);
  Inject([text] { INPUT::Text(text); });
}

}  // namespace

// The driver is set before the window manager is reset and the classes are registered. Clear comes
// last, so whatever those steps left in the driver goes too.
void Install(const OPTIONS& options) {
  PLATFORM::SetDriver(&Desktop());
  PLATFORM::USER::ResetWindowManager();
  Desktop().WindowPixels = options.WindowPixels;
  PLATFORM::USER::WatchMessageBoxes({BoxOpened, BoxClosed});
  PLATFORM::RegisterSystemClasses();
  Desktop().Clear();
}

void AddStep(std::function<void()> step) { Desktop().Steps.push_back(std::move(step)); }

bool RanOutOfSteps() { return Desktop().RanOut; }

bool InputPending() { return !Desktop().Pending.empty(); }

// Nothing in this loop takes events off Pending, so it relies on PeekMessageA to have the driver
// deliver them. An event need not produce a message, so an empty peek ends the loop only when
// Pending is empty as well.
int PumpMessages() {
  int count = 0;
  MSG message;
  for (;;) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Posted again so that an outer message loop sees the quit too; it is not counted.
        PostQuitMessage(int(message.wParam));
        return count;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
      ++count;
    } else if (Desktop().Pending.empty()) {
      return count;
    }
  }
}

void MoveMouse(int screenX, int screenY) {
  Inject([screenX, screenY] {
    // The cursor moves even when no window lies there, and before the lookup, so the window at the
    // new position gets the move.
    Desktop().Cursor = {screenX, screenY};
    NATIVE_STATE* native = Desktop().UnderCursor();
    if (native) {
      INPUT::MouseMove(native->Window, screenX - native->Client.left,
                       screenY - native->Client.top);
    }
  });
}

void MoveMouse(HWND window, int clientX, int clientY) {
  // Converted at the call, not on delivery: if an event queued earlier moves the window, the
  // pointer still goes to the old screen point.
  POINT point = ScreenPoint(window, clientX, clientY);
  MoveMouse(point.x, point.y);
}

void PressButton(MOUSE_BUTTON button) {
  AtCursor([button](HWND w, int x, int y) { INPUT::MouseButton(w, button, true, x, y); });
}

void ReleaseButton(MOUSE_BUTTON button) {
  AtCursor([button](HWND w, int x, int y) { INPUT::MouseButton(w, button, false, x, y); });
}

void Click(HWND window, int clientX, int clientY, MOUSE_BUTTON button) {
  MoveMouse(window, clientX, clientY);
  PressButton(button);
  ReleaseButton(button);
}

void Drag(HWND window, POINT from, POINT to, MOUSE_BUTTON button, int steps) {
  // At least one step, as the loop divides by it and must end on `to`.
  steps = std::max(steps, 1);
  MoveMouse(window, from.x, from.y);
  PressButton(button);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last move land exactly on `to`: from 10 to 40 in 3
    // steps gives 20, 30 and 40.
    MoveMouse(window, from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  }
  ReleaseButton(button);
}

void Wheel(int notches) {
  // Two notches are sent as 240, as WHEEL_DELTA is 120.
  AtCursor([notches](HWND w, int x, int y) { INPUT::MouseWheel(w, notches * WHEEL_DELTA, x, y); });
}

void HorizontalWheel(int notches) {
  AtCursor([notches](HWND w, int x, int y) {
    INPUT::MouseHorizontalWheel(w, notches * WHEEL_DELTA, x, y);
  });
}

void KeyDown(UINT virtualKey) {
  Inject([virtualKey] { INPUT::Key(virtualKey, true); });
}

void KeyUp(UINT virtualKey) {
  Inject([virtualKey] { INPUT::Key(virtualKey, false); });
}

// Queues the events in the order a keyboard makes them. 'A' with SHIFT gives five: Shift down, A
// down, the text "A", A up, Shift up.
void PressKey(UINT virtualKey, unsigned modifiers) {
  for (const auto& m : MODIFIER_KEYS) {
    if (modifiers & m.Modifier) KeyDown(m.Key);
  }
  KeyDown(virtualKey);
  std::u16string text = TextOfKey(virtualKey, modifiers);
  if (!text.empty()) Inject([text] { INPUT::Text(text); });
  KeyUp(virtualKey);
  for (auto m = std::rbegin(MODIFIER_KEYS); m != std::rend(MODIFIER_KEYS); ++m) {
    if (modifiers & m->Modifier) KeyUp(m->Key);
  }
}

void TypeText(std::string_view utf8) {
  // NextCodePoint moves `at` past the bytes it read.
  for (std::size_t at = 0; at < utf8.size();) PressKeyOf(PLATFORM::KERNEL::NextCodePoint(utf8, at));
}

void ResizeWindow(HWND topLevel, WPARAM edge, RECT proposed) {
  Inject([topLevel, edge, proposed] {
    // The window may have been destroyed by events delivered since this one was queued.
    if (!IsWindow(topLevel)) return;
    // `proposed` is the outer frame, and the rectangle that comes back, not the proposed one, is
    // what gets applied. Taking off the insets leaves the client area: a frame edge at 100 with a
    // left inset of 8 would put the client at 108.
    RECT taken = INPUT::Sizing(topLevel, edge, proposed);
    RECT client{taken.left + FRAME_INSETS.left, taken.top + FRAME_INSETS.top,
                taken.right - FRAME_INSETS.right, taken.bottom - FRAME_INSETS.bottom};
    // Updated before Moved reports it, so code that runs in response finds the new rectangle in
    // the driver.
    if (NATIVE_STATE* native = Desktop().OfWindow(topLevel)) native->Client = client;
    INPUT::Moved(topLevel, client);
  });
}

void PressCloseBox(HWND topLevel) {
  Inject([topLevel] { INPUT::Close(topLevel); });
}

void FocusNative(HWND topLevel) {
  Inject([topLevel] {
    HEADLESS_DRIVER& desktop = Desktop();
    NATIVE_STATE* native = desktop.OfWindow(topLevel);
    // Focusing the focused window again sends no events.
    if (!native || desktop.Focused == native) return;
    NATIVE_STATE* old = desktop.Focused;
    // The driver's state changes before either report, so handlers already see the new focus; the
    // old window hears of its loss first.
    desktop.Focused = native;
    desktop.Raise(native);
    if (old) INPUT::Focus(old->Window, false);
    // Uses the copied handle, so `native` is not read after the first report, whose handlers might
    // destroy it.
    INPUT::Focus(topLevel, true);
  });
}

COLORREF IMAGE::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return CLR_INVALID;
  return PLATFORM::GDI::ToColorRef(Pixels[std::size_t(y) * Width + x]);
}

IMAGE Capture(HWND window) {
  // Throws instead of returning an empty image, which would look like a hidden window.
  if (!Desktop().WindowPixels) {
    throw std::logic_error("HEADLESS::Capture: the display was installed without window pixels");
  }
  HWND top = GetTopLevelWindow(window);
  const PLATFORM::GDI::PIXEL_SURFACE* surface = PLATFORM::USER::SurfaceOf(top);
  RECT client;
  if (!surface || !IsWindowVisible(top) || !GetClientRect(window, &client)) return {};
  POINT origin = ScreenPoint(window, 0, 0);
  POINT topOrigin = ScreenPoint(top, 0, 0);
  // The surface belongs to the top-level window, so a child is cut out at its offset: for one at
  // (20, 30), image pixel (0, 0) is surface pixel (20, 30).
  int dx = origin.x - topOrigin.x, dy = origin.y - topOrigin.y;
  IMAGE image{client.right, client.bottom, {}};
  // Starts black; whatever part of the window lies outside the surface stays so.
  image.Pixels.assign(std::size_t(image.Width) * image.Height, 0);
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      int sx = x + dx, sy = y + dy;
      if (sx < 0 || sy < 0 || sx >= surface->Width || sy >= surface->Height) continue;
      image.Pixels[std::size_t(y) * image.Width + x] =
          surface->Pixels[std::ptrdiff_t(sy) * surface->Stride + sx];
    }
  }
  return image;
}

// Points into the driver, so it holds only until the window is destroyed or Install runs again.
const NATIVE_STATE* Native(HWND topLevel) { return Desktop().OfWindow(topLevel); }

HWND FocusedNative() { return Desktop().Focused ? Desktop().Focused->Window : nullptr; }

HWND OpenPopup() {
  // ZOrder starts at the top, so with nested popups the topmost visible one is returned.
  for (const NATIVE_STATE* state : Desktop().ZOrder) {
    if (state->Popup && state->Visible) return state->Window;
  }
  return nullptr;
}

// A live view, not a snapshot: entries are added and marked closed as boxes come and go.
const std::vector<MESSAGE_BOX>& MessageBoxes() { return Desktop().Boxes; }

int Beeps() { return Desktop().BeepCount; }
UINT_PTR ShownCursor() { return Desktop().ShownCursorId; }

// Goes through the driver's setter so that typed items are dropped as well.
void SetClipboard(const std::string& utf8) { Desktop().SetClipboardText(utf8); }

std::string Clipboard() { return Desktop().ClipboardText; }

std::optional<std::string> ClipboardItem(const std::string& type) {
  const auto& data = Desktop().ClipboardData;
  // A clipboard holding plain text has no items, so the answer is nullopt, as for a type not
  // offered.
  if (!data) return std::nullopt;
  for (const PLATFORM::CLIPBOARD_ITEM& item : *data) {
    if (item.Type == type) return item.Bytes;
  }
  return std::nullopt;
}

// Stays in force until it is changed or Install runs again.
void RefuseClipboardData(bool refuse) { Desktop().RefusesClipboardData = refuse; }

// In the order the items were set; empty when the clipboard holds text.
std::vector<std::string> ClipboardTypes() {
  std::vector<std::string> types;
  if (const auto& data = Desktop().ClipboardData) {
    for (const PLATFORM::CLIPBOARD_ITEM& item : *data) types.push_back(item.Type);
  }
  return types;
}

void SetPrimarySelection(const std::string& utf8) { Desktop().PrimaryText = utf8; }

std::string PrimarySelection() { return Desktop().PrimaryText; }

}  // namespace HEADLESS
