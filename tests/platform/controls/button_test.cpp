/*
 * Drives push buttons with simulated mouse and keyboard input and with direct messages, then
 * checks the notifications they send, the state they report and the pixels they draw. Simulated
 * input takes effect when the queue is pumped, while a sent message is handled before the call
 * returns. Reading a button's codes also clears them, so tests read once to drop what came before
 * and again to see what the step under test caused. Caption parsing is checked on its own, without
 * a window.
 */
#include <platform/controls/look.h>

#include "fixture.h"

namespace CONTROLS_TEST {
namespace {

using PLATFORM::CONTROLS::ParseMnemonic;

class Button : public FIXTURE {
 protected:
  // The button is 160 x 26 pixels. The default id 5 is the one the tests ask for when they read
  // notifications.
  HWND AddButton(const char16_t* text, DWORD style = BS_PUSHBUTTON, int id = 5) {
    return AddControl(u"button", text, style, 0, {20, 20, 180, 46}, id);
  }
  LRESULT State(HWND button) { return SendMessageW(button, BM_GETSTATE, 0, 0); }
};

TEST_F(Button, ClickOnReleaseInsideOnly) {
  HWND button = AddButton(u"OK");
  CodesFrom(5);
  HEADLESS::MoveMouse(button, 10, 10);
  HEADLESS::PressButton();
  Pump();
  EXPECT_EQ(GetFocus(), button);
  EXPECT_TRUE(State(button) & BST_PUSHED);
  HEADLESS::MoveMouse(button, 400, 10);  // still captured: the pressed look goes
  Pump();
  EXPECT_FALSE(State(button) & BST_PUSHED);
  // The pointer is at x = 400, far outside the button's 160 pixels, so this release ends the press
  // without a click.
  HEADLESS::ReleaseButton();
  Pump();
  EXPECT_TRUE(CodesFrom(5).empty());
  HEADLESS::Click(button, 10, 10);
  Pump();
  // Asserted before the element is read, and exactly one: without BS_NOTIFY the focus the button
  // took is not reported.
  ASSERT_EQ(Notifications.size(), 1u);
  EXPECT_EQ(Notifications[0], (NOTIFICATION{5, BN_CLICKED, button}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Button, SpacePressesOnKeyDownAndClicksOnKeyUp) {
  HWND button = AddButton(u"OK");
  SetFocus(button);
  Pump();
  CodesFrom(5);
  HEADLESS::KeyDown(VK_SPACE);
  Pump();
  EXPECT_TRUE(State(button) & BST_PUSHED);
  EXPECT_TRUE(CodesFrom(5).empty());
  HEADLESS::KeyUp(VK_SPACE);
  Pump();
  EXPECT_EQ(CodesFrom(5), std::vector<WORD>{BN_CLICKED});
  HEADLESS::PressKey(VK_SPACE);  // with the desktop's " " text, which a button ignores
  // Space and Return together have to give one click: Space gives it and Return adds none.
  HEADLESS::PressKey(VK_RETURN);
  Pump();
  EXPECT_EQ(CodesFrom(5), std::vector<WORD>{BN_CLICKED});
  // The whole state is compared, so a pressed bit left behind would fail.
  EXPECT_EQ(State(button), BST_FOCUS);
}

TEST_F(Button, MessagesAndDisabledButtons) {
  HWND button = AddButton(u"OK");
  CodesFrom(5);
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(CodesFrom(5), std::vector<WORD>{BN_CLICKED});
  EXPECT_EQ(GetFocus(), button);  // as the user's click, which gives the focus
  SendMessageW(button, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(State(button), BST_PUSHED | BST_FOCUS);
  SendMessageW(button, BM_SETSTATE, FALSE, 0);
  SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  // The low four bits of the style hold the button's type.
  EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & 0xF, LONG_PTR(BS_DEFPUSHBUTTON));
  // Once disabled, the button must ignore both the mouse and BM_CLICK.
  EnableWindow(button, FALSE);
  HEADLESS::Click(button, 10, 10);
  SendMessageW(button, BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(CodesFrom(5).empty());
}

// BS_NOTIFY adds the focus notifications and tells a double click instead of pressing.
TEST_F(Button, NotifyStyleAndDialogCodes) {
  // Both buttons have the same place in the window, which does no harm because everything here is
  // sent straight to one of them.
  HWND notifying = AddButton(u"A", BS_PUSHBUTTON | BS_NOTIFY, 5);
  HWND plain = AddButton(u"B", BS_DEFPUSHBUTTON, 6);
  EXPECT_EQ(SendMessageW(notifying, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  EXPECT_EQ(SendMessageW(plain, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  CodesFrom(5);
  SetFocus(notifying);
  SetFocus(plain);
  EXPECT_EQ(CodesFrom(5), (std::vector<WORD>{BN_SETFOCUS, BN_KILLFOCUS}));
  // The focus is given first and its code dropped, so that only the double click's own code is
  // left to compare.
  SetFocus(notifying);
  CodesFrom(5);
  SendMessageW(notifying, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(notifying, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(CodesFrom(5), std::vector<WORD>{BN_DOUBLECLICKED});
  CodesFrom(6);
  SendMessageW(plain, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
  // Without BS_NOTIFY the second press counts as a normal one, and letting go inside the button
  // clicks.
  SendMessageW(plain, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(CodesFrom(6), std::vector<WORD>{BN_CLICKED});  // no BN_SETFOCUS without BS_NOTIFY
}

TEST(Mnemonic, AmpersandMarksTheUnderlinedLetter) {
  struct CASE {
    const char16_t* Caption;
    const char16_t* Shown;
    int Underlined;
  };
  // The index counts in the shown text, not the caption: "a&&b&c" becomes "a&bc" with c at 3. A
  // doubled ampersand is shown as one and marks nothing, one at the end stays, and of several
  // marks the first wins.
  const CASE cases[] = {
      {u"Вычислить выражение... (&C)", u"Вычислить выражение... (C)", 24},
      {u"&&A", u"&A", -1},
      {u"a&&b&c", u"a&bc", 3},
      {u"trailing&", u"trailing&", -1},
      {u"&x&y", u"xy", 0},
  };
  for (const CASE& c : cases) {
    auto parsed = ParseMnemonic(c.Caption);
    EXPECT_EQ(parsed.Text, c.Shown);
    EXPECT_EQ(parsed.Underlined, c.Underlined) << Utf8(c.Caption);
  }
}

int DarkPixelsInRow(const HEADLESS::IMAGE& image, int y) {
  int count = 0;
  for (int x = 0; x < image.Width; ++x) count += image.At(x, y) == GetSysColor(COLOR_BTNTEXT);
  return count;
}

TEST_F(Button, DrawsTheDefaultFrameTheMnemonicAndTheDisabledLook) {
  HWND plain = AddButton(u"MMM", BS_PUSHBUTTON, 5);
  HWND underlined = AddControl(u"button", u"&MMM", BS_PUSHBUTTON, 0, {20, 60, 180, 86}, 6);
  HWND byDefault = AddControl(u"button", u"MMM", BS_DEFPUSHBUTTON, 0, {20, 100, 180, 126}, 7);
  Pump();
  HEADLESS::IMAGE image = HEADLESS::Capture(plain);
  EXPECT_EQ(image.At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The default button has a dark outer frame, which moves the normal highlight one pixel inwards
  // to (1, 1).
  EXPECT_EQ(HEADLESS::Capture(byDefault).At(0, 0), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(HEADLESS::Capture(byDefault).At(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The underline is a row of text colour under the first letter only.
  HEADLESS::IMAGE marked = HEADLESS::Capture(underlined);
  int extra = 0;
  // Both buttons have the same size and letters, so the largest surplus in a row is the underline.
  // The outer two rows are left out to skip the frame.
  for (int y = 2; y < marked.Height - 2; ++y) {
    extra = std::max(extra, DarkPixelsInRow(marked, y) - DarkPixelsInRow(image, y));
  }
  EXPECT_GE(extra, TextWidth(u"M") / 2);
  // A line under all three letters would be about three times this wide.
  EXPECT_LE(extra, TextWidth(u"M"));
  EnableWindow(plain, FALSE);
  Pump();
  HEADLESS::IMAGE disabled = HEADLESS::Capture(plain);
  int grey = 0, dark = 0;
  for (int y = 0; y < disabled.Height; ++y) {
    for (int x = 3; x < disabled.Width - 3; ++x) {
      grey += disabled.At(x, y) == GetSysColor(COLOR_GRAYTEXT);
      dark += disabled.At(x, y) == GetSysColor(COLOR_BTNTEXT);
    }
  }
  EXPECT_GT(grey, 0);
  // The disabled caption must not keep a single pixel in the normal text colour.
  EXPECT_EQ(dark, 0);
}

}  // namespace
}  // namespace CONTROLS_TEST
