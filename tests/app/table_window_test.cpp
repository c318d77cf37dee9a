// A window that is only its table: the shape every new window of the program takes.
#include <app/table_window.h>
#include <app/window_styles.h>
#include <tests/support/places.h>
#include <platform/headless/headless.h>
#include <winapi/forms.h>
#include <winapi/strings.h>

#include <gtest/gtest.h>

namespace {

using namespace WINAPI::FORMS;
using TEST_SUPPORT::PlaceInParent;

HWND Note = nullptr;
HWND Close = nullptr;
int Closes = 0;
void OnCloseButton(THANDLER_VALUES&) { ++Closes; }

constexpr TROW ROWS[] = {
    {TKIND::EDIT, "заметка", app::TEXT_EDIT_STYLE, WS_EX_CLIENTEDGE, Share(1), nullptr, Alt('N'),
     &Note},
    {TKIND::BUTTON, "Закрыть", app::DEFAULT_BUTTON_STYLE, 0, Fixed(20), OnCloseButton,
     Key(VK_ESCAPE), &Close},
};
constexpr app::TABLE_WINDOW WINDOW{"Note", "Заметка", {220, 120}, ROWS, {}};

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

// Opens at its smallest size with its caption and rows, keeps the user from dragging it smaller,
// stacks its rows again at every size, and its keys work once it is in front.
TEST(TableWindow, ANewWindowIsItsTableAndItsHandlers) {
  if (State.NextIndex != 0) GTEST_SKIP() << "needs a process of its own: run it through ctest";
  HEADLESS::Install();
  const HWND form = app::CreateTableWindow(WINDOW, nullptr);
  EXPECT_FALSE(IsWindowVisible(form));
  EXPECT_EQ(WINAPI::STRINGS::GetText(form), "Заметка");
  EXPECT_EQ(WINAPI::STRINGS::GetText(Note), "заметка");
  ShowForm(form, false);
  HEADLESS::PumpMessages();
  EXPECT_EQ(ClientSize(form).cx, 220);
  EXPECT_EQ(ClientSize(form).cy, 120);
  EXPECT_EQ(PlaceInParent(Note).bottom, 100);
  EXPECT_EQ(PlaceInParent(Close).top, 100);
  EXPECT_EQ(PlaceInParent(Close).right, 220);

  RECT frame{};
  GetWindowRect(form, &frame);
  HEADLESS::ResizeWindow(form, WMSZ_BOTTOMRIGHT,
                         {frame.left, frame.top, frame.left + 50, frame.top + 50});
  HEADLESS::PumpMessages();
  EXPECT_EQ(ClientSize(form).cx, 220) << "not smaller than the minimum";
  EXPECT_EQ(ClientSize(form).cy, 120);
  HEADLESS::ResizeWindow(form, WMSZ_BOTTOMRIGHT,
                         {frame.left, frame.top, frame.right + 80, frame.bottom + 40});
  HEADLESS::PumpMessages();
  EXPECT_EQ(ClientSize(form).cy, 160);
  EXPECT_EQ(PlaceInParent(Note).bottom, 140);
  EXPECT_EQ(PlaceInParent(Close).top, 140);
  EXPECT_EQ(PlaceInParent(Close).right, 300);

  HEADLESS::PressKey(VK_ESCAPE);
  do ProcessMessages();
  while (HEADLESS::InputPending());
  EXPECT_EQ(Closes, 1);
  EXPECT_EQ(GetFocus(), Close);
}

}  // namespace
