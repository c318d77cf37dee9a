// Windows as tables of rows: the controls and keys CreateRows makes, and the stacking rule.
#include "fixture.h"

#include <tests/support/places.h>

#include <vector>

namespace {

using FORMS::Fixed;
using FORMS::Share;
using FORMS::THANDLER_VALUES;
using FORMS::TKIND;
using FORMS::TROW;
using TEST_SUPPORT::PlaceInParent;

// Fixed rows take their heights first and the shares divide the rest. In the third case 101 - 1
// leaves 100: the first share gets 100 / 3 = 33 and the last takes the remaining 67, ending at
// 100.
TEST_F(FormsTest, RowsStackTopDownAndShareWhatTheFixedRowsLeave) {
  // Without WS_VISIBLE, which is what the stacking rule goes by.
  constexpr DWORD HIDDEN = WS_CHILD;
  struct CASE {
    const char* What;
    std::vector<FORMS::THEIGHT> Heights;
    std::vector<DWORD> Styles;  // BUTTON_STYLE where not given
    RECT Box;
    std::vector<RECT> Expected;  // for the visible rows
  };
  const CASE cases[] = {
      {"fixed rows above a share",
       {Fixed(25), Fixed(20), Share(1)}, {}, {0, 0, 200, 100},
       {{0, 0, 200, 25}, {0, 25, 200, 45}, {0, 45, 200, 100}}},
      {"a share above a fixed row, in a box off the corner",
       {Share(1), Fixed(20)}, {}, {10, 5, 110, 65},
       {{10, 5, 110, 45}, {10, 45, 110, 65}}},
      {"shares in proportion, the last taking the rounding",
       {Share(1), Share(2), Fixed(1)}, {}, {0, 0, 50, 101},
       {{0, 0, 50, 33}, {0, 33, 50, 100}, {0, 100, 50, 101}}},
      {"a hidden row takes no room and stays where it was",
       {Fixed(25), Share(1)}, {HIDDEN, BUTTON_STYLE}, {0, 0, 80, 60},
       {{0, 0, 80, 60}}},
      {"less than nothing left: the share is empty, the rows below keep their tops",
       {Share(1), Fixed(20)}, {}, {0, 0, 80, 10},
       {{0, 0, 80, 0}, {0, -10, 80, 10}}},
  };
  for (const CASE& c : cases) {
    const HWND form = NewForm();
    // Given its full size before the rows are built, because each row keeps a pointer to its
    // element and CreateRows stores the new handle through it.
    std::vector<HWND> handles(c.Heights.size());
    std::vector<TROW> rows;
    for (std::size_t i = 0; i < c.Heights.size(); ++i) {
      const DWORD style = c.Styles.empty() ? BUTTON_STYLE : c.Styles[i];
      rows.push_back({TKIND::BUTTON, "", style, 0, c.Heights[i], nullptr, FORMS::NO_KEY,
                      &handles[i]});
    }
    FORMS::CreateRows(form, rows);
    FORMS::StackRows(form, c.Box);
    // Counts visible rows only, since a hidden row has no entry in Expected.
    std::size_t k = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_TRUE(IsWindow(handles[i])) << c.What;
      const RECT place = PlaceInParent(handles[i]);
      // A hidden row must keep the zero width it was created with.
      if (!(rows[i].Style & WS_VISIBLE)) {
        EXPECT_EQ(place.right - place.left, 0) << c.What << ", hidden row " << i;
        continue;
      }
      ASSERT_LT(k, c.Expected.size()) << c.What;
      // When the box is too low the share collapses but the fixed row keeps its height: 10 - 20
      // puts its top at -10 and its bottom at 10.
      const RECT& e = c.Expected[k++];
      EXPECT_EQ(place.left, e.left) << c.What << ", row " << i;
      EXPECT_EQ(place.top, e.top) << c.What << ", row " << i;
      EXPECT_EQ(place.right, e.right) << c.What << ", row " << i;
      EXPECT_EQ(place.bottom, e.top + std::max(e.bottom - e.top, LONG(0)))
          << c.What << ", row " << i;
    }
    // Catches expected places that no visible row used up.
    EXPECT_EQ(k, c.Expected.size()) << c.What;
  }
}

TEST_F(FormsTest, TheSizeHandlerStacksTheRowsOverTheClientArea) {
  const HWND form = NewForm();
  HWND top = nullptr, rest = nullptr;
  const TROW rows[] = {
      {TKIND::EDIT, "x", EDIT_STYLE, WS_EX_CLIENTEDGE, Fixed(25), nullptr, FORMS::NO_KEY, &top},
      {TKIND::EDIT, "", TABLE_STYLE, WS_EX_CLIENTEDGE, Share(1), nullptr, FORMS::NO_KEY, &rest},
  };
  FORMS::CreateRows(form, rows);
  // Set before the size changes, because nothing here calls StackRows directly: the WM_SIZE caused
  // by SetClientSize has to do it.
  FORMS::SetHandler(form, WM_SIZE, FORMS::OnSizeStackRows);
  FORMS::SetClientSize(form, 240, 130);
  EXPECT_EQ(STRINGS::GetText(top), "x");
  // Places are relative to the form's client area: the first row takes 0 to 25 and the share the
  // other 105 of the 130 pixels.
  const RECT a = PlaceInParent(top), b = PlaceInParent(rest);
  EXPECT_EQ(a.right - a.left, 240);
  EXPECT_EQ(a.bottom - a.top, 25);
  EXPECT_EQ(b.top, 25);
  EXPECT_EQ(b.bottom, 130);
}

int Commands = 0;
HWND CommandWindow = nullptr;
// Notes the focus while the command runs, to show that the key moved it to the button first.
void CountCommand(THANDLER_VALUES&) {
  ++Commands;
  CommandWindow = GetFocus();
}
int FormCommands = 0;
// An accelerator of the form itself arrives as WM_COMMAND with a zero LParam and the form's own
// index in the low word of WParam. Commands that carry a control's index are not counted.
void CountFormCommand(THANDLER_VALUES& values) {
  const DWORD formIndex = FORMS::State.WindowMap.Lookup(values.Wnd)->Index;
  if (values.LParam == 0 && LOWORD(values.WParam) == formIndex) ++FormCommands;
}

// A row's key focuses its control and runs its command; a KEY row makes no control and is an
// accelerator of the form itself.
TEST_F(FormsTest, RowKeysAreTheFormsAccelerators) {
  const HWND form = NewForm();
  HWND edit = nullptr, button = nullptr;
  const TROW rows[] = {
      {TKIND::EDIT, "", EDIT_STYLE, WS_EX_CLIENTEDGE, Fixed(25), nullptr, FORMS::Alt('E'), &edit},
      {TKIND::BUTTON, "Go", BUTTON_STYLE, 0, Fixed(20), CountCommand, FORMS::Key(VK_RETURN),
       &button},
      {TKIND::KEY, "", 0, 0, {}, nullptr, FORMS::ControlShift('S'), nullptr},
  };
  // Read after the form has taken its index, so the difference counts the controls alone: three
  // rows, two controls.
  const WORD before = FORMS::State.NextIndex;
  FORMS::CreateRows(form, rows);
  EXPECT_EQ(FORMS::State.NextIndex, before + 2) << "a KEY row makes no control";
  FORMS::SetHandler(form, WM_COMMAND, CountFormCommand);
  FORMS::ShowForm(form, false);
  // One pass may not be enough, because a key with modifiers is several input events. The loop
  // runs at least once and goes on until no input is pending.
  const auto press = [](UINT key, unsigned modifiers) {
    HEADLESS::PressKey(key, modifiers);
    do FORMS::ProcessMessages();
    while (HEADLESS::InputPending());
  };
  press(VK_RETURN, HEADLESS::NONE);
  EXPECT_EQ(Commands, 1);
  EXPECT_EQ(CommandWindow, button);
  press('E', HEADLESS::ALT);
  EXPECT_EQ(GetFocus(), edit);
  press('S', HEADLESS::CONTROL | HEADLESS::SHIFT);
  EXPECT_EQ(FormCommands, 1);
  // The form's key must not have run the button's command a second time.
  EXPECT_EQ(Commands, 1);
}

}  // namespace
