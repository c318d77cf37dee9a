// The edit control's one level of undo, and what typing or pasting beyond the limit does.
#include "fixture.h"

#include <functional>
#include <vector>

namespace CONTROLS_TEST {
namespace {

using EditUndo = FIXTURE;
using HEADLESS::ALT;
using HEADLESS::CONTROL;

using ACTION = std::function<void(HWND)>;

// Keeps the pointer, not a copy of the text, so the string must outlive the action, as a literal
// does. The window is ignored: the characters go to whatever has the focus.
ACTION Type(const char* utf8) {
  return [utf8](HWND) { HEADLESS::TypeText(utf8); };
}
// Like Type, it acts on the focused window and not on the one passed in.
ACTION Press(UINT key, unsigned modifiers = HEADLESS::NONE) {
  return [key, modifiers](HWND) { HEADLESS::PressKey(key, modifiers); };
}
// Captures its arguments by value, because the action runs long after this call returns. Without a
// text the message gets an lParam of 0.
ACTION Send(UINT message, WPARAM wParam = 0, const char16_t* text = nullptr) {
  return [=](HWND edit) { SendMessageW(edit, message, wParam, reinterpret_cast<LPARAM>(text)); };
}

// One action and the state expected after it and a pump. A step begins with what the step before
// it left, so its place in the list matters.
struct STEP {
  const char* Action;
  ACTION Do;
  const char16_t* Text;
  DWORD SelectionStart, SelectionEnd;
  bool CanUndo;
};

// A list of steps run on an edit of its own, so that no undo state passes from one sequence to the
// next.
struct SEQUENCE {
  const char* Name;
  const char16_t* Initial;
  DWORD Style;
  std::vector<STEP> Steps;
};

constexpr DWORD ONE_LINE = WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD MULTI_LINE = WS_BORDER | ES_MULTILINE | WS_VSCROLL;

// Undo swaps the text with the one saved state, so a second undo redoes the change and EM_CANUNDO
// stays true. What comes back is selected: with "abcd" cut to "ab" by two Backspaces, undo gives
// "abcd" with 2, 4 selected. When the undone change only added text, nothing comes back and the
// caret stands where it was added.
TEST_F(EditUndo, UndoSequences) {
  const SEQUENCE sequences[] = {
      {"typing over the selection, undone and redone",
       u"x",
       ONE_LINE,
       {{"Ctrl+A", Press('A', CONTROL), u"x", 0, 1, false},
        {"type", Type("sin(x)"), u"sin(x)", 6, 6, true},
        {"Ctrl+Z", Press('Z', CONTROL), u"x", 0, 1, true},
        {"Ctrl+Z redoes", Press('Z', CONTROL), u"sin(x)", 0, 6, true},
        {"WM_UNDO", Send(WM_UNDO), u"x", 0, 1, true}}},
      {"a run of typed characters is one step",
       u"",
       ONE_LINE,
       {{"type", Type("ab"), u"ab", 2, 2, true},
        {"type on", Type("c"), u"abc", 3, 3, true},
        {"Ctrl+Z", Press('Z', CONTROL), u"", 0, 0, true},
        {"Alt+Backspace", Press(VK_BACK, ALT), u"abc", 0, 3, true}}},
      {"a run of Backspace presses is one step",
       u"",
       ONE_LINE,
       {{"type", Type("abcd"), u"abcd", 4, 4, true},
        {"EM_EMPTYUNDOBUFFER", Send(EM_EMPTYUNDOBUFFER), u"abcd", 4, 4, false},
        {"Backspace twice", Type("\b\b"), u"ab", 2, 2, true},
        {"EM_UNDO", Send(EM_UNDO), u"abcd", 2, 4, true}}},
      {"a run of Delete presses is one step, typing after it another",
       u"abcd",
       ONE_LINE,
       {{"Delete twice", [](HWND) { HEADLESS::PressKey(VK_DELETE); HEADLESS::PressKey(VK_DELETE); },
         u"cd", 0, 0, true},
        {"type", Type("x"), u"xcd", 1, 1, true},
        {"Ctrl+Z undoes the typing only", Press('Z', CONTROL), u"cd", 0, 0, true}}},
      {"a paste, a cut and a word deleted are one step each",
       u"sin(x) x^2",
       ONE_LINE,
       {{"End", Press(VK_END), u"sin(x) x^2", 10, 10, false},
        {"Ctrl+Backspace", Press(VK_BACK, CONTROL), u"sin(x) ", 7, 7, true},
        {"Ctrl+Z", Press('Z', CONTROL), u"sin(x) x^2", 7, 10, true},
        {"paste over the selection", [](HWND) {
           // Filled within the step, just before the key is queued. Six characters replace the
           // selected 7 to 10, so the caret ends at 7 + 6 = 13.
           HEADLESS::SetClipboard("cos(x)");
           HEADLESS::PressKey('V', CONTROL);
         },
         u"sin(x) cos(x)", 13, 13, true},
        {"Ctrl+Z", Press('Z', CONTROL), u"sin(x) x^2", 7, 10, true},
        {"Ctrl+X", Press('X', CONTROL), u"sin(x) ", 7, 7, true},
        {"Ctrl+Z", Press('Z', CONTROL), u"sin(x) x^2", 7, 10, true}}},
      {"WM_SETTEXT and a replacement that cannot be undone empty the buffer",
       u"",
       ONE_LINE,
       {{"type", Type("a"), u"a", 1, 1, true},
        {"WM_SETTEXT", Send(WM_SETTEXT, 0, u"b"), u"b", 0, 0, false},
        {"Ctrl+Z", Press('Z', CONTROL), u"b", 0, 0, false},
        {"EM_REPLACESEL that can be undone", Send(EM_REPLACESEL, TRUE, u"c"), u"cb", 1, 1, true},
        {"EM_REPLACESEL that cannot", Send(EM_REPLACESEL, FALSE, u"d"), u"cdb", 2, 2, false}}},
      {"multi-line: Enter belongs to the run of typing",
       u"",
       MULTI_LINE,
       {{"type", Type("a\nb"), u"a\r\nb", 4, 4, true},
        {"Ctrl+Z", Press('Z', CONTROL), u"", 0, 0, true}}},
      {"read-only: nothing to undo",
       u"abc",
       MULTI_LINE | ES_READONLY,
       {{"Ctrl+A and typing", [](HWND) {
           // With everything selected, a typed character or a Backspace would wipe the text if it
           // were accepted. The next step shows that EM_REPLACESEL does change a read-only edit
           // but leaves nothing to undo.
           HEADLESS::PressKey('A', CONTROL);
           HEADLESS::TypeText("x\b");
         },
         u"abc", 0, 3, false},
        {"EM_REPLACESEL", Send(EM_REPLACESEL, TRUE, u"z"), u"z", 1, 1, false},
        {"Ctrl+Z", Press('Z', CONTROL), u"z", 1, 1, false}}},
  };
  for (const SEQUENCE& sequence : sequences) {
    HWND edit = AddEdit(sequence.Initial, sequence.Style);
    // The key actions depend on this, since they reach only the focused window.
    SetFocus(edit);
    for (const STEP& step : sequence.Steps) {
      step.Do(edit);
      Pump();
      // Adds the names of the sequence and the step to the failure messages of the expectations
      // that follow it in the loop body.
      SCOPED_TRACE(std::string(sequence.Name) + ": " + step.Action);
      EXPECT_EQ(Text(edit), step.Text);
      EXPECT_EQ(Selection(edit), std::make_pair(step.SelectionStart, step.SelectionEnd));
      EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), step.CanUndo ? TRUE : FALSE);
    }
    // The next edit takes the same place and id, so this one has to go first.
    DestroyWindow(edit);
  }
}

TEST_F(EditUndo, UndoAnswersAndNotifies) {
  HWND line = AddEdit(u"", ONE_LINE, {10, 10, 210, 35}, 1);
  HWND box = AddEdit(u"", MULTI_LINE, {10, 50, 210, 150}, 2);
  // With nothing to undo a one-line edit still says TRUE, a multi-line one FALSE.
  EXPECT_EQ(SendMessageW(line, EM_UNDO, 0, 0), TRUE);
  EXPECT_EQ(SendMessageW(box, EM_UNDO, 0, 0), FALSE);
  EXPECT_EQ(SendMessageW(box, WM_UNDO, 0, 0), FALSE);
  // TRUE makes the replacement undoable, which gives the EM_UNDO below something to do.
  SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"a"));
  // Drops the codes of the replacement, leaving only those of the undo to be compared.
  CodesFrom(2);
  EXPECT_EQ(SendMessageW(box, EM_UNDO, 0, 0), TRUE);
  EXPECT_EQ(CodesFrom(2), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
}

TEST_F(EditUndo, BeyondTheLimitWhatFitsIsKeptWithEnMaxTextAndABeep) {
  HWND edit = AddEdit(u"ab");
  SetFocus(edit);
  SendMessageW(edit, EM_LIMITTEXT, 5, 0);
  // The caret stands at 0 after creation. At the end of "ab" there is room for three of the nine
  // pasted characters under the limit of 5.
  SendMessageW(edit, EM_SETSEL, 2, 2);
  CodesFrom(1);
  HEADLESS::SetClipboard("123456789");
  HEADLESS::PressKey('V', CONTROL);
  Pump();
  EXPECT_EQ(Text(edit), u"ab123");
  EXPECT_EQ(CodesFrom(1), (std::vector<WORD>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));
  // The beep comes once for the whole paste, not once for each character that did not fit.
  EXPECT_EQ(HEADLESS::Beeps(), 1);
  HEADLESS::TypeText("x");
  Pump();
  EXPECT_EQ(Text(edit), u"ab123");
  // Nothing fits now, so the text does not change and neither EN_UPDATE nor EN_CHANGE is sent.
  EXPECT_EQ(CodesFrom(1), std::vector<WORD>{EN_MAXTEXT});
  EXPECT_EQ(HEADLESS::Beeps(), 2);
  // The refused "x" must not touch the undo buffer: "123" is still what goes, all at once.
  HEADLESS::PressKey('Z', CONTROL);  // the cut paste was one step
  Pump();
  EXPECT_EQ(Text(edit), u"ab");
  EXPECT_EQ(HEADLESS::Beeps(), 2);
}

}  // namespace
}  // namespace CONTROLS_TEST
