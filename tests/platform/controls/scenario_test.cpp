// The controls as a user meets them, driven through the desktop inside a message loop.
#include <string>

#include "fixture.h"

namespace CONTROLS_TEST {
namespace {

class Scenario : public FIXTURE {};

TEST_F(Scenario, TypeCopyPastePressScrollAndAnswer) {
  HWND expression = AddEdit(u"", WS_BORDER | ES_AUTOHSCROLL, {0, 0, 300, 25}, 1);
  HWND other = AddEdit(u"", WS_BORDER | ES_AUTOHSCROLL, {0, 30, 300, 55}, 2);
  HWND button = AddControl(u"button", u"Нарисовать!", BS_DEFPUSHBUTTON, 0, {0, 60, 300, 80}, 3);
  std::u16string rows;
  for (int row = 1; row <= 500; ++row) {
    std::string line = "  " + std::to_string(row) + "\t" + std::to_string(row * 2) + "\r\n";
    rows += std::u16string(line.begin(), line.end());
  }
  HWND table = AddEdit(rows.c_str(),
                       WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                           ES_AUTOHSCROLL | ES_READONLY,
                       {0, 85, 300, 300}, 4);
  int answer = 0;
  HEADLESS::AddStep([&] {
    SetFocus(expression);
    HEADLESS::TypeText("sin(x) x^2");
    for (int i = 0; i < 4; ++i) HEADLESS::PressKey(VK_LEFT);  // the caret after "sin(x)"
    HEADLESS::PressKey(VK_HOME, HEADLESS::SHIFT);
    HEADLESS::PressKey('C', HEADLESS::CONTROL);
  });
  HEADLESS::AddStep([&] {
    EXPECT_EQ(Text(expression), u"sin(x) x^2");
    EXPECT_EQ(Selection(expression), std::make_pair(DWORD(0), DWORD(6)));
    EXPECT_EQ(HEADLESS::Clipboard(), "sin(x)");
    HEADLESS::Click(other, 5, 5);
    HEADLESS::PressKey('V', HEADLESS::CONTROL);
    HEADLESS::PressKey('V', HEADLESS::CONTROL);
  });
  HEADLESS::AddStep([&] {
    EXPECT_EQ(Text(other), u"sin(x)sin(x)");
    EXPECT_EQ(Selection(other), std::make_pair(DWORD(12), DWORD(12)));
    CodesFrom(3);
    HEADLESS::Click(button, 20, 10);
  });
  HEADLESS::AddStep([&] {
    EXPECT_EQ(CodesFrom(3), std::vector<WORD>{BN_CLICKED});
    EXPECT_EQ(GetFocus(), button);
    HEADLESS::PressKey(VK_SPACE);
  });
  HEADLESS::AddStep([&] {
    EXPECT_EQ(CodesFrom(3), std::vector<WORD>{BN_CLICKED});
    HEADLESS::MoveMouse(table, 50, 50);
    HEADLESS::Wheel(-200);  // far past the end
  });
  HEADLESS::AddStep([&] {
    int first = int(SendMessageW(table, EM_GETFIRSTVISIBLELINE, 0, 0));
    RECT client{};
    GetClientRect(table, &client);
    int visible = int(SendMessageW(table, EM_GETLINECOUNT, 0, 0)) - first;
    EXPECT_EQ(SendMessageW(table, EM_GETLINECOUNT, 0, 0), 501);
    EXPECT_GT(first, 480);
    EXPECT_GT(visible, 3);  // the last lines fill the view
    EXPECT_LT(visible, 20);
    EXPECT_EQ(Text(table), rows);  // scrolling changed nothing
    answer = MessageBoxW(expression, u"Неверно составлено выражение", u"ERROR", MB_ICONHAND);
  });
  HEADLESS::AddStep([&] {
    ASSERT_EQ(HEADLESS::MessageBoxes().size(), 1u);
    EXPECT_TRUE(HEADLESS::MessageBoxes()[0].Open);
    HEADLESS::PressKey(VK_RETURN);
  });
  HEADLESS::AddStep([&] {
    EXPECT_EQ(answer, IDOK);
    EXPECT_FALSE(HEADLESS::MessageBoxes()[0].Open);
    // The owner is activated again and, leaving WM_ACTIVATE to DefWindowProc, takes the focus.
    EXPECT_EQ(GetFocus(), Form);
    PostQuitMessage(0);
  });
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  EXPECT_FALSE(HEADLESS::RanOutOfSteps());
}

}  // namespace
}  // namespace CONTROLS_TEST
