/*
 * Sets and reads window text as UTF-8 through a plain top-level window and an edit control inside
 * it. The window's procedure counts WM_GETTEXT on its way to the default handling, which lets a
 * test see whether a read sent that message. SetUp makes both windows and then clears the count,
 * so a test sees only its own reads.
 */
#include <platform/headless/headless.h>
#include <winapi/strings.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using WINAPI::STRINGS::GetText;
using WINAPI::STRINGS::SetText;

int getTextMessages = 0;

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  getTextMessages += message == WM_GETTEXT ? 1 : 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

class WindowText : public ::testing::Test {
 protected:
  void SetUp() override {
    HEADLESS::Install();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ProbeProc;
    windowClass.lpszClassName = u"WindowTextProbe";
    RegisterClassW(&windowClass);  // fails harmlessly when an earlier test registered it
    Form = CreateWindowExW(0, u"WindowTextProbe", u"", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                           nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(Form, nullptr);
    Edit = CreateWindowExW(WS_EX_CLIENTEDGE, u"edit", u"", 0x54800080, 0, 0, 200, 25, Form,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(Edit, nullptr);
    getTextMessages = 0;
  }
  // Destroying the form takes its child edit with it. A test that has already destroyed the form
  // makes this call fail without effect.
  void TearDown() override { DestroyWindow(Form); }

  HWND Form = nullptr;
  HWND Edit = nullptr;
};

TEST_F(WindowText, RoundTripsUtf8ThroughFormsAndEdits) {
  for (const std::string text : {"Нарисовать!", "x^2 + sin(x)", "Таблица\r\n-1\t-1", "€ 😀"}) {
    for (const HWND window : {Form, Edit}) {
      SetText(window, text);
      EXPECT_EQ(GetText(window), text);
    }
    // Checks the stored text independently of GetText: "€ 😀" is 8 bytes in UTF-8 but must count as
    // 4 units.
    std::u16string units(64, u'\0');
    units.resize(std::size_t(GetWindowTextW(Edit, units.data(), 64)));
    EXPECT_EQ(units.size(), std::size_t(WINAPI::STRINGS::ToWide(text).Length)) << text;
  }
}

TEST_F(WindowText, EmptyTextIsReadWithoutWM_GETTEXT) {
  SetText(Form, "");
  EXPECT_EQ(GetText(Form), "");
  EXPECT_EQ(getTextMessages, 0);
  // The second half shows that the counter works, so the zero above means that no message was
  // sent.
  SetText(Form, "ось");
  EXPECT_EQ(GetText(Form), "ось");
  EXPECT_EQ(getTextMessages, 1);
}

TEST_F(WindowText, MissingWindowReadsEmpty) {
  // The handle is kept past its window's life. Writing to it must do nothing, and reading it or a
  // null handle gives an empty string.
  const HWND edit = Edit;
  DestroyWindow(Form);
  SetText(edit, "ignored");
  EXPECT_EQ(GetText(edit), "");
  EXPECT_EQ(GetText(nullptr), "");
}

}  // namespace
