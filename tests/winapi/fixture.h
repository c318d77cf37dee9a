// Shared by the window tests of the framework: a clean headless desktop per test, the styles
// the application windows use, and a reader of the activation list.
//
// The framework's registry lives for the whole process, as in the program; CTest runs every
// test in a process of its own.
#pragma once

#include <platform/headless/headless.h>
#include <winapi/forms.h>
#include <winapi/strings.h>

#include <gtest/gtest.h>

#include <vector>

namespace FORMS = WINAPI::FORMS;
namespace STRINGS = WINAPI::STRINGS;

constexpr DWORD FORM_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS;
constexpr DWORD BUTTON_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr DWORD DEFAULT_BUTTON_STYLE = BUTTON_STYLE | BS_DEFPUSHBUTTON;
constexpr DWORD EDIT_STYLE = BUTTON_STYLE | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD TABLE_STYLE = EDIT_STYLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                              ES_AUTOVSCROLL | ES_READONLY;

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FORMS::State.NextIndex != 0 || FORMS::State.Handlers.Size() != 0)
      GTEST_SKIP() << "needs a process of its own: run it through ctest or alone with --gtest_filter";
    HEADLESS::Install();
  }

  static HWND NewForm(std::string_view caption = "Vendrix", HWND parent = nullptr) {
    return FORMS::CreateForm(caption, FORM_STYLE, parent);
  }
  static HWND NewControl(HWND form, std::string_view className, DWORD style,
                         FORMS::THANDLER command = nullptr, std::string_view text = "") {
    return FORMS::CreateControl(className, text, style, 0, form, {0, 0, 80, 24}, command);
  }
  static const FORMS::TWINDOW_INFO* RecordOf(HWND window) {
    return FORMS::State.WindowMap.Lookup(window);
  }

  // The activation list from the front, checked for consistent back links on the way.
  static std::vector<HWND> ActivationOrder() {
    std::vector<HWND> order;
    const FORMS::TWINDOW_INFO* newer = nullptr;
    for (const FORMS::TWINDOW_INFO* r = FORMS::State.Front; r; newer = r, r = r->Older) {
      EXPECT_EQ(r->Newer, newer);
      order.push_back(r->Wnd);
      if (order.size() > FORMS::WINDOW_COUNT) break;
    }
    return order;
  }
};
