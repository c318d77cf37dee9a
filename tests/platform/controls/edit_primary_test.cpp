// The edit and the desktop's PRIMARY selection: what the user selects becomes it, and a middle
// click pastes it where it lands.
#include <functional>
#include <string>

#include "fixture.h"

namespace CONTROLS_TEST {
namespace {

using HEADLESS::CONTROL;
using HEADLESS::MOUSE_BUTTON;
using HEADLESS::SHIFT;

constexpr char16_t TEXT[] = u"sin(x) x^2";

class EditPrimary : public FIXTURE {
 protected:
  // Just right of the left half of character `characters` of TEXT.
  int At(int characters) const {
    return 2 + TextWidth(std::u16string(TEXT).substr(0, std::size_t(characters))) + 1;
  }
  int Middle(HWND edit) const {
    RECT client{};
    GetClientRect(edit, &client);
    return client.bottom / 2;
  }
};

TEST_F(EditPrimary, WhatTheUserSelectsBecomesIt) {
  struct CASE {
    const char* What;
    std::function<void(HWND edit, int y)> Select;
    const char* Primary;
  };
  const CASE cases[] = {
      {"mouse drag", [&](HWND e, int y) { HEADLESS::Drag(e, {At(1), y}, {At(5), y}); }, "in(x"},
      {"shift+keys",
       [](HWND e, int) {
         SetFocus(e);
         HEADLESS::PressKey(VK_END);
         for (int i = 0; i < 3; ++i) HEADLESS::PressKey(VK_LEFT, SHIFT);
       },
       "x^2"},
      {"ctrl+a",
       [](HWND e, int) {
         SetFocus(e);
         HEADLESS::PressKey('A', CONTROL);
       },
       "sin(x) x^2"},
      {"double click",
       [&](HWND e, int y) {
         HEADLESS::Click(e, At(1), y);
         HEADLESS::Click(e, At(1), y);
       },
       "sin(x)"},
      {"shift+click",
       [&](HWND e, int y) {
         HEADLESS::Click(e, At(7), y);
         HEADLESS::KeyDown(VK_SHIFT);
         HEADLESS::Click(e, At(9), y);
         HEADLESS::KeyUp(VK_SHIFT);
       },
       "x^"},
  };
  for (const CASE& c : cases) {
    HEADLESS::SetPrimarySelection("before");
    HWND edit = AddEdit(TEXT);
    c.Select(edit, Middle(edit));
    Pump();
    EXPECT_EQ(HEADLESS::PrimarySelection(), c.Primary) << c.What;
    DestroyWindow(edit);
  }
}

// Only the user's selections count: the program selecting text, replacing it, or a click that
// leaves no selection keep what another program (or an earlier selection) put there.
TEST_F(EditPrimary, TheProgramsSelectionsAndEmptyOnesLeaveItAlone) {
  HEADLESS::SetPrimarySelection("elsewhere");
  HWND edit = AddEdit(TEXT);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetWindowTextW(edit, u"cos(x)");
  SendMessageW(edit, EM_SETSEL, 0, 3);
  SetFocus(edit);
  HEADLESS::Click(edit, At(2), Middle(edit));
  HEADLESS::PressKey(VK_RIGHT);
  HEADLESS::TypeText("y");
  Pump();
  EXPECT_EQ(HEADLESS::PrimarySelection(), "elsewhere");
}

// Undo changes the text under a selection whose ends stay where they were: the selection the
// desktop hands out is the text shown, not the one that was there.
TEST_F(EditPrimary, ItFollowsTheSelectedTextWhenAnUndoChangesIt) {
  HWND edit = AddEdit(u"");
  SetFocus(edit);
  HEADLESS::TypeText("one");
  HEADLESS::PressKey('A', CONTROL);
  HEADLESS::TypeText("two");
  for (int i = 0; i < 2; ++i) HEADLESS::PressKey('Z', CONTROL);
  HEADLESS::PressKey('A', CONTROL);
  Pump();
  WCHAR shown[16]{};
  GetWindowTextW(edit, shown, 16);
  EXPECT_EQ(std::u16string(shown), u"two");
  EXPECT_EQ(HEADLESS::PrimarySelection(), "two");
}

TEST_F(EditPrimary, MiddleClickPastesAtTheClickAndNotifies) {
  HWND other = AddEdit(u"", WS_BORDER | ES_AUTOHSCROLL, {10, 50, 210, 75}, 2);
  HWND edit = AddEdit(TEXT);
  SetFocus(other);
  HEADLESS::SetPrimarySelection("cos\ntan");  // a line break becomes a blank on one line
  CodesFrom(1);
  HEADLESS::Click(edit, At(3), Middle(edit), MOUSE_BUTTON::MIDDLE);
  Pump();
  EXPECT_EQ(Text(edit), u"sincos tan(x) x^2");
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(10), DWORD(10)));
  std::vector<WORD> codes = CodesFrom(1);
  EXPECT_NE(std::find(codes.begin(), codes.end(), EN_CHANGE), codes.end());
  EXPECT_EQ(Text(other), u"");
}

// The edit's class takes double clicks: a quick second middle click comes as
// WM_MBUTTONDBLCLK and pastes again.
TEST_F(EditPrimary, AQuickSecondMiddleClickPastesAgain) {
  HWND edit = AddEdit(TEXT);
  HEADLESS::SetPrimarySelection("y");
  for (int click = 0; click < 2; ++click) {
    HEADLESS::Click(edit, At(3), Middle(edit), MOUSE_BUTTON::MIDDLE);
  }
  Pump();
  EXPECT_EQ(Text(edit), u"sinyy(x) x^2");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(4), DWORD(4)));
}

// The user's own selection, pasted into the same edit, goes in at the click and stays.
TEST_F(EditPrimary, OwnSelectionPastesIntoTheSameEdit) {
  HWND edit = AddEdit(TEXT);
  int y = Middle(edit);
  HEADLESS::Drag(edit, {At(7), y}, {At(10), y});
  HEADLESS::Click(edit, At(0) - 1, y, MOUSE_BUTTON::MIDDLE);
  Pump();
  EXPECT_EQ(Text(edit), u"x^2sin(x) x^2");
  EXPECT_EQ(HEADLESS::PrimarySelection(), "x^2");
}

TEST_F(EditPrimary, NothingIsPastedIntoAReadOnlyEditOrFromAnEmptySelection) {
  HWND readOnly = AddEdit(TEXT, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY);
  HEADLESS::SetPrimarySelection("cos");
  HEADLESS::Click(readOnly, At(3), Middle(readOnly), MOUSE_BUTTON::MIDDLE);
  HWND empty = AddEdit(TEXT, WS_BORDER | ES_AUTOHSCROLL, {10, 50, 210, 75}, 2);
  Pump();
  HEADLESS::SetPrimarySelection("");
  HEADLESS::Click(empty, At(3), Middle(empty), MOUSE_BUTTON::MIDDLE);
  Pump();
  EXPECT_EQ(Text(readOnly), TEXT);
  EXPECT_EQ(Text(empty), TEXT);
  EXPECT_EQ(GetFocus(), empty);
}

}  // namespace
}  // namespace CONTROLS_TEST
