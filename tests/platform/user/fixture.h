// A recording window class and a fresh headless desktop for every test.
#pragma once

#include <platform/headless/headless.h>
#include <platform/win32.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace USER_TESTS {

// Gives the tests windows whose messages can be inspected and, where needed, answered by the test.
// Each message reaching the shared window procedure is appended to one log, then offered to the
// test's hook, and goes to default processing if the hook does not take it. The query functions
// filter that log afterwards. Log and hook are shared by all windows of the process, so the
// fixture resets them around each test.
struct RECORD {
  HWND Window;
  UINT Message;
  WPARAM WParam;
  LPARAM LParam;
};

// A static local of an inline function is one object across all source files that include this
// header.
inline std::vector<RECORD>& Log() {
  static std::vector<RECORD> log;
  return log;
}

// Runs before default processing; returning true answers the message with `result` instead.
using HOOK = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;
inline HOOK& Hook() {
  static HOOK hook;
  return hook;
}

inline LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before the hook runs, so messages the hook answers are in the log too, and messages
  // sent while handling this one come after it.
  Log().push_back({window, message, wParam, lParam});
  LRESULT result = 0;
  if (Hook() && Hook()(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

constexpr const char* CLASS_NAME = "Recording";

// The messages of `window` (any window when null) among `wanted`, in order.
inline std::vector<UINT> Messages(HWND window, std::initializer_list<UINT> wanted) {
  std::vector<UINT> found;
  for (const RECORD& r : Log()) {
    if (window && r.Window != window) continue;
    for (UINT w : wanted) {
      if (r.Message == w) found.push_back(r.Message);
    }
  }
  return found;
}

// (window, message) pairs among `wanted`, in order, for checks across windows.
inline std::vector<std::pair<HWND, UINT>> Sequence(std::initializer_list<UINT> wanted) {
  std::vector<std::pair<HWND, UINT>> found;
  for (const RECORD& r : Log()) {
    for (UINT w : wanted) {
      if (r.Message == w) found.emplace_back(r.Window, r.Message);
    }
  }
  return found;
}

// Searches from the newest record back and gives null if there is none. The pointer goes into the
// log's vector, so the next recorded message or a clear can leave it dangling.
inline const RECORD* Last(HWND window, UINT message) {
  for (auto r = Log().rbegin(); r != Log().rend(); ++r) {
    if (r->Window == window && r->Message == message) return &*r;
  }
  return nullptr;
}

class USER_TEST : public ::testing::Test {
 protected:
  void SetUp() override {
    HEADLESS::Install();
    // The class is registered once per process and used by later tests, though each of them
    // installs the desktop anew.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = RecordingProc;
      windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      windowClass.lpszClassName = CLASS_NAME;
      ASSERT_NE(RegisterClassA(&windowClass), 0);
      registered = true;
    }
    Hook() = nullptr;
    // Cleared after Install, so that messages from windows of the previous test going away do not
    // count in this one.
    Log().clear();
  }
  // A hook often captures the test's locals by reference; dropping it here keeps messages that
  // come after the test from reaching them.
  void TearDown() override { Hook() = nullptr; }

  static HWND MakeTop(DWORD style = WS_OVERLAPPEDWINDOW, RECT r = {100, 100, 500, 400},
                      HWND owner = nullptr) {
    return CreateWindowExA(0, CLASS_NAME, "Top", style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, owner, nullptr, nullptr, nullptr);
  }
  static HWND MakeChild(HWND parent, int id, RECT r, DWORD style = WS_CHILD | WS_VISIBLE,
                        DWORD exStyle = 0) {
    // For a child window the menu argument carries its id.
    return CreateWindowExA(exStyle, CLASS_NAME, "", style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, reinterpret_cast<HMENU>(UINT_PTR(id)),
                           nullptr, nullptr);
  }
  // Showing the window also activates it, so of several made in a row the last one is active.
  static HWND ShownTop(RECT r = {100, 100, 500, 400}) {
    HWND top = MakeTop(WS_OVERLAPPEDWINDOW, r);
    ShowWindow(top, SW_SHOW);
    return top;
  }
};

}  // namespace USER_TESTS
