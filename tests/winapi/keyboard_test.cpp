// Accelerators, commands and the two message loops.
#include "fixture.h"

namespace {

using FORMS::THANDLER_VALUES;
using HEADLESS::ALT;

// The tests don't reset this counter or the ones below, so their exact expectations hold only in a
// process where no other test has run the handlers.
int DrawCalls = 0;
HWND FocusAtDraw = nullptr;
// The start value -1 differs from the 0 the test expects, so a 0 can only have come from a call of
// the handler.
LPARAM DrawLParam = -1;
// Reads the focus during the command itself, which lets the test tell that the button had the
// focus before its handler ran and not merely afterwards.
void OnDraw(THANDLER_VALUES& v) {
  ++DrawCalls;
  FocusAtDraw = GetFocus();
  DrawLParam = v.LParam;
}
int OtherCalls = 0;
void OnOther(THANDLER_VALUES&) { ++OtherCalls; }

struct WINDOW {
  HWND Form;
  HWND Edit;
  HWND Button;
};

// Builds a form with an edit that has no command and a button that has one. The accelerator table
// is set last because its entries name the controls by handle: Enter goes to the button, Alt+E to
// the edit.
WINDOW NewWindow(FORMS::THANDLER command, HWND parent = nullptr) {
  WINDOW w;
  w.Form = FORMS::CreateForm("Vendrix", FORM_STYLE, parent);
  w.Edit = FORMS::CreateControl("Edit", "x", EDIT_STYLE, WS_EX_CLIENTEDGE, w.Form, {10, 10, 200, 24},
                                nullptr);
  w.Button = FORMS::CreateControl("Button", "Draw", DEFAULT_BUTTON_STYLE, 0, w.Form,
                                  {10, 40, 100, 24}, command);
  FORMS::SetAccelerators(w.Form, {{FVIRTKEY, VK_RETURN, w.Button}, {FVIRTKEY | FALT, 'E', w.Edit}});
  return w;
}

TEST_F(FormsTest, EnterFocusesTheButtonAndRunsItsCommandAltEOnlyFocuses) {
  WINDOW main = NewWindow(OnDraw);
  FORMS::ShowForm(main.Form, true);
  SetFocus(main.Edit);
  // The steps are queued before MessageLoop because that call returns only when the loop ends. The
  // second step checks what the first one's key did.
  HEADLESS::AddStep([] { HEADLESS::PressKey(VK_RETURN); });
  HEADLESS::AddStep([&] {
    EXPECT_EQ(DrawCalls, 1);
    EXPECT_EQ(FocusAtDraw, main.Button);
    EXPECT_EQ(DrawLParam, 0);
    HEADLESS::PressKey('E', ALT);
  });
  FORMS::MessageLoop();
  EXPECT_EQ(DrawCalls, 1);
  EXPECT_EQ(GetFocus(), main.Edit);
  // The edit still holds the "x" it was created with, so neither key reached it as typing.
  EXPECT_EQ(STRINGS::GetText(main.Edit), "x");
}

TEST_F(FormsTest, OnlyTheFrontFormsAcceleratorsAreActive) {
  WINDOW main = NewWindow(OnDraw);
  WINDOW calc = NewWindow(OnOther, main.Form);
  FORMS::ShowForm(main.Form, true);
  FORMS::ShowForm(calc.Form, false);
  {
    FORMS::THANDLER_BLOCK keepOrder;  // focus in the main window, calculator still in front
    SetFocus(main.Edit);
  }
  // An assertion, because the rest proves nothing if the focus change brought the main window to
  // the front. With the focus in one form and the other in front, Enter shows which of the two
  // decides.
  ASSERT_EQ(FORMS::State.Front->Wnd, calc.Form);
  HEADLESS::PressKey(VK_RETURN);
  FORMS::ProcessMessages();
  EXPECT_EQ(DrawCalls, 0);
  EXPECT_EQ(OtherCalls, 1);
  EXPECT_EQ(GetFocus(), calc.Button);
  HEADLESS::PressKey('E', ALT);
  FORMS::ProcessMessages();
  EXPECT_EQ(GetFocus(), calc.Edit);
}

TEST_F(FormsTest, SetAcceleratorsReplacesTheTable) {
  WINDOW main = NewWindow(OnDraw);
  HACCEL first = RecordOf(main.Form)->Accel;
  ASSERT_NE(first, nullptr);
  FORMS::SetAccelerators(main.Form, {{FVIRTKEY | FALT, 'D', main.Button}});
  HACCEL second = RecordOf(main.Form)->Accel;
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(DestroyAcceleratorTable(first));  // already destroyed

  // A child made directly through the window API has no record in the framework's registry, so an
  // accelerator that names it must throw. The form's second table has to survive the failed call.
  HWND stranger = CreateWindowExW(0, u"button", u"", WS_CHILD, 0, 0, 1, 1, main.Form, nullptr,
                                  nullptr, nullptr);
  EXPECT_THROW(FORMS::SetAccelerators(main.Form, {{FVIRTKEY, VK_RETURN, stranger}}),
               FORMS::KEY_NOT_FOUND);
  EXPECT_EQ(RecordOf(main.Form)->Accel, second);

  FORMS::ShowForm(main.Form, true);
  SetFocus(main.Edit);
  // Enter was in the first table only. The second holds just Alt+D, so the draw count stays 0 here
  // and becomes 1 after the next key.
  HEADLESS::PressKey(VK_RETURN);
  FORMS::ProcessMessages();
  EXPECT_EQ(DrawCalls, 0);
  HEADLESS::PressKey('D', ALT);
  FORMS::ProcessMessages();
  EXPECT_EQ(DrawCalls, 1);

  // An empty list destroys the old table and leaves the form with a null one.
  FORMS::SetAccelerators(main.Form, {});
  EXPECT_EQ(RecordOf(main.Form)->Accel, nullptr);
  EXPECT_FALSE(DestroyAcceleratorTable(second));
}

int Posted = 0;
void CountPosted(THANDLER_VALUES&) { ++Posted; }

TEST_F(FormsTest, ProcessMessagesDispatchesWhatIsQueued) {
  HWND form = NewForm();
  FORMS::ShowForm(form, true);
  // Emptying the queue first makes the later count exact: the two posted messages and nothing left
  // over from showing the form.
  FORMS::ProcessMessages();  // what showing queued (paint)
  EXPECT_EQ(FORMS::ProcessMessages(), 0);
  FORMS::SetHandler(form, WM_USER, CountPosted);
  PostMessageA(form, WM_USER, 0, 0);
  PostMessageA(form, WM_USER, 0, 0);
  EXPECT_EQ(FORMS::ProcessMessages(), 2);
  EXPECT_EQ(Posted, 2);
}

// Starts at -1 so that the expected 0 also proves that the handler ran.
std::int32_t TakenInside = -1;
// Runs inside MessageLoop and makes the nested ProcessMessages meet the quit message first. That
// call must not count the quit as dispatched, and the outer loop must still learn of it.
void QuitThenProcess(THANDLER_VALUES&) {
  PostQuitMessage(0);
  TakenInside = FORMS::ProcessMessages();
}

TEST_F(FormsTest, QuitTakenByProcessMessagesStillEndsTheLoop) {
  HWND form = NewForm();
  FORMS::SetHandler(form, WM_USER, QuitThenProcess);
  FORMS::ShowForm(form, true);
  PostMessageA(form, WM_USER, 0, 0);
  FORMS::MessageLoop();
  EXPECT_EQ(TakenInside, 0);
  // Shows that the loop ended through the quit and not for want of further steps.
  EXPECT_FALSE(HEADLESS::RanOutOfSteps());
}

TEST_F(FormsTest, MessageLoopNeedsAShownForm) {
  NewForm();
  EXPECT_THROW(FORMS::MessageLoop(), FORMS::NO_MAIN_FORM);
}

}  // namespace
