/*
 * Drives real edit controls on the headless desktop and checks their text, selection, scroll
 * position, parent notifications and painted pixels. Keys and mouse events need a Pump() before
 * their effect can be read, while SendMessageW has done its work when it returns. Key events go to
 * the focused window, so tests that type call SetFocus first. Notifications collect in one list
 * that CodesFrom reads and empties, which is why some tests call it just to drop earlier codes.
 * The scrolling tests share a read-only box of 500 rows, set up anew for each test.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "fixture.h"

namespace CONTROLS_TEST {
namespace {

using HEADLESS::CONTROL;
using HEADLESS::SHIFT;

class Edit : public FIXTURE {};

// ES_AUTOHSCROLL turns word wrap off in a multi-line edit, so lines end only at breaks in the
// text. The line numbers and starts expected below depend on that.
constexpr DWORD MULTI =
    WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;

TEST_F(Edit, TypesAnyUnicodeAndEditsWithBackspaceAndDelete) {
  HWND edit = AddEdit(u"");
  SetFocus(edit);
  HEADLESS::TypeText("sin(x) x^2 привет \xF0\x9F\x98\x80");  // ends with a surrogate pair
  Pump();
  EXPECT_EQ(Text(edit), u"sin(x) x^2 привет \U0001F600");
  HEADLESS::PressKey(VK_BACK);  // the pair goes as one character
  Pump();
  EXPECT_EQ(Text(edit), u"sin(x) x^2 привет ");
  HEADLESS::PressKey(VK_HOME);
  HEADLESS::PressKey(VK_DELETE);
  HEADLESS::PressKey(VK_RIGHT, CONTROL);  // past "in(x) " to the start of "x^2"
  HEADLESS::PressKey(VK_DELETE);
  Pump();
  // After Home and Delete the text begins "in(x) x^2", Ctrl+Right goes from 0 to 6, and the second
  // Delete takes the "x" there. Deleting forward leaves the caret in place, so it is still at 6.
  EXPECT_EQ(Text(edit), u"in(x) ^2 привет ");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(6), DWORD(6)));
}

TEST_F(Edit, EnterTabAndEscapeAreNotInsertedInAOneLineEdit) {
  HWND edit = AddEdit(u"ab");
  SetFocus(edit);
  HEADLESS::TypeText("\n\t");
  HEADLESS::PressKey(VK_ESCAPE);
  // A character that does go in shows that the edit still accepts input after the ignored keys,
  // and where its caret is.
  HEADLESS::TypeText("c");
  Pump();
  EXPECT_EQ(Text(edit), u"cab");  // the caret stood at 0 after WM_SETTEXT
}

TEST_F(Edit, ShiftAndControlKeysSelect) {
  HWND edit = AddEdit(u"");
  SetFocus(edit);
  HEADLESS::TypeText("sin(x) x^2");
  HEADLESS::PressKey(VK_HOME, SHIFT);
  Pump();
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(0), DWORD(10)));
  // Shift+Home left the caret itself at 0, which EM_GETSEL cannot show because it reports the
  // lower end first. Without the collapse Right would go to 1 and the word selection below would
  // start from there.
  HEADLESS::PressKey(VK_RIGHT);  // collapses to the right edge of the selection
  HEADLESS::PressKey(VK_LEFT, CONTROL | SHIFT);
  Pump();
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(7), DWORD(10)));  // the word "x^2"
  HEADLESS::PressKey('A', CONTROL);
  Pump();
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(0), DWORD(10)));
  HEADLESS::TypeText("y");  // typing replaces the selection
  Pump();
  EXPECT_EQ(Text(edit), u"y");
}

TEST_F(Edit, SetSelAndGetSelFollowWindows) {
  HWND edit = AddEdit(u"hello world");
  struct CASE {
    LONG Start, End;
    DWORD First, Last;
  };
  // The order of the rows matters: a start of -1 only drops the selection, so the 2, 2 of the
  // third row comes from the caret that {5, 2} left at 2. An end of -1 or beyond the text becomes
  // its length, 11.
  const CASE cases[] = {{2, 5, 2, 5}, {5, 2, 2, 5}, {-1, 0, 2, 2}, {0, -1, 0, 11}, {3, 99, 3, 11}};
  for (const CASE& c : cases) {
    SendMessageW(edit, EM_SETSEL, WPARAM(c.Start), LPARAM(c.End));
    EXPECT_EQ(Selection(edit), std::make_pair(c.First, c.Last)) << c.Start << " " << c.End;
    // With null pointers the answer is only in the return value, 16 bits for each end, which is
    // enough for a text this short.
    LRESULT packed = SendMessageW(edit, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(packed), c.First);
    EXPECT_EQ(HIWORD(packed), c.Last);
  }
  // A reversed range leaves the caret at its start: Shift+Right extends from there.
  SendMessageW(edit, EM_SETSEL, 5, 2);
  SetFocus(edit);
  HEADLESS::PressKey(VK_RIGHT, SHIFT);
  Pump();
  // The anchor is 5 and the caret moves from 2 to 3, hence 3, 5. A caret at the other end would
  // have given 2, 6.
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(3), DWORD(5)));
}

TEST_F(Edit, ClipboardKeysAndMessages) {
  HWND one = AddEdit(u"sin(x) x^2");
  HWND two = AddEdit(u"", WS_BORDER | ES_AUTOHSCROLL, {10, 50, 210, 75}, 2);
  SetFocus(one);
  SendMessageW(one, EM_SETSEL, 0, 6);
  HEADLESS::PressKey('X', CONTROL);
  Pump();
  EXPECT_EQ(HEADLESS::Clipboard(), "sin(x)");
  EXPECT_EQ(Text(one), u" x^2");
  HEADLESS::PressKey(VK_END);
  HEADLESS::PressKey('V', CONTROL);
  Pump();
  EXPECT_EQ(Text(one), u" x^2sin(x)");
  SendMessageW(one, EM_SETSEL, 0, 4);
  SendMessageW(one, WM_COPY, 0, 0);
  EXPECT_EQ(HEADLESS::Clipboard(), " x^2");
  HEADLESS::SetClipboard("a\nb\r\nc");  // line breaks become blanks in a one-line edit
  SendMessageW(two, WM_PASTE, 0, 0);
  // CR LF counts as one break and gives one blank, not two.
  EXPECT_EQ(Text(two), u"a b c");
  HWND multi = AddEdit(u"", MULTI, {10, 90, 210, 190}, 3);
  SendMessageW(multi, WM_PASTE, 0, 0);
  // The multi-line edit keeps the breaks of the same clipboard text but turns the lone LF into CR
  // LF. WM_SETTEXT does no such thing, as the test of the line messages shows.
  EXPECT_EQ(Text(multi), u"a\r\nb\r\nc");
  EXPECT_EQ(SendMessageW(multi, EM_GETLINECOUNT, 0, 0), 3);
}

TEST_F(Edit, TextLimitStopsTypingAndPastingButNotSetText) {
  HWND edit = AddEdit(u"");
  SetFocus(edit);
  SendMessageW(edit, EM_LIMITTEXT, 5, 0);
  // The result is dropped on purpose: the call empties the list, so that the codes read after
  // typing come from the typing.
  CodesFrom(1);
  HEADLESS::TypeText("abcdefg");
  Pump();
  EXPECT_EQ(Text(edit), u"abcde");
  std::vector<WORD> codes = CodesFrom(1);
  // Two characters are refused here, so the code may come more than once and among others. The
  // test asks only that it is there.
  EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());
  SendMessageW(edit, EM_SETSEL, 1, 2);  // room for one more character than the selection
  HEADLESS::SetClipboard("XYZ");
  CodesFrom(1);
  SendMessageW(edit, WM_PASTE, 0, 0);
  // Five characters less the selected "b" leave four, so under the limit of 5 only the "X" of
  // "XYZ" fits: "a", "X", "cde".
  EXPECT_EQ(Text(edit), u"aXcde");
  // The truncation is reported before the change, as Windows does.
  EXPECT_EQ(CodesFrom(1), (std::vector<WORD>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));

  SendMessageW(edit, EM_LIMITTEXT, 0, 0);  // 0: no practical limit
  // 40000 lies above the default limit of 32767, so the length of 40001 comes out only if neither
  // message is cut there.
  std::u16string big(40000, u'x');
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(big.c_str()));
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"y"));
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 40001);
}

// The A forms take text in the process code page (UTF-8 here), the W forms UTF-16. The text
// ends at the last byte of a page followed by an unmapped one: a call reading it as UTF-16
// would fault there.
TEST_F(Edit, AnsiFormsOfTheTextMessagesConvert) {
  const long page = sysconf(_SC_PAGESIZE);
  void* pages = mmap(nullptr, std::size_t(page) * 2, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  // Access to the second page now faults. This is an assertion because without the guard page the
  // test could pass while a call reads too far.
  ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, std::size_t(page), PROT_NONE), 0);
  // Places the text so that its terminating zero is the last readable byte: "ab" starts three
  // bytes before the guard page. Each call writes over the same page, so the pointer must be used
  // before the next call. SendMessageA has finished with it when it returns.
  const auto atPageEnd = [&](const std::string& text) {
    char* start = static_cast<char*>(pages) + page - long(text.size()) - 1;
    std::copy(text.begin(), text.end(), start);
    start[text.size()] = '\0';
    return reinterpret_cast<LPARAM>(start);
  };
  HWND edit = AddEdit(u"");
  EXPECT_EQ(SendMessageA(edit, WM_SETTEXT, 0, atPageEnd("ab")), TRUE);
  SendMessageW(edit, EM_SETSEL, 1, 1);
  SendMessageA(edit, EM_REPLACESEL, FALSE, atPageEnd("\xD0\x96x"));
  EXPECT_EQ(Text(edit), u"aЖxb");
  // Positions count UTF-16 units, not bytes: the inserted text has three bytes but two units, so
  // the caret goes from 1 to 3.
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{3, 3}));
  SendMessageA(edit, EM_REPLACESEL, FALSE, atPageEnd(""));
  EXPECT_EQ(Text(edit), u"aЖxb");
  munmap(pages, std::size_t(page) * 2);
}

TEST_F(Edit, DefaultLimitIs32767Characters) {
  HWND edit = AddEdit(u"");
  std::u16string full(32767, u'x');
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(full.c_str()));
  SetFocus(edit);
  // WM_SETTEXT leaves the caret at 0, where the Backspace below would have nothing to delete.
  HEADLESS::PressKey(VK_END);
  HEADLESS::TypeText("y");
  Pump();
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 32767);
  HEADLESS::PressKey(VK_BACK);
  // Backspace has left 32766 characters, so "y" fills the last place and "z" is refused.
  HEADLESS::TypeText("yz");
  Pump();
  EXPECT_EQ(Text(edit), full.substr(0, 32766) + u"y");
}

TEST_F(Edit, NotifiesTheParent) {
  HWND edit = AddEdit(u"", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 210, 35}, 7);
  HWND other = AddEdit(u"", MULTI, {10, 90, 210, 190}, 8);
  SetFocus(edit);
  Pump();
  EXPECT_EQ(CodesFrom(7), std::vector<WORD>{EN_SETFOCUS});
  HEADLESS::TypeText("a");
  Pump();
  // The list is looked at directly before CodesFrom, which empties it for every id. The assertion
  // guards back(), which must not be called on an empty vector.
  ASSERT_FALSE(Notifications.empty());
  EXPECT_EQ(Notifications.back(), (NOTIFICATION{7, EN_CHANGE, edit}));
  EXPECT_EQ(CodesFrom(7), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"new"));
  SendMessageW(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"new"));
  EXPECT_EQ(CodesFrom(7), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(CodesFrom(8), std::vector<WORD>{});
  SetFocus(other);
  // SetFocus sends the focus messages before it returns, so no pump is needed. What the other edit
  // sends on gaining focus has id 8 and is filtered out.
  EXPECT_EQ(CodesFrom(7), std::vector<WORD>{EN_KILLFOCUS});
}

TEST_F(Edit, MouseClickDragShiftClickAndDoubleClick) {
  HWND edit = AddEdit(u"sin(x) x^2");
  RECT client{};
  GetClientRect(edit, &client);
  int y = client.bottom / 2;
  // Adds up the widths of the characters before the wanted one, so that a click there puts the
  // caret in front of it: at(3) gives position 3 whatever the font's widths are.
  auto at = [&](int characters) {  // just right of the left half of character `characters`
    return 2 + TextWidth(std::u16string(u"sin(x) x^2").substr(0, std::size_t(characters))) + 1;
  };
  HEADLESS::Click(edit, at(3), y);
  Pump();
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(3), DWORD(3)));
  // A click to the right of the last character puts the caret at the end of the text, 10.
  HEADLESS::Click(edit, client.right - 3, y);
  Pump();
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(10), DWORD(10)));
  HEADLESS::Drag(edit, {at(1), y}, {at(5), y});
  Pump();
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(1), DWORD(5)));
  // The anchor is still 1, where the drag began, so a click with Shift held moves only the other
  // end, from 5 to 8.
  HEADLESS::KeyDown(VK_SHIFT);
  HEADLESS::Click(edit, at(8), y);
  HEADLESS::KeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(1), DWORD(8)));
  // Two clicks on one spot with no pump between them make a double click. It selects the whole run
  // up to the blank, brackets included.
  HEADLESS::Click(edit, at(1), y);
  HEADLESS::Click(edit, at(1), y);
  Pump();
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(0), DWORD(6)));  // the word "sin(x)"
}

TEST_F(Edit, ScrollsHorizontallyToKeepTheCaretInView) {
  HWND edit = AddEdit(u"", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 90, 35});
  SetFocus(edit);
  HEADLESS::TypeText("abcdefghijklmnopqrstuvwxyz0123456789");
  Pump();
  LRESULT first = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);  // first visible character
  // The exact number depends on the font, so the bounds are loose. Of 36 characters in an edit 80
  // pixels wide, more than 20 must be out of view on the left when the caret is at the end.
  EXPECT_GT(first, 20);
  HEADLESS::PressKey(VK_HOME);
  Pump();
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessageW(edit, EM_SETSEL, 30, 30);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);  // EM_SETSEL does not scroll
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 10);
}

TEST_F(Edit, LineMessagesCountEveryKindOfBreak) {
  HWND edit = AddEdit(u"ab\r\ncde\nf\rgh", MULTI, {10, 10, 210, 160});
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 4);
  // CR LF takes two positions and a lone LF or CR one: "ab" with its break fills 0 to 3, "cde" 4
  // to 7, "f" 8 and 9, and "gh" starts at 10.
  const int starts[] = {0, 4, 8, 10};
  const int lengths[] = {2, 3, 1, 2};
  for (int line = 0; line < 4; ++line) {
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, line, 0), starts[line]);
    // EM_LINELENGTH takes a character position, not a line number, and leaves the break out of the
    // length.
    EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, starts[line], 0), lengths[line]);
    // For the line "f" the position after its start, 9, is the break itself, which still belongs
    // to the line it ends.
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, starts[line] + 1, 0), line);
  }
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 4, 0), -1);
  SendMessageW(edit, EM_SETSEL, 5, 5);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, WPARAM(-1), 0), 4);
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, WPARAM(-1), 0), 1);
  EXPECT_EQ(Text(edit), u"ab\r\ncde\nf\rgh");
}

TEST_F(Edit, MultiLineKeyboardNavigationAndEnter) {
  HWND edit = AddEdit(u"", MULTI, {10, 10, 210, 160});
  SetFocus(edit);
  HEADLESS::TypeText("first\nsecond line\nx");
  Pump();
  EXPECT_EQ(Text(edit), u"first\r\nsecond line\r\nx");
  HEADLESS::PressKey(VK_UP);  // keeps the column: after "s"
  HEADLESS::PressKey(VK_END, SHIFT);
  Pump();
  // The "x" left the caret in column 1, so Up goes to 7 + 1 = 8 in a line that starts at 7. Its 11
  // characters end at 18.
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(8), DWORD(18)));
  // The anchor stays at 8 while the caret goes to the start of the text, so the selection turns
  // over to 0, 8.
  HEADLESS::PressKey(VK_HOME, CONTROL | SHIFT);
  Pump();
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(0), DWORD(8)));
  HEADLESS::PressKey(VK_END, CONTROL);
  HEADLESS::PressKey(VK_BACK);
  HEADLESS::PressKey(VK_BACK);  // CR LF goes as one
  Pump();
  EXPECT_EQ(Text(edit), u"first\r\nsecond line");
}

TEST_F(Edit, ReadOnlyBoxSelectsAndCopiesButNeverChanges) {
  HWND box = AddEdit(u"one\r\ntwo", MULTI | ES_READONLY, {10, 10, 210, 160});
  SetFocus(box);
  HEADLESS::TypeText("zz\n");
  HEADLESS::PressKey(VK_DELETE);
  // From 0 the caret goes to the start of the second line, 5. The selection therefore takes in the
  // line break, which is copied too.
  HEADLESS::PressKey(VK_DOWN, SHIFT);
  HEADLESS::PressKey('C', CONTROL);
  HEADLESS::PressKey('X', CONTROL);
  HEADLESS::PressKey('V', CONTROL);
  Pump();
  EXPECT_EQ(Text(box), u"one\r\ntwo");
  EXPECT_EQ(Selection(box), std::make_pair(DWORD(0), DWORD(5)));
  EXPECT_EQ(HEADLESS::Clipboard(), "one\r\n");
  // Sent directly, these messages do not pass through the key handling, so they check that the
  // control itself refuses a change.
  SendMessageW(box, WM_CUT, 0, 0);
  SendMessageW(box, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(box), u"one\r\ntwo");
}

// Makes lines such as "row 3", a tab and "9". The last one has no break after it, so `count` rows
// give exactly `count` lines and not an empty one more. The text is plain ASCII, so it can be
// widened byte by byte.
std::u16string Rows(int count) {
  std::u16string text;
  for (int row = 1; row <= count; ++row) {
    std::string line = "row " + std::to_string(row) + "\t" + std::to_string(row * row);
    text += std::u16string(line.begin(), line.end());
    if (row < count) text += u"\r\n";
  }
  return text;
}

// Starts each test with a box far longer than its view, scrolled to the top with the caret at 0.
// The tests measure the page size instead of assuming it, since it depends on the font and on the
// bar sizes.
class EditScrolling : public FIXTURE {
 protected:
  void SetUp() override {
    // Must come first: it creates the form that AddEdit puts the box in.
    FIXTURE::SetUp();
    Box = AddEdit(Rows(500).c_str(), MULTI | ES_READONLY, {10, 10, 210, 160}, 4);
    GetClientRect(Box, &Client);
    CodesFrom(4);
  }
  // The zero-based number of the line at the top of the view.
  int First() { return int(SendMessageW(Box, EM_GETFIRSTVISIBLELINE, 0, 0)); }
  int BarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }
  // Where the vertical bar ends and the horizontal one begins. The bars are counted as part of the
  // client area here, so the mouse reaches them with client coordinates.
  int BarBottom() { return Client.bottom - GetSystemMetrics(SM_CYHSCROLL); }
  HWND Box = nullptr;
  RECT Client{};
};

TEST_F(EditScrolling, KeysWheelAndMessages) {
  SetFocus(Box);
  HEADLESS::PressKey(VK_END, CONTROL);
  Pump();
  // The lowest scroll position, kept to compare with SB_BOTTOM below.
  int last = First();
  EXPECT_GT(last, 480);
  EXPECT_EQ(SendMessageW(Box, EM_LINEFROMCHAR, WPARAM(-1), 0), 499);
  HEADLESS::PressKey(VK_HOME, CONTROL);
  HEADLESS::PressKey(VK_NEXT, SHIFT);  // a page down, view and caret together, selecting
  Pump();
  int page = First();
  EXPECT_GT(page, 3);
  // View and caret moved by the same number of lines from 0, so the caret is now in the top line.
  EXPECT_EQ(SendMessageW(Box, EM_LINEFROMCHAR, Selection(Box).second, 0), page);
  EXPECT_EQ(Selection(Box).first, 0u);
  HEADLESS::PressKey(VK_PRIOR);
  HEADLESS::PressKey(VK_HOME, CONTROL);
  Pump();
  EXPECT_EQ(First(), 0);
  // Wheel takes no window, so the pointer is put over the box first.
  HEADLESS::MoveMouse(Box, 50, 50);
  HEADLESS::Wheel(-2);  // towards the user: down, three lines a notch
  Pump();
  EXPECT_EQ(First(), 6);
  EXPECT_EQ(CodesFrom(4).back(), EN_VSCROLL);
  SendMessageW(Box, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(First(), last);
  SendMessageW(Box, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_LT(First(), last);
  // The position travels in the high word of wParam and is a line number.
  SendMessageW(Box, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 100), 0);
  EXPECT_EQ(First(), 100);
}

TEST_F(EditScrolling, ScrollBarArrowsPagesAndThumb) {
  int x = Client.right - BarWidth() / 2;
  HEADLESS::Click(Box, x, BarBottom() - 3);  // the down arrow
  Pump();
  EXPECT_EQ(First(), 1);
  // The down arrow is taken to be as high as the bar is wide, so this point lies just above it, in
  // the track.
  HEADLESS::Click(Box, x, BarBottom() - BarWidth() - 5);  // the page below the thumb
  Pump();
  int page = First() - 1;
  EXPECT_GT(page, 3);
  HEADLESS::Drag(Box, {x, BarWidth() + 3 + 1}, {x, BarBottom() + 40});  // the thumb, past the end
  Pump();
  EXPECT_EQ(First(), 500 - page);
  HEADLESS::Click(Box, x, 3);  // the up arrow
  Pump();
  EXPECT_EQ(First(), 499 - page);
  // Nothing of this moved the caret.
  EXPECT_EQ(Selection(Box), std::make_pair(DWORD(0), DWORD(0)));
}

TEST_F(EditScrolling, DraggingBelowTheTextScrollsAndSelects) {
  HEADLESS::Drag(Box, {3, 5}, {20, Client.bottom + 30});
  Pump();
  EXPECT_GT(First(), 0);
  EXPECT_EQ(Selection(Box).first, 0u);
  EXPECT_GT(SendMessageW(Box, EM_LINEFROMCHAR, Selection(Box).second, 0), First());
  // The button was released outside the box, and the mouse capture must end all the same.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(EditScrolling, HorizontalBarScrollsWideLines) {
  std::u16string wide;
  for (int i = 0; i < 30; ++i) wide += u"0123456789";
  SendMessageW(Box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  int y = BarBottom() + GetSystemMetrics(SM_CYHSCROLL) / 2;
  // What lies at the left edge of the text shows how far the view is scrolled. The probes
  // alternate their height so that no two of them make a double click.
  int probe = 0;
  // A click near the left edge puts the caret before the first visible character, so its position
  // is the number of characters scrolled away.
  auto leftmost = [&] {
    HEADLESS::Click(Box, 3, (probe++ % 2) ? 3 : 9);
    Pump();
    return int(Selection(Box).first);
  };
  EXPECT_EQ(leftmost(), 0);
  // The three clicks hit one spot without a pump between them, so a double click among them must
  // count as a press of the arrow too. Each press scrolls by one character, 3 in all.
  for (int i = 0; i < 3; ++i)
    HEADLESS::Click(Box, Client.right - BarWidth() - 5, y);  // right arrow
  Pump();
  EXPECT_EQ(leftmost(), 3);
  // Drops the codes of the arrow clicks, so that the page scroll is checked alone.
  CodesFrom(4);
  SendMessageW(Box, WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(CodesFrom(4), std::vector<WORD>{EN_HSCROLL});
  EXPECT_GT(leftmost(), 3 + 10);
}

// The pixel tests below read the control's colours where a fault would show.
COLORREF Pixel(HWND window, int x, int y) { return HEADLESS::Capture(window).At(x, y); }

TEST_F(Edit, BackgroundIsWhiteWhenEditableAndGreyWhenReadOnly) {
  HWND editable = AddEdit(u"", MULTI, {10, 10, 210, 110}, 1);
  HWND readOnly = AddEdit(u"", MULTI | ES_READONLY, {10, 120, 210, 220}, 2);
  Pump();
  EXPECT_EQ(Pixel(editable, 20, 20), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Pixel(readOnly, 20, 20), GetSysColor(COLOR_BTNFACE));
  // The sunken client edge is painted just outside the client area.
  RECT window{};
  GetWindowRect(editable, &window);
  // GetWindowRect answers in screen coordinates, while the capture of the form is read in its
  // client coordinates.
  POINT corner{window.left, window.top};
  ScreenToClient(Form, &corner);
  EXPECT_EQ(Pixel(Form, corner.x, corner.y), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(Form, corner.x + 1, corner.y + 1), GetSysColor(COLOR_3DDKSHADOW));
}

TEST_F(Edit, SelectionIsShownOnlyWhileFocused) {
  HWND edit = AddEdit(u"WWWWWWWW");
  HWND other = AddEdit(u"", WS_BORDER | ES_AUTOHSCROLL, {10, 50, 210, 75}, 2);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  auto highlighted = [&] {
    HEADLESS::IMAGE image = HEADLESS::Capture(edit);
    int count = 0;
    for (int y = 0; y < image.Height; ++y) {
      // The comparison adds 1 for each pixel in the highlight colour.
      for (int x = 0; x < image.Width; ++x) count += image.At(x, y) == GetSysColor(COLOR_HIGHLIGHT);
    }
    return count;
  };
  // The selection stays set while the other edit has the focus; only its painting must stop.
  SetFocus(other);
  Pump();
  EXPECT_EQ(highlighted(), 0);
  SetFocus(edit);
  Pump();
  EXPECT_GT(highlighted(), TextWidth(u"WWWWWWWW") * 4);  // a band at least four rows high
}

}  // namespace
}  // namespace CONTROLS_TEST
