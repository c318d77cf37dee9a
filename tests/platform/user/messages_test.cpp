// The message queue: order, filters, PeekMessage, WM_QUIT, steps, sending, timers, presenting.
#include "fixture.h"

#include <chrono>
#include <thread>

namespace USER_TESTS {
namespace {

using MESSAGES = USER_TEST;

// Waits in real time, which the timer and presenting tests below rely on.
void Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TEST_F(MESSAGES, PostedMessagesComeInOrderAndFiltersPickFromTheQueue) {
  HWND a = MakeTop();
  HWND b = MakeTop();
  PostMessageW(a, WM_USER + 1, 1, 0);
  PostMessageA(b, WM_USER + 2, 2, 0);
  // A message without a window belongs to the thread and comes back with a null hwnd.
  PostMessageW(nullptr, WM_USER + 3, 3, 0);
  PostMessageW(a, WM_USER + 4, 4, 0);

  MSG m;
  // The window filter passes over the earlier message for a. PM_NOREMOVE leaves the one for b in
  // place, so it turns up again in the final order.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 2));
  // The range matches messages 3 and 4 and takes the older one. That leaves 1, 2 and 4 for the
  // unfiltered loop.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 3, WM_USER + 4, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 3));
  EXPECT_EQ(m.hwnd, nullptr);
  std::vector<WPARAM> order;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) order.push_back(m.wParam);
  EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 4}));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MESSAGES, AnEmptyQueueGivesPaintThenTimersThenQuit) {
  HWND top = ShownTop();
  SetTimer(top, 7, 10, nullptr);
  // 15 ms is longer than the timer's 10 ms, so the timer is already due when the loop starts and
  // only priority decides the order.
  Sleep(15);
  // The quit is requested before WM_USER is posted and still has to come last.
  PostQuitMessage(3);
  PostMessageW(top, WM_USER, 0, 0);

  MSG m;
  std::vector<UINT> order;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    order.push_back(m.message);
    if (m.message == WM_TIMER) {
      EXPECT_EQ(m.wParam, 7u);
      // Killed at its first tick, so that a second one cannot add to the recorded order.
      KillTimer(top, 7);
    }
    DispatchMessageA(&m);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // Shows that the loop ended through PostQuitMessage and not because no steps were left.
  EXPECT_FALSE(HEADLESS::RanOutOfSteps());
}

TEST_F(MESSAGES, PeekSeesQuitAndRemovesItOnlyWithRemove) {
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  PostQuitMessage(5);
  // Unlike GetMessage, PeekMessage returns TRUE for WM_QUIT, so the message itself has to be
  // checked.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MESSAGES, StepsRunWhenTheLoopWouldBlockAndTheLoopEndsAfterTheLast) {
  HWND top = MakeTop();
  std::vector<int> ran;
  HEADLESS::AddStep([&] {
    ran.push_back(1);
    PostMessageW(top, WM_USER, 10, 0);
  });
  HEADLESS::AddStep([&] { ran.push_back(2); });
  MSG m;
  std::vector<WPARAM> seen;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    if (m.message == WM_USER) {
      // The message posted by the first step is handled before the second step runs, because the
      // loop would not block while it is queued.
      EXPECT_EQ(ran, std::vector<int>{1});
      seen.push_back(m.wParam);
    }
    DispatchMessageA(&m);
  }
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(seen, std::vector<WPARAM>{10});
  EXPECT_TRUE(HEADLESS::RanOutOfSteps());
}

TEST_F(MESSAGES, SendMessageCallsTheProcedureDirectlyAndReentrantly) {
  HWND top = MakeTop();
  Hook() = [&](HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_USER) return false;
    // Each call sends to itself with one less, down to 0 which gives 1, so 5 yields 5*4*3*2*1*1 =
    // 120. The nested results must not disturb the outer ones.
    result = wParam == 0 ? 1 : LRESULT(wParam) * SendMessageW(window, WM_USER, wParam - 1, 0);
    return true;
  };
  EXPECT_EQ(SendMessageW(top, WM_USER, 5, 0), 120);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MESSAGES, APaintHandlerThatValidatesNothingIsNotCalledForEver) {
  ShownTop();
  // Claims WM_PAINT as handled without calling BeginPaint or ValidateRect, so the update region is
  // not cleared by the handler.
  Hook() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT&) { return message == WM_PAINT; };
  MSG m;
  int paints = 0;
  // The limit of 5 keeps a failing run finite.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && paints < 5) {
    if (m.message == WM_PAINT) ++paints;
    DispatchMessageA(&m);
  }
  EXPECT_EQ(paints, 1);
}

TEST_F(MESSAGES, TimersRepeatUntilKilledAndDieWithTheirWindow) {
  HWND top = MakeTop();
  EXPECT_EQ(SetTimer(top, 1, 10, nullptr), 1u);
  // Without a window the passed id is not used; the returned one identifies the timer in WM_TIMER
  // and in KillTimer.
  UINT_PTR windowless = SetTimer(nullptr, 0, 10, nullptr);
  EXPECT_NE(windowless, 0u);
  int ticks = 0, windowlessTicks = 0;
  // Each step sleeps past the 10 ms interval, so both timers come due during each of the three.
  // Asking for at least two ticks below leaves some slack.
  for (int i = 0; i < 3; ++i) HEADLESS::AddStep([] { Sleep(12); });
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    if (m.message != WM_TIMER) continue;
    if (m.hwnd == top) ++ticks;
    if (m.hwnd == nullptr && m.wParam == windowless) ++windowlessTicks;
  }
  EXPECT_GE(ticks, 2);
  EXPECT_GE(windowlessTicks, 2);

  EXPECT_TRUE(KillTimer(nullptr, windowless));
  EXPECT_FALSE(KillTimer(nullptr, windowless));
  DestroyWindow(top);
  EXPECT_FALSE(KillTimer(top, 1));
  // A destroyed window can't get a new timer either, and 0 is the failure value.
  EXPECT_EQ(SetTimer(top, 1, 10, nullptr), 0u);
}

TEST_F(MESSAGES, DirtySurfacesArePresentedWhenTheLoopWouldBlockAndFromPeek) {
  HWND top = ShownTop();
  HEADLESS::PumpMessages();
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
  // The pointer is kept and read again after later calls, so it has to refer to the live state.
  const HEADLESS::NATIVE_STATE* native = HEADLESS::Native(top);
  int presents = native->Presents;
  EXPECT_GE(presents, 1);

  HDC dc = GetDC(top);
  // Drawn outside WM_PAINT, so the changed surface alone has to cause the next present.
  SetPixel(dc, 30, 40, RGB(1, 2, 3));
  ReleaseDC(top, dc);
  Sleep(20);
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(native->Presents, presents + 1);
  // The right and bottom edges are exclusive, so a rectangle containing pixel (30, 40) needs right
  // above 30 and bottom above 40.
  EXPECT_LE(native->LastDirty.left, 30);
  EXPECT_GT(native->LastDirty.right, 30);
  EXPECT_LE(native->LastDirty.top, 40);
  EXPECT_GT(native->LastDirty.bottom, 40);
  Sleep(20);
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(native->Presents, presents + 1);  // nothing changed since
}

}  // namespace
}  // namespace USER_TESTS
