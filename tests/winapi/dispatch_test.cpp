// The two-step dispatch of WindowProc, default processing, errors and the handler block.
#include "fixture.h"

#include <stdexcept>
#include <string>

namespace {

using FORMS::THANDLER_VALUES;

// The two values differ so that a sum shows who ran: 100 is the own handler, 1000 the every-window
// one and 1100 both.
constexpr LRESULT OWN_RESULT = 100;
constexpr LRESULT EVERY_RESULT = 1000;

// NONE means that no handler is registered, which is not the same as one that keeps the default.
enum class MODE { NONE, KEEP_DEFAULT, NO_DEFAULT };

// Adds to Result instead of setting it, so the contribution of an earlier handler stays visible.
void OwnKeep(THANDLER_VALUES& v) { v.Result += OWN_RESULT; }
void OwnNoDefault(THANDLER_VALUES& v) {
  v.Result += OWN_RESULT;
  v.CallDefault = false;
}
// Lets one registered handler behave differently from case to case.
MODE EveryMode = MODE::NONE;
void Every(THANDLER_VALUES& v) {
  v.Result += EVERY_RESULT;
  if (EveryMode == MODE::NO_DEFAULT) v.CallDefault = false;
}

// Default processing is skipped only when every handler that ran cleared CallDefault. When it does
// run, its answer replaces Result: with both handlers keeping the default the test sees 7, not
// 1107.
TEST_F(FormsTest, CallDefaultOfEitherHandlerRunsDefaultProcessing) {
  // WM_GETTEXTLENGTH: default processing answers the caption's length, 7 for "Vendrix".
  struct CASE {
    MODE Own;
    MODE Every;
    LRESULT Expected;
  };
  const CASE cases[] = {
      {MODE::NONE, MODE::NONE, 7},
      {MODE::KEEP_DEFAULT, MODE::NONE, 7},
      {MODE::NO_DEFAULT, MODE::NONE, OWN_RESULT},
      {MODE::NONE, MODE::KEEP_DEFAULT, 7},
      {MODE::NONE, MODE::NO_DEFAULT, EVERY_RESULT},
      {MODE::KEEP_DEFAULT, MODE::KEEP_DEFAULT, 7},
      {MODE::KEEP_DEFAULT, MODE::NO_DEFAULT, 7},
      // The every-window handler starts with CallDefault true whatever the own one left.
      {MODE::NO_DEFAULT, MODE::KEEP_DEFAULT, 7},
      {MODE::NO_DEFAULT, MODE::NO_DEFAULT, OWN_RESULT + EVERY_RESULT},
  };
  for (const CASE& c : cases) {  // ordered: no every-window handler until the first that has one
    if (c.Every != MODE::NONE) FORMS::SetHandler(nullptr, WM_GETTEXTLENGTH, Every);
    EveryMode = c.Every;
    // A new form for each case, so an own handler from an earlier case cannot take part.
    HWND form = NewForm();
    if (c.Own != MODE::NONE)
      FORMS::SetHandler(form, WM_GETTEXTLENGTH, c.Own == MODE::KEEP_DEFAULT ? OwnKeep : OwnNoDefault);
    EXPECT_EQ(SendMessageW(form, WM_GETTEXTLENGTH, 0, 0), c.Expected)
        << "own " << int(c.Own) << ", every " << int(c.Every);
  }
}

// Has static storage because the message carries only a raw pointer to it, and is UTF-16 because
// the message is sent with SendMessageW.
const char16_t CHANGED_TEXT[] = u"changed";
constexpr UINT PRIVATE_MESSAGE = WM_USER + 1;
std::vector<UINT> EverySeen;

void TurnIntoSetText(THANDLER_VALUES& v) {
  v.Msg = WM_SETTEXT;
  v.LParam = reinterpret_cast<LPARAM>(CHANGED_TEXT);
}
void RecordEvery(THANDLER_VALUES& v) { EverySeen.push_back(v.Msg); }

TEST_F(FormsTest, ChangedMessageSelectsTheEveryWindowHandlerAndReachesDefault) {
  HWND form = NewForm();
  FORMS::SetHandler(form, PRIVATE_MESSAGE, TurnIntoSetText);
  // Registered to show that it is not called: the every-window handler is looked up by the message
  // as the own handler left it, so only WM_SETTEXT is recorded.
  FORMS::SetHandler(nullptr, PRIVATE_MESSAGE, RecordEvery);
  FORMS::SetHandler(nullptr, WM_SETTEXT, RecordEvery);
  SendMessageW(form, PRIVATE_MESSAGE, 0, 0);
  EXPECT_EQ(EverySeen, std::vector<UINT>{WM_SETTEXT});
  EXPECT_EQ(STRINGS::GetText(form), "changed");
}

int Calls = 0;
void CountCall(THANDLER_VALUES& v) {
  ++Calls;
  v.CallDefault = false;
  v.Result = OWN_RESULT;
}
// Adds 10 where CountCall adds 1, so the total tells which ran: 10 means replaced, 11 would mean
// that both were called.
void SecondCount(THANDLER_VALUES& v) {
  Calls += 10;
  v.CallDefault = false;
}

TEST_F(FormsTest, RegisteringAgainReplacesAndNoneIgnores) {
  HWND form = NewForm();
  FORMS::SetHandler(form, PRIVATE_MESSAGE, CountCall);
  FORMS::SetHandler(form, PRIVATE_MESSAGE, SecondCount);
  EXPECT_EQ(FORMS::GetHandler(form, PRIVATE_MESSAGE), SecondCount);
  SendMessageW(form, PRIVATE_MESSAGE, 0, 0);
  EXPECT_EQ(Calls, 10);

  // A null handler is stored as IgnoreMessage, which answers 0 and suppresses the default, so the
  // caption length is not returned. A message that was never registered is different: GetHandler
  // throws for it.
  FORMS::SetHandler(form, WM_GETTEXTLENGTH, nullptr);
  EXPECT_EQ(FORMS::GetHandler(form, WM_GETTEXTLENGTH), FORMS::IgnoreMessage);
  EXPECT_EQ(SendMessageW(form, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_THROW(FORMS::GetHandler(form, WM_USER + 99), FORMS::KEY_NOT_FOUND);
}

TEST_F(FormsTest, IgnoredEraseLeavesTheBackgroundAlone) {
  HWND ignoring = NewForm();
  HWND erasing = NewForm();
  FORMS::SetHandler(ignoring, WM_ERASEBKGND, nullptr);
  FORMS::ShowForm(ignoring, false);
  FORMS::ShowForm(erasing, false);
  const COLORREF red = RGB(255, 0, 0);
  HBRUSH brush = CreateSolidBrush(red);
  // Both forms are painted red in the corner that is sampled later, then told to erase. Red
  // survives where the message is ignored; default processing covers it with the button-face
  // colour.
  for (HWND form : {ignoring, erasing}) {
    HDC dc = GetDC(form);
    RECT all{0, 0, 50, 50};
    FillRect(dc, &all, brush);
    SendMessageW(form, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(form, dc);
  }
  DeleteObject(brush);
  EXPECT_EQ(HEADLESS::Capture(ignoring).At(10, 10), red);
  EXPECT_EQ(HEADLESS::Capture(erasing).At(10, 10), GetSysColor(COLOR_BTNFACE));
}

// Blocks are counted, so when the inner one ends the outer still holds handlers off. Blocked
// messages go to default processing, hence the 7.
TEST_F(FormsTest, NoHandlerRunsWhileABlockLives) {
  HWND form = NewForm();
  FORMS::SetHandler(form, WM_GETTEXTLENGTH, CountCall);
  FORMS::SetHandler(nullptr, WM_GETTEXTLENGTH, CountCall);
  {
    FORMS::THANDLER_BLOCK outer;
    {
      FORMS::THANDLER_BLOCK inner;
      EXPECT_EQ(FORMS::State.BlockCount, 2);
      EXPECT_EQ(SendMessageW(form, WM_GETTEXTLENGTH, 0, 0), 7);
    }
    EXPECT_EQ(SendMessageW(form, WM_GETTEXTLENGTH, 0, 0), 7);
  }
  EXPECT_EQ(Calls, 0);
  EXPECT_EQ(FORMS::State.BlockCount, 0);
  EXPECT_EQ(SendMessageW(form, WM_GETTEXTLENGTH, 0, 0), OWN_RESULT);
  // One message reached both the own and the every-window handler. The result is 100 and not 200
  // because CountCall sets Result instead of adding to it.
  EXPECT_EQ(Calls, 2);
}

struct CUSTOM_THING {};

// The offset from PRIVATE_MESSAGE picks the exception. Result and CallDefault are changed before
// the throw, so the 0 the sender gets must come from the error handling and not from untouched
// values.
void ThrowForMessage(THANDLER_VALUES& v) {
  v.Result = OWN_RESULT;
  v.CallDefault = false;
  switch (v.Msg - PRIVATE_MESSAGE) {
    case 0: throw FORMS::NO_MAIN_FORM();
    case 1: throw std::runtime_error("boom");
    case 2: throw std::logic_error("");
    default: throw CUSTOM_THING();
  }
}

TEST_F(FormsTest, HandlerErrorsAreShownInOneErrorBoxAndAnsweredWithZero) {
  HWND form = NewForm();
  FORMS::ShowForm(form, true);
  const char* expected[] = {
      "Exception name: NO_MAIN_FORM",
      "Exception name: std::runtime_error\nMessage: boom",
      "Exception name: std::logic_error",
      "Exception name: (anonymous namespace)::CUSTOM_THING",
  };
  for (UINT i = 0; i < std::size(expected); ++i) {
    FORMS::SetHandler(form, PRIVATE_MESSAGE + i, ThrowForMessage);
    // Queued before the send, because the error box opens inside SendMessageW and needs this key
    // to close before the call can return.
    HEADLESS::AddStep([] { HEADLESS::PressKey(VK_RETURN); });
    EXPECT_EQ(SendMessageW(form, PRIVATE_MESSAGE + i, 0, 0), 0);
    // Closed boxes stay in the list, so each round adds exactly one.
    ASSERT_EQ(HEADLESS::MessageBoxes().size(), i + 1);
    const HEADLESS::MESSAGE_BOX& box = HEADLESS::MessageBoxes().back();
    EXPECT_EQ(box.Caption, "ERROR");
    EXPECT_EQ(box.Text, expected[i]);
    EXPECT_EQ(box.Owner, form);
  }
}

TEST_F(FormsTest, ErrorWithoutFrontFormGoesToStandardError) {
  // The form is never shown, so it is not in the activation list and there is no front form to own
  // a box. The dispatcher then writes the text to standard error, while a direct call to ShowError
  // throws.
  HWND form = NewForm();
  FORMS::SetHandler(form, PRIVATE_MESSAGE, ThrowForMessage);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SendMessageW(form, PRIVATE_MESSAGE, 0, 0), 0);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("Exception name: NO_MAIN_FORM"), std::string::npos) << written;
  EXPECT_TRUE(HEADLESS::MessageBoxes().empty());
  EXPECT_THROW(FORMS::ShowError("text"), FORMS::NO_MAIN_FORM);
}

}  // namespace
