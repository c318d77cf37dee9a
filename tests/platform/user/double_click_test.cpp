// Double clicks: the window manager turns a second quick press of a button near the first into
// that button's double click (WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK) for classes
// with CS_DBLCLKS.
#include "fixture.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace USER_TESTS {
namespace {

using DOUBLE_CLICKS = USER_TEST;

HWND MakeDoubleClickChild(HWND parent, RECT r) {
  static ATOM atom = [] {
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "DoubleClicks";
    return RegisterClassA(&windowClass);
  }();
  EXPECT_NE(atom, 0);
  return CreateWindowExA(0, "DoubleClicks", "", WS_CHILD | WS_VISIBLE, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
}

using HEADLESS::MOUSE_BUTTON;

// A button's messages and its key and wParam flag, for tables over the three buttons.
struct BUTTON {
  const char* Name;
  MOUSE_BUTTON Button;
  UINT Down, Up, DoubleClick;
  int Key;
  WPARAM Flag;
};
constexpr BUTTON LEFT{"left", MOUSE_BUTTON::LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP,
                      WM_LBUTTONDBLCLK, VK_LBUTTON, MK_LBUTTON};
constexpr BUTTON RIGHT{"right", MOUSE_BUTTON::RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP,
                       WM_RBUTTONDBLCLK, VK_RBUTTON, MK_RBUTTON};
constexpr BUTTON MIDDLE{"middle", MOUSE_BUTTON::MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP,
                        WM_MBUTTONDBLCLK, VK_MBUTTON, MK_MBUTTON};
constexpr BUTTON BUTTONS[] = {LEFT, RIGHT, MIDDLE};

// The presses, releases and double clicks of every button that reached `window`.
std::vector<UINT> ButtonMessages(HWND window) {
  return Messages(window, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                           WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP,
                           WM_MBUTTONDBLCLK});
}

TEST_F(DOUBLE_CLICKS, ASecondQuickPressIsADoubleClickAndAThirdStartsOver) {
  for (const BUTTON& b : BUTTONS) {
    HEADLESS::Install();
    Log().clear();
    HWND top = ShownTop();
    HWND child = MakeDoubleClickChild(top, {10, 10, 110, 110});
    bool buttonHeld = false;
    WPARAM flags = 0;
    LPARAM position = 0;
    Hook() = [&](HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
      if (window == child && message == b.DoubleClick) {
        buttonHeld = GetKeyState(b.Key) < 0;
        flags = wParam;
        position = lParam;
      }
      return false;
    };
    HEADLESS::KeyDown(VK_SHIFT);
    for (int click = 0; click < 3; ++click) HEADLESS::Click(child, 20, 30, b.Button);
    HEADLESS::KeyUp(VK_SHIFT);
    HEADLESS::PumpMessages();
    EXPECT_EQ(ButtonMessages(child),
              (std::vector<UINT>{b.Down, b.Up, b.DoubleClick, b.Up, b.Down, b.Up}))
        << b.Name;
    EXPECT_TRUE(buttonHeld) << b.Name;
    EXPECT_EQ(flags, b.Flag | MK_SHIFT) << b.Name;
    EXPECT_EQ(position, MAKELPARAM(20, 30)) << b.Name;
    Hook() = nullptr;  // the next Install destroys the windows, after this pass's variables
  }
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CYDOUBLECLK), 4);
}

TEST_F(DOUBLE_CLICKS, OnlyNearSoonOnTheSameWindowOfADoubleClickClass) {
  struct CASE {
    const char* Name;
    bool DoubleClickClass;
    POINT Second;  // client point of the second press; the first is at (50, 50)
    bool OtherWindow;
    int WaitMilliseconds;
    bool DoubleClick;
  };
  const CASE cases[] = {
      {"within the rectangle", true, {52, 48}, false, 0, true},
      {"beyond it to the right", true, {53, 50}, false, 0, false},
      {"beyond it below", true, {50, 53}, false, 0, false},
      {"class without CS_DBLCLKS", false, {50, 50}, false, 0, false},
      {"a window that appeared there", true, {50, 50}, true, 0, false},
      {"after the double-click time", true, {50, 50}, false, 600, false},
  };
  for (const BUTTON& b : BUTTONS) {
    for (const CASE& c : cases) {
      HEADLESS::Install();
      Log().clear();
      HWND top = ShownTop();
      HWND first = c.DoubleClickClass ? MakeDoubleClickChild(top, {0, 0, 100, 100})
                                      : MakeChild(top, 1, {0, 0, 100, 100});
      HEADLESS::Click(first, 50, 50, b.Button);
      HEADLESS::PumpMessages();
      if (c.WaitMilliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.WaitMilliseconds));
      }
      // The other window covers the point of the first press: the second press goes to it.
      HWND second = c.OtherWindow ? MakeDoubleClickChild(first, {40, 40, 60, 60}) : first;
      HEADLESS::Click(first, c.Second.x, c.Second.y, b.Button);
      HEADLESS::PumpMessages();
      std::vector<UINT> seen = ButtonMessages(second);
      ASSERT_GE(seen.size(), 2u) << b.Name << ", " << c.Name;
      EXPECT_EQ(seen[seen.size() - 2], c.DoubleClick ? b.DoubleClick : b.Down)
          << b.Name << ", " << c.Name;
    }
  }
}

// Each button's clicks count only towards its own double click: a quick press of another
// button is a plain press, and one in between starts the count over.
TEST_F(DOUBLE_CLICKS, APressOfAnotherButtonIsNoDoubleClick) {
  struct CASE {
    std::vector<BUTTON> Clicks;
    std::vector<UINT> Presses;
  };
  const CASE cases[] = {
      {{LEFT, RIGHT}, {WM_LBUTTONDOWN, WM_RBUTTONDOWN}},
      {{RIGHT, LEFT}, {WM_RBUTTONDOWN, WM_LBUTTONDOWN}},
      {{RIGHT, MIDDLE, MIDDLE}, {WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK}},
      {{RIGHT, LEFT, RIGHT}, {WM_RBUTTONDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN}},
      {{MIDDLE, MIDDLE, RIGHT, RIGHT},
       {WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}},
  };
  for (const CASE& c : cases) {
    HEADLESS::Install();
    Log().clear();
    HWND child = MakeDoubleClickChild(ShownTop(), {0, 0, 100, 100});
    std::string name;
    for (const BUTTON& b : c.Clicks) {
      name += std::string(name.empty() ? "" : ", ") + b.Name;
      HEADLESS::Click(child, 50, 50, b.Button);
    }
    HEADLESS::PumpMessages();
    EXPECT_EQ(Messages(child, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                               WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK}),
              c.Presses)
        << name;
  }
}

}  // namespace
}  // namespace USER_TESTS
