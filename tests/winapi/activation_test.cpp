// The activation list, showing forms (modal or not) and closing them.
#include "fixture.h"

namespace {

using FORMS::THANDLER_VALUES;

using ORDER = std::vector<HWND>;

// Dispatches what is queued (paint included) and tells whether WM_QUIT came.
bool QuitPosted() {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return true;
    DispatchMessageA(&message);
  }
  return false;
}

TEST_F(FormsTest, ShowingAndActivatingMoveAFormToTheFront) {
  HWND a = NewForm(), b = NewForm(), c = NewForm();
  FORMS::ShowForm(a, true);
  FORMS::ShowForm(b, false);
  FORMS::ShowForm(c, false);
  EXPECT_EQ(ActivationOrder(), (ORDER{c, b, a}));
  FORMS::BringToFront(a);
  EXPECT_EQ(ActivationOrder(), (ORDER{a, c, b}));
  FORMS::BringToFront(a);
  EXPECT_EQ(ActivationOrder(), (ORDER{a, c, b}));

  SendMessageW(c, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);  // inactive and minimised
  EXPECT_EQ(ActivationOrder(), (ORDER{a, c, b}));
  SendMessageW(b, WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0), 0);
  EXPECT_EQ(ActivationOrder(), (ORDER{b, a, c}));

  HEADLESS::FocusNative(c);  // the user clicks c's frame
  FORMS::ProcessMessages();
  EXPECT_EQ(ActivationOrder(), (ORDER{c, b, a}));

  EXPECT_THROW(FORMS::BringToFront(reinterpret_cast<HWND>(std::uintptr_t(0xABCDE))),
               FORMS::KEY_NOT_FOUND);
  EXPECT_EQ(ActivationOrder(), (ORDER{c, b, a}));
}

TEST_F(FormsTest, EveryShowAfterTheFirstFocusesTheForm) {
  HWND main = NewForm(), other = NewForm();
  FORMS::ShowForm(main, true);
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(RecordOf(main)->Owner, nullptr);
  SetFocus(nullptr);
  FORMS::ShowForm(other, false);
  EXPECT_EQ(GetFocus(), other);
  FORMS::ShowForm(main, false);
  EXPECT_EQ(GetFocus(), main);
}

// The desktop switches to another window and back (Alt+Tab, a click on a frame, a restore).
TEST_F(FormsTest, AFormActivatedAgainGivesTheFocusBackToTheControlThatHadIt) {
  HWND main = NewForm(), other = NewForm();
  HWND first = NewControl(main, "edit", EDIT_STYLE);
  HWND second = NewControl(main, "edit", EDIT_STYLE);
  FORMS::ShowForm(main, true);
  FORMS::ShowForm(other, false);
  const auto switchAwayAndBack = [&] {
    HEADLESS::FocusNative(other);
    FORMS::ProcessMessages();
    EXPECT_EQ(GetFocus(), other);
    HEADLESS::FocusNative(main);
    FORMS::ProcessMessages();
  };
  HEADLESS::FocusNative(main);
  FORMS::ProcessMessages();
  SetFocus(second);
  switchAwayAndBack();
  EXPECT_EQ(GetFocus(), second);
  EXPECT_EQ(ActivationOrder(), (ORDER{main, other}));

  SetFocus(main);  // the form's own client area, as after a click on the graph
  switchAwayAndBack();
  EXPECT_EQ(GetFocus(), main);

  // A control that can no longer take the focus leaves it to the form.
  SetFocus(first);
  HEADLESS::FocusNative(other);
  FORMS::ProcessMessages();
  EnableWindow(first, FALSE);
  HEADLESS::FocusNative(main);
  FORMS::ProcessMessages();
  EXPECT_EQ(GetFocus(), main);

  // A minimised form that is activated takes no focus for its control.
  EnableWindow(first, TRUE);
  SetFocus(first);
  SendMessageW(main, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
  SetFocus(nullptr);
  SendMessageW(main, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(FormsTest, ModalFormDisablesItsOwnerUntilClosedByHiding) {
  HWND main = NewForm();
  HWND calc = NewForm("Calc", main);
  HWND edit = NewControl(calc, "edit", EDIT_STYLE);
  STRINGS::SetText(edit, "1+2");
  FORMS::ShowForm(main, true);
  FORMS::ShowForm(main, true);  // already in front: disables nothing
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(RecordOf(main)->Owner, nullptr);

  FORMS::ShowForm(calc, true);
  EXPECT_FALSE(IsWindowEnabled(main));
  EXPECT_EQ(RecordOf(calc)->Owner, RecordOf(main));
  EXPECT_EQ(ActivationOrder(), (ORDER{calc, main}));

  ShowWindow(main, SW_HIDE);
  SendMessageW(main, WM_CLOSE, 0, 0);  // closes the front form, whichever window gets it
  EXPECT_EQ(FORMS::State.BlockCount, 0);
  EXPECT_TRUE(IsWindow(calc));
  EXPECT_FALSE(IsWindowVisible(calc));
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(ActivationOrder(), ORDER{main});
  EXPECT_EQ(GetFocus(), main);
  EXPECT_EQ(RecordOf(calc)->Owner, RecordOf(main));
  EXPECT_FALSE(QuitPosted());

  FORMS::ShowForm(calc, false);
  EXPECT_TRUE(IsWindowVisible(calc));
  EXPECT_EQ(STRINGS::GetText(edit), "1+2");
  EXPECT_EQ(ActivationOrder(), (ORDER{calc, main}));
}

TEST_F(FormsTest, ClosingTheLastFormPostsQuitAndLeavesItShown) {
  HWND main = NewForm();
  FORMS::ShowForm(main, true);
  SendMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(main));
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(ActivationOrder(), ORDER{main});
  EXPECT_TRUE(QuitPosted());
}

void KeepDefault(THANDLER_VALUES&) {}

TEST_F(FormsTest, OwnCloseHandlerKeepingDefaultDestroysTheFormAndEndsTheLoop) {
  HWND main = NewForm();
  FORMS::SetHandler(main, WM_CLOSE, KeepDefault);
  FORMS::ShowForm(main, true);
  HEADLESS::AddStep([main] { HEADLESS::PressCloseBox(main); });
  FORMS::MessageLoop();
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(HEADLESS::RanOutOfSteps());
}

}  // namespace
