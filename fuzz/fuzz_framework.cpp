// libFuzzer target: the window framework and the window manager on the headless display, fed
// with random sequences of what a program and its user do: create windows and controls, show,
// hide, move, enable and destroy them, focus, capture, keys, typed text, mouse moves, clicks,
// drags and the wheel, frame resizes. Two forms of the framework (each with an edit and a
// button) live for the whole run; the windows an input creates are destroyed at its end.
// After every step the window manager's invariants are checked, and after every input the
// pool; a crash, a sanitizer report, a broken invariant, an error box or an engine block left
// behind is a finding (abort).
#include "fuzz_support.h"

#include <platform/headless/headless.h>
#include <platform/user/window_manager.h>
#include <winapi/forms.h>
#include <winapi/strings.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace FORMS = WINAPI::FORMS;
namespace USER = PLATFORM::USER;

constexpr const char* TARGET = "fuzz_framework";
constexpr UINT KEYS[] = {VK_RETURN, VK_TAB, VK_ESCAPE, VK_SPACE, VK_LEFT, VK_RIGHT, VK_HOME,
                         VK_END, VK_BACK, VK_DELETE, 'A', 'C', 'E', 'V', 'X', '1', VK_F4};

// Does not return, so the checks below may use a pointer right after reporting it as null.
[[noreturn]] void Broken(const char* what) { FUZZ::Finding(TARGET, what); }

// The bytes of one input, read as small numbers; zeros once they are used up.
class READER {
 public:
  // Keeps only the pointer, so the input bytes must outlive the reader.
  READER(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}
  bool More() const { return At < Size; }
  unsigned Byte() { return At < Size ? Data[At++] : 0; }
  // Two bytes reduced to -range / 8 .. range - range / 8 - 1, so positions and sizes can also be
  // negative. With range 400 the result lies in -50 .. 349; two bytes of 1 give 257 - 50 = 207.
  int Coordinate(int range) { return int((Byte() << 8 | Byte()) % unsigned(range)) - range / 8; }
  // The list must not be empty, as its size is the divisor. Step ensures this by adding the
  // lasting windows.
  template <class T>
  const T& Pick(const std::vector<T>& items) { return items[Byte() % items.size()]; }

 private:
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t At = 0;
};

void OnButton(FORMS::THANDLER_VALUES& values) {
  WINAPI::STRINGS::SetText(values.Wnd, "pressed");
}

struct DESKTOP {
  // Runs once for the whole fuzzing run. The second form is created with the first one as its last
  // argument, and only the first is shown here; the other waits until a step picks it for
  // ShowForm.
  DESKTOP() {
    HEADLESS::Install();
    for (const char* caption : {"Fuzz", "Second"}) {
      const HWND form = FORMS::CreateForm(caption, WS_OVERLAPPEDWINDOW, Forms.empty() ? nullptr : Forms[0]);
      const HWND edit = FORMS::CreateControl("edit", "text", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                             WS_EX_CLIENTEDGE, form, {5, 5, 150, 24}, nullptr);
      const HWND button = FORMS::CreateControl("button", "&Go", WS_CHILD | WS_VISIBLE, 0, form,
                                               {5, 40, 80, 24}, OnButton);
      // Alt+E leads to the edit and Alt+G to the button of the same form.
      FORMS::SetAccelerators(form, {{FVIRTKEY | FALT, 'E', edit}, {FVIRTKEY | FALT, 'G', button}});
      Forms.push_back(form);
      Lasting.insert(Lasting.end(), {form, edit, button});
    }
    FORMS::ShowForm(Forms[0], false);
    HEADLESS::PumpMessages();
    // Counted after the startup messages are handled, so that blocks they allocate belong to the
    // base and not to the first input.
    BaseBlocks = storage_pool::LiveBlocks();
  }
  std::vector<HWND> Forms;
  std::vector<HWND> Lasting;  // the forms and their controls
  std::size_t BaseBlocks = 0;
};

bool Contains(const std::vector<HWND>& list, HWND window) {
  return std::find(list.begin(), list.end(), window) != list.end();
}

// Null is a valid value for an owner, the focus or the capture, meaning none; any other handle
// must still be found.
bool IsLiveOrNull(HWND window) { return window == nullptr || USER::Find(window) != nullptr; }

// Cross-checks the window manager's lists in both directions and stops at the first broken rule.
// It expects a settled state, so callers pump the messages first.
void CheckWindowManager(const DESKTOP& desktop) {
  USER::STATE& state = USER::State();
  std::size_t tops = 0;
  for (const auto& w : state.Windows) {
    // The lookup must lead back to this very object; finding some other window under the handle is
    // also a fault.
    if (USER::Find(w->Handle) != w.get()) Broken("a window is not found by its handle");
    if (w->Destroying) Broken("a window is left half destroyed");
    if (w->Parent != nullptr) {
      const USER::WINDOW* parent = USER::Find(w->Parent);
      if (parent == nullptr) Broken("a child of a destroyed parent lives");
      // A count other than 1 catches both a missing child and one listed twice.
      if (std::count(parent->Children.begin(), parent->Children.end(), w->Handle) != 1) {
        Broken("a parent does not list its child once");
      }
    } else {
      ++tops;
      if (!Contains(state.TopLevels, w->Handle)) Broken("a top-level window is not listed");
      if (w->Top == nullptr) Broken("a top-level window has no surface");
    }
    if (!IsLiveOrNull(w->Owner)) Broken("a window is owned by a destroyed window");
    for (HWND child : w->Children) {
      const USER::WINDOW* c = USER::Find(child);
      if (c == nullptr || c->Parent != w->Handle) Broken("a listed child is not a child");
    }
  }
  // Every parentless window was found in the list above, so equal sizes rule out extra entries:
  // three such windows and a list of four would mean one stale or repeated handle.
  if (tops != state.TopLevels.size()) Broken("the top-level list has stale entries");
  // Entries must be live, parentless and unique, but a top-level window missing from this order is
  // accepted.
  for (HWND top : state.ActivationOrder) {
    const USER::WINDOW* t = USER::Find(top);
    if (t == nullptr || t->Parent != nullptr) Broken("the activation order holds a non-top-level");
    if (std::count(state.ActivationOrder.begin(), state.ActivationOrder.end(), top) != 1) {
      Broken("the activation order repeats a window");
    }
  }
  if (!IsLiveOrNull(state.Focus) || !IsLiveOrNull(state.Capture)) Broken("focus or capture is stale");
  if (state.Active != nullptr && (USER::Find(state.Active) == nullptr || !Contains(state.TopLevels, state.Active))) {
    Broken("the active window is not a live top-level window");
  }
  // A queued message without a window is allowed; one addressed to a window must not outlast it.
  for (const auto& queued : state.Queue) {
    if (!IsLiveOrNull(queued.Message.hwnd)) Broken("a message waits for a destroyed window");
  }
  for (const auto& timer : state.Timers) {
    if (!IsLiveOrNull(timer.Window)) Broken("a timer of a destroyed window runs");
  }
  for (HWND lasting : desktop.Lasting) {
    if (!IsWindow(lasting)) Broken("a window of the framework was destroyed");
  }
  if (!HEADLESS::MessageBoxes().empty()) Broken("an error box came up");
}

// The windows this input created that still live.
std::vector<HWND> Live(std::vector<HWND> windows) {
  std::erase_if(windows, [](HWND w) { return !IsWindow(w); });
  return windows;
}

// Carries out one action: the first byte picks the target, the second the kind of action, and the
// rest are its arguments. At the start of an input, bytes 0 and 4 pick the first form and give it
// the focus. Bytes missing at the end read as 0, so a step begun is always completed.
void Step(DESKTOP& desktop, READER& in, std::vector<HWND>& created) {
  std::vector<HWND> any = Live(created);
  any.insert(any.end(), desktop.Lasting.begin(), desktop.Lasting.end());
  const HWND target = in.Pick(any);
  switch (in.Byte() % 16) {
    case 0: {
      static const char* const CLASSES[] = {"edit", "button"};
      // The multiline and scroll bar bits are chosen independently of the class, so a button can
      // get them as well.
      const DWORD style = WS_CHILD | (in.Byte() % 2 ? WS_VISIBLE : 0) | (in.Byte() % 2 ? ES_MULTILINE | WS_VSCROLL : 0);
      // The parent may be any target, including an edit or a button, so children can nest to any
      // depth.
      const HWND child = CreateWindowExA(0, CLASSES[in.Byte() % 2], "c", style, in.Coordinate(400),
                                         in.Coordinate(300), in.Coordinate(300), in.Coordinate(200),
                                         target, nullptr, nullptr, nullptr);
      if (child != nullptr) created.push_back(child);
      break;
    }
    case 1: {
      // With WS_OVERLAPPEDWINDOW the window argument names an owner, not a parent, so the new
      // window is top-level even when the first form is passed.
      const HWND top = CreateWindowExA(0, "edit", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                       in.Coordinate(1920), in.Coordinate(1080), in.Coordinate(800),
                                       in.Coordinate(600), in.Byte() % 2 ? desktop.Forms[0] : nullptr,
                                       nullptr, nullptr, nullptr);
      if (top != nullptr) created.push_back(top);
      break;
    }
    case 2:
      // Forms are shown through the framework and are not hidden by this action; other windows are
      // shown or hidden directly.
      if (Contains(desktop.Forms, target)) {
        FORMS::ShowForm(target, false);
      } else {
        ShowWindow(target, in.Byte() % 2 ? SW_SHOW : SW_HIDE);
      }
      break;
    case 3:
      MoveWindow(target, in.Coordinate(1000), in.Coordinate(800), in.Coordinate(900),
                 in.Coordinate(700), TRUE);
      break;
    case 4: SetFocus(target); break;
    // Only a byte divisible by 4 disables the window, so most targets stay able to take input.
    case 5: EnableWindow(target, in.Byte() % 4 != 0); break;
    case 6: HEADLESS::PressKey(KEYS[in.Byte() % std::size(KEYS)], in.Byte() % 8); break;
    case 7: HEADLESS::TypeText(std::string(1, char('a' + in.Byte() % 26)) + "1 (\n\b"); break;
    case 8: HEADLESS::MoveMouse(in.Coordinate(1920), in.Coordinate(1080)); break;
    case 9: {
      const auto button = in.Byte() % 2 ? HEADLESS::MOUSE_BUTTON::LEFT : HEADLESS::MOUSE_BUTTON::RIGHT;
      HEADLESS::Click(target, in.Coordinate(300), in.Coordinate(200), button);
      break;
    }
    case 10:
      // The last argument is 1 to 5, never 0.
      HEADLESS::Drag(target, {in.Coordinate(300), in.Coordinate(200)},
                     {in.Coordinate(300), in.Coordinate(200)}, HEADLESS::MOUSE_BUTTON::LEFT,
                     int(in.Byte() % 5) + 1);
      break;
    case 11: HEADLESS::Wheel(int(in.Byte() % 5) - 2); break;
    case 12:
      if (in.Byte() % 2) {
        SetCapture(target);
      } else {
        ReleaseCapture();
      }
      break;
    case 13:
      // The lasting windows are spared because later inputs reuse them and CheckWindowManager
      // reports their loss.
      if (!Contains(desktop.Lasting, target)) DestroyWindow(target);
      break;
    case 14: {
      // The target may be a child, while a frame resize concerns its top-level window. The
      // top-left corner stays put, as for dragging the bottom-right one; the width offset runs
      // from -150 to 1049, so the rectangle can be inverted.
      const HWND top = GetTopLevelWindow(target);
      RECT r{};
      GetWindowRect(top, &r);
      r.right = r.left + in.Coordinate(1200);
      r.bottom = r.top + in.Coordinate(900);
      HEADLESS::ResizeWindow(top, WMSZ_BOTTOMRIGHT, r);
      break;
    }
    // Reached only by the value 15.
    default: HEADLESS::FocusNative(GetTopLevelWindow(target)); break;
  }
  // Posted messages are handled before the check, so it sees the result of the whole action.
  HEADLESS::PumpMessages();
  CheckWindowManager(desktop);
}

}  // namespace

// The desktop is built on the first input and then kept. Text, positions and enabled states of its
// windows carry over, so a finding can depend on the inputs before it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static DESKTOP desktop;
  READER in(data, size);
  std::vector<HWND> created;
  while (in.More()) Step(desktop, in, created);
  for (HWND window : Live(created)) DestroyWindow(window);
  // A lasting window may still hold the capture, which would otherwise reach into the next input.
  ReleaseCapture();
  HEADLESS::PumpMessages();
  CheckWindowManager(desktop);
  // The count must match exactly, so a base block freed by an input is reported just like one left
  // behind.
  if (storage_pool::LiveBlocks() != desktop.BaseBlocks) FUZZ::Finding(TARGET, "blocks left in the pool");
  return 0;
}
