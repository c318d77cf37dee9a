// Forms and controls: the class, registration failures, indexes and command identifiers.
#include "fixture.h"

namespace {

using FORMS::THANDLER_VALUES;

// The probe works by registering the class, so a true answer also takes the name: asking again, or
// creating the framework's class under it, is then refused.
bool ClassIsFree(const char* name) {
  WNDCLASSA probe{};
  probe.lpfnWndProc = DefWindowProcA;
  probe.lpszClassName = name;
  return RegisterClassA(&probe) != 0;
}

int Calls = 0;
void CountCall(THANDLER_VALUES&) { ++Calls; }

TEST_F(FormsTest, ClassIsRegisteredOnceUnderTheFirstCaption) {
  HWND first = NewForm("Vendrix");
  HWND second = NewForm("Second");
  ASSERT_NE(first, second);
  EXPECT_FALSE(ClassIsFree("Vendrix"));
  // The second form's caption never became a class name; it joined the class registered for the
  // first.
  EXPECT_TRUE(ClassIsFree("Second"));
  // Both are windows of the framework's class: every-window handlers reach them.
  FORMS::SetHandler(nullptr, WM_USER, CountCall);
  SendMessageW(first, WM_USER, 0, 0);
  SendMessageW(second, WM_USER, 0, 0);
  EXPECT_EQ(Calls, 2);
  EXPECT_EQ(STRINGS::GetText(second), "Second");
}

TEST_F(FormsTest, RefusedRegistrationRecordsNothingAndIsRetried) {
  // This is set-up as much as a check: the probe now holds the name, so the registration inside
  // NewForm fails.
  ASSERT_TRUE(ClassIsFree("Vendrix"));
  EXPECT_THROW(NewForm("Vendrix"), FORMS::CANNOT_REGISTER_CLASS);
  EXPECT_EQ(FORMS::State.NextIndex, 0);
  EXPECT_EQ(FORMS::State.WindowMap.Size(), 0u);
  EXPECT_EQ(FORMS::State.Handlers.Size(), 0u);

  // Another caption gives another class name, so the repeated set-up succeeds and the form takes
  // index 0, as if nothing had been tried before.
  HWND form = NewForm("Retry");
  EXPECT_EQ(RecordOf(form)->Index, 0u);
  EXPECT_FALSE(ClassIsFree("Retry"));
  // The set-up also installs handlers under a null window, which stands for every window.
  for (UINT message : {WM_DESTROY, WM_CLOSE, WM_COMMAND, WM_ACTIVATE})
    EXPECT_TRUE(FORMS::State.Handlers.Contains({nullptr, message})) << message;
}

TEST_F(FormsTest, FailedFirstWindowLeavesTheSetUpToBeRepeated) {
  // A child window without a parent cannot be created.
  EXPECT_THROW(FORMS::CreateForm("Vendrix", WS_CHILD, nullptr), FORMS::CANNOT_CREATE_WINDOW);
  // The class was registered before the window failed, yet neither an index nor a handler is left
  // behind.
  EXPECT_EQ(FORMS::State.NextIndex, 0);
  EXPECT_EQ(FORMS::State.Handlers.Size(), 0u);
  // The class exists now, so the repeated set-up is refused by Win32.
  EXPECT_THROW(NewForm("Vendrix"), FORMS::CANNOT_REGISTER_CLASS);
}

WPARAM CommandWParam = 0;
LPARAM CommandLParam = -1;
void RecordCommand(THANDLER_VALUES& v) {
  CommandWParam = v.WParam;
  CommandLParam = v.LParam;
}

// The form takes index 0 and the controls 1 to 5 in order of creation. A control's index is also
// its identifier, so the low word of a WM_COMMAND leads straight to its entry in Commands. The
// mixed spellings work because Win32 ignores case in class names.
TEST_F(FormsTest, FormAndControlsShareOneIndexSequenceUsedAsIdentifiers) {
  HWND form = NewForm();
  const HWND controls[] = {
      NewControl(form, "Edit", EDIT_STYLE),
      NewControl(form, "Button", DEFAULT_BUTTON_STYLE, RecordCommand),
      NewControl(form, "button", BUTTON_STYLE),
      NewControl(form, "BUTTON", BUTTON_STYLE, RecordCommand),
      NewControl(form, "edit", TABLE_STYLE),
  };
  EXPECT_EQ(RecordOf(form)->Index, 0u);
  EXPECT_EQ(FORMS::State.Windows[0].Wnd, form);
  for (DWORD i = 1; i <= 5; ++i) {
    HWND control = controls[i - 1];
    EXPECT_EQ(RecordOf(control)->Index, i);
    EXPECT_EQ(FORMS::State.Windows[i].Wnd, control);
    EXPECT_EQ(GetDlgCtrlID(control), int(i));
  }
  // Index 2 is the first button, created with a handler; index 3 was created without one, so its
  // entry stays null.
  EXPECT_EQ(FORMS::State.Commands[2], RecordCommand);
  EXPECT_EQ(FORMS::State.Commands[3], nullptr);
  EXPECT_EQ(FORMS::State.NextIndex, 6);

  FORMS::ShowForm(form, true);
  // Gives the fourth control a known size, 80 by 24, so that the click at 10, 10 falls inside it.
  MoveWindow(controls[3], 100, 50, 80, 24, TRUE);
  HEADLESS::Click(controls[3], 10, 10);
  FORMS::ProcessMessages();
  // The low word is the control's identifier, the high word the notification code, and LParam the
  // control's handle.
  EXPECT_EQ(LOWORD(CommandWParam), 4);
  EXPECT_EQ(HIWORD(CommandWParam), BN_CLICKED);
  EXPECT_EQ(CommandLParam, reinterpret_cast<LPARAM>(controls[3]));
}

// The tables are not filled up front; a record or command not yet written must still read as
// the empty one, since CheckFreeSlot and OnCommand rely on null entries.
TEST_F(FormsTest, EntriesNotYetTakenReadAsEmpty) {
  HWND form = NewForm();
  NewControl(form, "button", BUTTON_STYLE, RecordCommand);
  std::size_t records = 0;
  std::size_t commands = 0;
  // Starts at the first index not handed out, which is 2 here: the form has 0 and the button 1.
  for (std::size_t i = FORMS::State.NextIndex; i < FORMS::WINDOW_COUNT; ++i) {
    const FORMS::TWINDOW_INFO& r = FORMS::State.Windows[i];
    if (r.Wnd || r.Index || r.Accel || r.Newer || r.Older || r.Owner) ++records;
    if (FORMS::State.Commands[i]) ++commands;
  }
  EXPECT_EQ(records, 0u);
  EXPECT_EQ(commands, 0u);
  EXPECT_EQ(FORMS::State.Commands[1], RecordCommand);
}

TEST_F(FormsTest, FailedControlTakesNoIndex) {
  HWND form = NewForm();
  EXPECT_THROW(NewControl(form, "no such class", BUTTON_STYLE), FORMS::CANNOT_CREATE_WINDOW);
  // The index advances only when the window exists, so the next button gets the 1 that the failed
  // control would have had.
  EXPECT_EQ(FORMS::State.NextIndex, 1);
  HWND button = NewControl(form, "button", BUTTON_STYLE);
  EXPECT_EQ(GetDlgCtrlID(button), 1);
}

TEST_F(FormsTest, FullRegistryRefusesNewWindowsInsteadOfOverwritingRecords) {
  HWND form = NewForm();
  // The form holds slot 0, so WINDOW_COUNT - 1 controls fill the rest.
  for (std::size_t i = 1; i < FORMS::WINDOW_COUNT; ++i)
    ASSERT_NE(FORMS::CreateControl("button", "", WS_CHILD, 0, form, {}, nullptr), nullptr);
  // NextIndex has wrapped round to slot 0, which is still taken. Without a check for a free slot,
  // the next window would overwrite the form's record.
  EXPECT_EQ(FORMS::State.NextIndex, 0);
  EXPECT_THROW(NewControl(form, "button", BUTTON_STYLE), FORMS::CANNOT_CREATE_WINDOW);
  EXPECT_THROW(NewForm(), FORMS::CANNOT_CREATE_WINDOW);
  EXPECT_EQ(FORMS::State.Windows[0].Wnd, form);
  EXPECT_EQ(RecordOf(form), &FORMS::State.Windows[0]);
}

}  // namespace
