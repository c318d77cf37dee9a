// The edit control's context menu: its items, which of them are greyed, and what they do.
#include "fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace CONTROLS_TEST {
namespace {

using EditMenu = FIXTURE;
using HEADLESS::CONTROL;
using HEADLESS::MOUSE_BUTTON;
using HEADLESS::SHIFT;

// A scrolling box of several lines that the user can select and copy from but not change.
constexpr DWORD READ_ONLY_BOX = WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY;

struct ITEM {
  std::string Text;  // UTF-8, "&" before the underlined letter; empty for the separator
  bool Greyed;
  bool operator==(const ITEM&) const = default;
};

// Lets gtest print the items in words when two menus differ.
std::ostream& operator<<(std::ostream& out, const ITEM& item) {
  return out << '"' << item.Text << '"' << (item.Greyed ? " greyed" : "");
}

// The items of the menu being shown, read through its window.
std::vector<ITEM> ShownItems() {
  std::vector<ITEM> items;
  HWND popup = HEADLESS::OpenPopup();
  // The popup window itself hands out its menu, so what is read is the menu on the screen.
  auto menu = reinterpret_cast<HMENU>(popup ? SendMessageW(popup, MN_GETHMENU, 0, 0) : 0);
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // Cleared for each item, so a separator, which has no text, gives an empty string. Items are
    // asked for by position, which reaches the separator too.
    WCHAR text[64] = {};
    GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
    items.push_back({Utf8(text), (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED) != 0});
  }
  return items;
}

// Opens the menu with `open`, reads it, then lets `choose` act on it.
std::vector<ITEM> OpenAndChoose(const std::function<void()>& open,
                                const std::function<void(HWND popup)>& choose) {
  std::vector<ITEM> items;
  // Added before the menu opens because it has to run while the menu is up. It holds references to
  // this function's variables, so the messages are pumped before returning.
  HEADLESS::AddStep([&] {
    items = ShownItems();
    // Without a popup `choose` is not called, so a test that depends on it has to check that it
    // ran.
    if (HWND popup = HEADLESS::OpenPopup()) choose(popup);
  });
  open();
  HEADLESS::PumpMessages();
  return items;
}

void RightClick(HWND edit) { HEADLESS::Click(edit, 5, 8, MOUSE_BUTTON::RIGHT); }

// The arguments say which items apply, in the menu's order, and are turned round into greyed
// flags. The separator is never greyed.
std::vector<ITEM> Menu(bool undo, bool cut, bool copy, bool paste, bool clear, bool all) {
  return {{"&Отменить", !undo},  {"Вырезат&ь", !cut}, {"&Копировать", !copy},
          {"Вст&авить", !paste}, {"&Удалить", !clear}, {"", false},
          {"Выделить &всё", !all}};
}

TEST_F(EditMenu, ItemsAreGreyedWhenTheyCannotApply) {
  struct CASE {
    const char* Name;
    const char16_t* Text;
    DWORD Style;
    std::function<void(HWND)> Prepare;
    std::vector<ITEM> Expected;
  };
  const CASE cases[] = {
      {"fresh, nothing selected, empty clipboard", u"sin(x)", WS_BORDER | ES_AUTOHSCROLL,
       [](HWND) {}, Menu(false, false, false, false, false, true)},
      {"edited, a part selected, text on the clipboard", u"sin(x)", WS_BORDER | ES_AUTOHSCROLL,
       [](HWND edit) {
         // Typing makes undo possible and clipboard text makes paste possible; the selection is
         // set last because typing would replace it.
         HEADLESS::SetClipboard("x");
         HEADLESS::TypeText("a");
         HEADLESS::PumpMessages();
         SendMessageW(edit, EM_SETSEL, 0, 2);
       },
       Menu(true, true, true, true, true, true)},
      {"everything selected", u"sin(x)", WS_BORDER | ES_AUTOHSCROLL,
       [](HWND edit) { SendMessageW(edit, EM_SETSEL, 0, -1); },
       Menu(false, true, true, false, true, false)},
      {"read-only, a part selected, text on the clipboard", u"Таблица", READ_ONLY_BOX,
       [](HWND edit) {
         // Text on the clipboard does not help a read-only box: only copying and selecting all
         // remain.
         HEADLESS::SetClipboard("x");
         SendMessageW(edit, EM_SETSEL, 1, 3);
       },
       Menu(false, false, true, false, false, true)},
      {"empty", u"", WS_BORDER | ES_AUTOHSCROLL, [](HWND) {},
       Menu(false, false, false, false, false, false)},
  };
  for (const CASE& c : cases) {
    // Clears what the case before left on the clipboard, since that decides whether paste is
    // greyed.
    HEADLESS::SetClipboard("");
    HWND edit = AddEdit(c.Text, c.Style);
    SetFocus(edit);
    c.Prepare(edit);
    Pump();
    // Escape closes the menu without choosing, which leaves the edit free to be destroyed.
    std::vector<ITEM> items =
        OpenAndChoose([&] { RightClick(edit); }, [](HWND) { HEADLESS::PressKey(VK_ESCAPE); });
    EXPECT_EQ(items, c.Expected) << c.Name;
    DestroyWindow(edit);
  }
}

TEST_F(EditMenu, TheItemsDoWhatTheySay) {
  struct CASE {
    const char* Name;
    std::function<void(HWND popup)> Choose;
    const char16_t* Text;
    std::string Clipboard;
  };
  // "sin(x) x^2" with "x^2" selected after "sin(x) " was typed over "x", "cos" on the clipboard.
  const CASE cases[] = {
      {"Отменить, by a click", [](HWND popup) { HEADLESS::Click(popup, 30, 6); }, u"x", "cos"},
      {"Вырезать", [](HWND) { HEADLESS::TypeText("ь"); }, u"sin(x) ", "x^2"},
      {"Копировать", [](HWND) { HEADLESS::TypeText("к"); }, u"sin(x) x^2", "x^2"},
      {"Вставить", [](HWND) { HEADLESS::TypeText("а"); }, u"sin(x) cos", "cos"},
      {"Удалить, by the arrows",
       [](HWND) {
         // The first press lands on the first item, so five presses pass undo, cut, copy and paste
         // and stop at delete, just before the separator.
         for (int i = 0; i < 5; ++i) HEADLESS::PressKey(VK_DOWN);
         HEADLESS::PressKey(VK_RETURN);
       },
       u"sin(x) ", "cos"},
      {"Escape does nothing", [](HWND) { HEADLESS::PressKey(VK_ESCAPE); }, u"sin(x) x^2", "cos"},
  };
  for (const CASE& c : cases) {
    HWND edit = AddEdit(u"x");
    SetFocus(edit);
    // Selects the "x" so that typing replaces it, which is what the undo case has to bring back.
    HEADLESS::PressKey('A', CONTROL);
    HEADLESS::TypeText("sin(x) x^2");
    // Extends the selection one word back from the end, over "x^2".
    HEADLESS::PressKey(VK_LEFT, CONTROL | SHIFT);
    HEADLESS::SetClipboard("cos");
    Pump();
    // The right click lands near the start of the text, outside "x^2". The expected results need
    // it to keep the selection, or cut and copy would have nothing to take.
    OpenAndChoose([&] { RightClick(edit); }, c.Choose);
    EXPECT_EQ(Text(edit), c.Text) << c.Name;
    EXPECT_EQ(HEADLESS::Clipboard(), c.Clipboard) << c.Name;
    EXPECT_EQ(HEADLESS::OpenPopup(), nullptr) << c.Name;
    DestroyWindow(edit);
  }
}

TEST_F(EditMenu, TheKeyboardOpensItUnderTheCaretAndSelectAllSelects) {
  // Two ways to open the menu: Shift+F10 and the menu key with no modifier.
  for (unsigned modifiers : {unsigned(SHIFT), unsigned(HEADLESS::NONE)}) {
    HWND edit = AddEdit(u"sin(x)");
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 3, 3);
    RECT at{};
    bool opened = false;
    OpenAndChoose(
        [&] { HEADLESS::PressKey(modifiers == SHIFT ? VK_F10 : VK_APPS, modifiers); },
        [&](HWND popup) {
          opened = true;
          GetWindowRect(popup, &at);
          // The underlined letter of the item that selects all.
          HEADLESS::TypeText("в");
        });
    // Stops here if the menu never came up, because the rectangle would still be all zeros.
    ASSERT_TRUE(opened) << modifiers;
    // The caret stands after three letters, so its place is the width of "sin" from the edit's
    // left. The menu may be two pixels off sideways but has to start below the top of the text.
    POINT caret{TextWidth(u"sin"), 0};
    ClientToScreen(edit, &caret);
    EXPECT_NEAR(at.left, caret.x, 2) << modifiers;
    EXPECT_GT(at.top, caret.y) << modifiers;
    // All six characters of "sin(x)" are selected, from an empty selection at 3.
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD(0), DWORD(6))) << modifiers;
    EXPECT_EQ(Text(edit), u"sin(x)") << modifiers;  // the key typed nothing
    DestroyWindow(edit);
  }
}

TEST_F(EditMenu, ARightClickOnAnotherControlFocusesTheEditFirst) {
  HWND first = AddEdit(u"a", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 210, 35}, 1);
  HWND second = AddEdit(u"b", WS_BORDER | ES_AUTOHSCROLL, {10, 50, 210, 75}, 2);
  SetFocus(first);
  HWND focusInMenu = nullptr;
  OpenAndChoose([&] { RightClick(second); },
                [&](HWND) {
                  // Read while the menu is still open, since the focus has to move before the menu
                  // shows and not when it closes.
                  focusInMenu = GetFocus();
                  HEADLESS::PressKey(VK_ESCAPE);
                });
  EXPECT_EQ(focusInMenu, second);
  EXPECT_EQ(GetFocus(), second);
}

}  // namespace
}  // namespace CONTROLS_TEST
