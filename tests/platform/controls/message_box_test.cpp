#include "fixture.h"

namespace CONTROLS_TEST {
namespace {

class MessageBox : public FIXTURE {
 protected:
  // The box now open, after checking what the display was told.
  HWND OpenBox() {
    const auto& boxes = HEADLESS::MessageBoxes();
    EXPECT_FALSE(boxes.empty());
    if (boxes.empty()) return nullptr;
    EXPECT_TRUE(boxes.back().Open);
    return boxes.back().Box;
  }
};

TEST_F(MessageBox, EnterEscapeSpaceAndTheCloseBoxAnswerIt) {
  const std::function<void(HWND)> answers[] = {
      [](HWND) { HEADLESS::PressKey(VK_RETURN); },
      [](HWND) { HEADLESS::PressKey(VK_ESCAPE); },
      [](HWND) { HEADLESS::PressKey(VK_SPACE); },
      [](HWND box) { HEADLESS::PressCloseBox(box); },
  };
  HWND edit = AddEdit(u"x");
  for (const auto& answer : answers) {
    SetFocus(edit);
    HWND box = nullptr;
    HEADLESS::AddStep([&] {
      box = OpenBox();
      EXPECT_FALSE(IsWindowEnabled(Form));
      EXPECT_EQ(GetActiveWindow(), box);
      EXPECT_EQ(HEADLESS::MessageBoxes().back().Owner, edit);
      EXPECT_EQ(HEADLESS::MessageBoxes().back().Caption, "ERROR");
      EXPECT_EQ(HEADLESS::MessageBoxes().back().Text, "Неверно расставлены скобки");
      answer(box);
    });
    EXPECT_EQ(MessageBoxW(edit, u"Неверно расставлены скобки", u"ERROR", MB_OK | MB_ICONHAND),
              IDOK);
    EXPECT_FALSE(HEADLESS::RanOutOfSteps());
    EXPECT_FALSE(IsWindow(box));
    EXPECT_FALSE(HEADLESS::MessageBoxes().back().Open);
    EXPECT_TRUE(IsWindowEnabled(Form));
    EXPECT_EQ(GetActiveWindow(), Form);
    // The owner's activation gives it the focus, as DefWindowProc does on Windows; a window
    // that remembers its focused control restores it itself.
    EXPECT_EQ(GetFocus(), Form);
  }
  EXPECT_EQ(HEADLESS::MessageBoxes().size(), 4u);
}

TEST_F(MessageBox, IsCentredOverItsOwnerAndSizedToItsText) {
  RECT owner{};
  GetWindowRect(Form, &owner);
  RECT small{}, tall{}, wide{};
  auto measure = [&](const char16_t* text, HWND over, RECT* rect) {
    HEADLESS::AddStep([&, rect] {
      GetWindowRect(OpenBox(), rect);
      HEADLESS::PressKey(VK_RETURN);
    });
    MessageBoxW(over, text, u"ERROR", MB_ICONHAND);
  };
  measure(u"Ошибка", Form, &small);
  measure(u"Exception name: EPOLE\r\nMessage: one\ntwo", Form, &tall);
  std::u16string longLine;
  for (int i = 0; i < 100; ++i) longLine += u"слово ";
  measure(longLine.c_str(), nullptr, &wide);
  EXPECT_NEAR((small.left + small.right) / 2, (owner.left + owner.right) / 2, 1);
  EXPECT_NEAR((small.top + small.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
  EXPECT_GT(tall.bottom - tall.top, small.bottom - small.top);
  // A long line is wrapped: the box stays within half the screen (plus its margins) and grows.
  EXPECT_LE(wide.right - wide.left, HEADLESS::SCREEN_SIZE.cx / 2 + 120);
  EXPECT_GT(wide.bottom - wide.top, tall.bottom - tall.top);
  EXPECT_NEAR((wide.left + wide.right) / 2, HEADLESS::SCREEN_SIZE.cx / 2,
              1);  // no owner: the screen
}

TEST_F(MessageBox, ShowsTheErrorIcon) {
  HEADLESS::AddStep([&] {
    HEADLESS::IMAGE image = HEADLESS::Capture(OpenBox());
    // The icon is a 32-pixel disc at the top left: red around a white cross.
    int red = 0, white = 0;
    for (int y = 0; y < 60 && y < image.Height; ++y) {
      for (int x = 0; x < 60 && x < image.Width; ++x) {
        COLORREF c = image.At(x, y);
        red += GetRValue(c) > 180 && GetGValue(c) < 60 && GetBValue(c) < 60;
        white += c == RGB(255, 255, 255);
      }
    }
    EXPECT_GT(red, 300);
    EXPECT_GT(white, 30);
    HEADLESS::PressKey(VK_RETURN);
  });
  MessageBoxW(Form, u"text", u"ERROR", MB_ICONHAND);
}

TEST_F(MessageBox, OtherWindowsKeepBeingDispatchedAndPainted) {
  HWND edit = AddEdit(u"before");
  HEADLESS::AddStep([&] {
    OpenBox();
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"during"));
    PostMessageW(edit, WM_CHAR, u'!', 0);  // queued for another window: dispatched by the box
  });
  HEADLESS::AddStep([&] {
    EXPECT_EQ(Text(edit), u"!during");
    HEADLESS::IMAGE image = HEADLESS::Capture(edit);  // repainted white under the new text
    EXPECT_EQ(image.At(image.Width - 5, image.Height / 2), GetSysColor(COLOR_WINDOW));
    HEADLESS::PressKey(VK_RETURN);
  });
  MessageBoxW(Form, u"text", u"ERROR", MB_ICONHAND);
  EXPECT_FALSE(HEADLESS::RanOutOfSteps());
}

TEST_F(MessageBox, AQuitTakenInsideEndsTheBoxAndIsPostedAgain) {
  HEADLESS::AddStep([&] {
    OpenBox();
    PostQuitMessage(7);
  });
  EXPECT_EQ(MessageBoxW(Form, u"text", u"ERROR", MB_ICONHAND), IDOK);
  EXPECT_FALSE(HEADLESS::MessageBoxes().back().Open);
  EXPECT_TRUE(IsWindowEnabled(Form));
  MSG message{};
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.wParam, 7u);
}

}  // namespace
}  // namespace CONTROLS_TEST
