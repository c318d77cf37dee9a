// Double clicks: the window manager turns a second quick left press near the first into
// WM_LBUTTONDBLCLK for classes with CS_DBLCLKS.
#include "fixture.h"

#include <chrono>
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

std::vector<UINT> ButtonMessages(HWND window) {
  return Messages(window, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
}

TEST_F(DOUBLE_CLICKS, ASecondQuickPressIsADoubleClickAndAThirdStartsOver) {
  HWND top = ShownTop();
  HWND child = MakeDoubleClickChild(top, {10, 10, 110, 110});
  bool buttonHeld = false;
  LPARAM position = 0;
  Hook() = [&](HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
    if (window == child && message == WM_LBUTTONDBLCLK) {
      buttonHeld = GetKeyState(VK_LBUTTON) < 0 && (wParam & MK_LBUTTON);
      position = lParam;
    }
    return false;
  };
  for (int click = 0; click < 3; ++click) HEADLESS::Click(child, 20, 30);
  HEADLESS::PumpMessages();
  EXPECT_EQ(ButtonMessages(child),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                               WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_TRUE(buttonHeld);
  EXPECT_EQ(position, MAKELPARAM(20, 30));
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
    UINT Expected;
  };
  const CASE cases[] = {
      {"within the rectangle", true, {52, 48}, false, 0, WM_LBUTTONDBLCLK},
      {"beyond it to the right", true, {53, 50}, false, 0, WM_LBUTTONDOWN},
      {"beyond it below", true, {50, 53}, false, 0, WM_LBUTTONDOWN},
      {"class without CS_DBLCLKS", false, {50, 50}, false, 0, WM_LBUTTONDOWN},
      {"a window that appeared there", true, {50, 50}, true, 0, WM_LBUTTONDOWN},
      {"after the double-click time", true, {50, 50}, false, 600, WM_LBUTTONDOWN},
  };
  for (const CASE& c : cases) {
    HEADLESS::Install();
    Log().clear();
    HWND top = ShownTop();
    HWND first = c.DoubleClickClass ? MakeDoubleClickChild(top, {0, 0, 100, 100})
                                    : MakeChild(top, 1, {0, 0, 100, 100});
    HEADLESS::Click(first, 50, 50);
    HEADLESS::PumpMessages();
    if (c.WaitMilliseconds) {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.WaitMilliseconds));
    }
    // The other window covers the point of the first press: the second press goes to it.
    HWND second = c.OtherWindow ? MakeDoubleClickChild(first, {40, 40, 60, 60}) : first;
    HEADLESS::Click(first, c.Second.x, c.Second.y);
    HEADLESS::PumpMessages();
    std::vector<UINT> seen = ButtonMessages(second);
    ASSERT_FALSE(seen.empty()) << c.Name;
    EXPECT_EQ(seen[seen.size() - 2], c.Expected) << c.Name;
  }
}

}  // namespace
}  // namespace USER_TESTS
