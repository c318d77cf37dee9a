// Popup menus: the items, the menu window on the desktop, and choosing or closing with the
// keyboard, the mouse and the desktop's focus.
#include "fixture.h"

#include <functional>
#include <string>

namespace USER_TESTS {
namespace {

using HEADLESS::MOUSE_BUTTON;
using MENUS = USER_TEST;

// None of the ids is 0, because TrackPopupMenu with TPM_RETURNCMD gives 0 when nothing was chosen.
constexpr UINT ONE = 11, TWO = 12, THREE = 13;

// "&Один", a separator, "&Два" greyed, "Т&ри".
HMENU SampleMenu() {
  // Positions run from 0 to 3, with the separator at 1 and the greyed item at 2; the tests below
  // index by them. The caller owns the handle and has to destroy it.
  HMENU menu = CreatePopupMenu();
  EXPECT_TRUE(AppendMenuW(menu, MF_STRING, ONE, u"&Один"));
  EXPECT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  // The greyed item sits between the two that can be chosen, so moving down from the first and
  // moving up from the last both land on it.
  EXPECT_TRUE(AppendMenuW(menu, MF_STRING | MF_GRAYED, TWO, u"&Два"));
  EXPECT_TRUE(AppendMenuW(menu, MF_STRING, THREE, u"Т&ри"));
  return menu;
}

// A point inside the menu's first item.
constexpr POINT FIRST_ITEM{30, 6};

TEST_F(MENUS, ItemsAreKeptByPosition) {
  HMENU menu = SampleMenu();
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 3), THREE);
  // MF_STRING is 0, so a greyed text item reports MF_GRAYED and nothing else.
  EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), MF_SEPARATOR);
  // Position 4 is one past the last item, and the failure value is all bits set.
  EXPECT_EQ(GetMenuState(menu, 4, MF_BYPOSITION), UINT(-1));
  WCHAR text[16];
  // The length counts the ampersand but not the terminator: "Т", "&", "р", "и" make 4.
  EXPECT_EQ(GetMenuStringW(menu, 3, text, 16, MF_BYPOSITION), 4);
  EXPECT_EQ(std::u16string(text), u"Т&ри");
  // A buffer of 3 holds two characters and the terminator, hence 2.
  EXPECT_EQ(GetMenuStringW(menu, 0, text, 3, MF_BYPOSITION), 2);  // cut to the buffer
  // From here on the handle is dead, and each later call has to report failure in its own way:
  // FALSE, or -1 for the count. No step is queued, so TrackPopupMenu must refuse the handle
  // instead of waiting for input.
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"x"));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, ShownTop(), nullptr));
}

// How each way of choosing or closing ends TrackPopupMenu(TPM_RETURNCMD).
TEST_F(MENUS, KeyboardAndMouseChooseOrClose) {
  // One way of ending the menu: User plays the input while the menu is open, and Expected is the
  // id returned, or 0 if the menu closed without a choice.
  struct CASE {
    const char* Name;
    std::function<void(HWND top, HWND menu)> User;
    UINT Expected;
  };
  const CASE cases[] = {
      {"Down passes over the separator onto the greyed item, where Enter does nothing",
       [](HWND, HWND) {
         // The first Down highlights position 0, the second skips the separator at 1 and lands on
         // 2. Enter is ignored there, Up goes back to 0, and the last Enter returns 11.
         HEADLESS::PressKey(VK_DOWN);
         HEADLESS::PressKey(VK_DOWN);
         HEADLESS::PressKey(VK_RETURN);
         HEADLESS::PressKey(VK_UP);
         HEADLESS::PressKey(VK_RETURN);
       },
       ONE},
      {"Up from the last item stops at the greyed item too",
       [](HWND, HWND) {
         // End goes to position 3 and Up to 2, where Enter is ignored. Down returns to 3, so the
         // second Enter gives 13.
         HEADLESS::PressKey(VK_END);
         HEADLESS::PressKey(VK_UP);
         HEADLESS::PressKey(VK_RETURN);
         HEADLESS::PressKey(VK_DOWN);
         HEADLESS::PressKey(VK_RETURN);
       },
       THREE},
      {"Up goes round to the last item",
       [](HWND, HWND) {
         // Nothing is highlighted yet, so Up starts from the bottom and reaches position 3 in one
         // press.
         HEADLESS::PressKey(VK_UP);
         HEADLESS::PressKey(VK_RETURN);
       },
       THREE},
      {"Enter without a highlighted item closes", [](HWND, HWND) { HEADLESS::PressKey(VK_RETURN); },
       0},
      {"Escape closes",
       [](HWND, HWND) {
         // An item is highlighted first, so that the 0 shows Escape dropping it; a wrong choice
         // would give 11.
         HEADLESS::PressKey(VK_DOWN);
         HEADLESS::PressKey(VK_ESCAPE);
       },
       0},
      {"the underlined letter chooses, in either case",
       [](HWND, HWND) { HEADLESS::TypeText("Р"); }, THREE},
      {"the letter of a greyed item only highlights it",
       [](HWND, HWND) {
         // The lower-case letter matches the capital in "&Два" and moves the highlight to position
         // 2. The first Enter is ignored; Down then reaches position 3 and the second Enter gives
         // 13.
         HEADLESS::TypeText("д");
         HEADLESS::PressKey(VK_RETURN);
         HEADLESS::PressKey(VK_DOWN);
         HEADLESS::PressKey(VK_RETURN);
       },
       THREE},
      {"a click on an item chooses it",
       [](HWND, HWND menu) { HEADLESS::Click(menu, FIRST_ITEM.x, FIRST_ITEM.y); }, ONE},
      {"the right button chooses only with TPM_RIGHTBUTTON",
       [](HWND top, HWND menu) {
         // The flag is not passed below, so the right click has to leave the menu open without
         // choosing. The left click outside then ends it with 0; had the right click chosen, the
         // result would be 11.
         HEADLESS::Click(menu, FIRST_ITEM.x, FIRST_ITEM.y, MOUSE_BUTTON::RIGHT);
         HEADLESS::Click(top, 380, 280);
       },
       0},
      {"a click elsewhere closes", [](HWND top, HWND) { HEADLESS::Click(top, 380, 280); }, 0},
      {"the desktop moving the focus closes",
       [](HWND, HWND) {
         // The second window is shown without activation, so that the focus change comes from
         // FocusNative and not from showing it.
         HWND other = MakeTop(WS_OVERLAPPEDWINDOW, {600, 100, 800, 300});
         ShowWindow(other, SW_SHOWNOACTIVATE);
         HEADLESS::FocusNative(other);
       },
       0},
  };
  for (const CASE& c : cases) {
    HEADLESS::Install();
    HWND top = ShownTop();
    HMENU menu = SampleMenu();
    HWND shown = nullptr;
    // TrackPopupMenu returns only when the menu has ended, so the input is queued beforehand as a
    // step that runs inside the menu's loop. The step captures locals by reference and therefore
    // has to run before this iteration ends.
    HEADLESS::AddStep([&] {
      shown = HEADLESS::OpenPopup();
      // Without a popup the input is skipped, and the check on shown after the call reports the
      // case.
      if (shown) c.User(top, shown);
    });
    HEADLESS::AddStep([] {});  // the user's events are taken before the steps run out
    UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 150, 150, 0, top,
                                      nullptr));
    EXPECT_NE(shown, nullptr) << c.Name;
    EXPECT_EQ(chosen, c.Expected) << c.Name;
    EXPECT_FALSE(IsWindow(shown)) << c.Name;
    // Running out of steps also ends the menu with 0, which would pass for a proper close in the
    // cases expecting 0. This check tells the two apart.
    EXPECT_FALSE(HEADLESS::RanOutOfSteps()) << c.Name;
    DestroyMenu(menu);
  }
}

TEST_F(MENUS, TheMenuIsAFramelessPopupAboveItsOwnerThatLeavesTheActivation) {
  HWND top = ShownTop();
  // The menu is tracked for a child, to separate two roles: the popup's native owner is the
  // top-level window, while the command goes to the child.
  HWND child = MakeChild(top, 1, {10, 10, 100, 40});
  HMENU menu = SampleMenu();
  RECT window{}, client{};
  HWND active = nullptr, owner = nullptr;
  HMENU menuOfWindow = nullptr;
  bool popup = false, highlightBefore = false, highlightAfter = false;
  // Scans the captured window for a pixel in the highlight colour and stops at the first one.
  auto hasHighlight = [](HWND shown) {
    HEADLESS::IMAGE image = HEADLESS::Capture(shown);
    for (int y = 0; y < image.Height; ++y) {
      for (int x = 0; x < image.Width; ++x) {
        if (image.At(x, y) == GetSysColor(COLOR_HIGHLIGHT)) return true;
      }
    }
    return false;
  };
  HEADLESS::AddStep([&] {
    HWND shown = HEADLESS::OpenPopup();
    // A failed ASSERT leaves only this lambda; the test goes on and the checks after the call fail
    // on the initial values.
    ASSERT_NE(shown, nullptr);
    GetWindowRect(shown, &window);
    GetClientRect(shown, &client);
    active = GetActiveWindow();
    const HEADLESS::NATIVE_STATE* native = HEADLESS::Native(shown);
    popup = native && native->Popup;
    owner = native ? native->Owner : nullptr;
    menuOfWindow = reinterpret_cast<HMENU>(SendMessageW(shown, MN_GETHMENU, 0, 0));
    // Captured before the key press, since a newly opened menu must show no highlight.
    highlightBefore = hasHighlight(shown);
    HEADLESS::PressKey(VK_DOWN);
  });
  // A second step is needed because the key press is handled by the menu loop only after the first
  // step returns. Enter then chooses the item that Down highlighted.
  HEADLESS::AddStep([&] {
    highlightAfter = hasHighlight(HEADLESS::OpenPopup());
    HEADLESS::PressKey(VK_RETURN);
  });
  // Near the screen's bottom-right corner the menu opens to the left and above the point.
  BOOL result = TrackPopupMenu(menu, 0, 1915, 1075, 0, child, nullptr);
  EXPECT_TRUE(popup);
  EXPECT_EQ(owner, top);
  EXPECT_EQ(active, top);
  EXPECT_EQ(menuOfWindow, menu);
  EXPECT_EQ(window.right - window.left, client.right);  // no frame
  // The window's right and bottom edges fall exactly on the requested point, 1915 and 1075.
  EXPECT_EQ(window.right, 1915);
  EXPECT_EQ(window.bottom, 1075);
  EXPECT_FALSE(highlightBefore);
  EXPECT_TRUE(highlightAfter);
  // Without TPM_RETURNCMD the choice is posted to the owner as a command.
  EXPECT_TRUE(result);
  // Clearing the log after the menu has returned means the WM_COMMAND counted below was delivered
  // by the pump, so it was posted and not sent.
  Log().clear();
  HEADLESS::PumpMessages();
  ASSERT_EQ(Messages(child, {WM_COMMAND}).size(), 1u);
  EXPECT_EQ(Last(child, WM_COMMAND)->WParam, MAKEWPARAM(int(ONE), 0));
  DestroyMenu(menu);
}

TEST_F(MENUS, NoNotifyKeepsTheChoiceToItselfAndAQuitIsPostedAgain) {
  HWND top = ShownTop();
  HMENU menu = SampleMenu();
  // The letter chooses the first item, so the call succeeds, yet no command may reach the owner
  // afterwards.
  HEADLESS::AddStep([] { HEADLESS::TypeText("о"); });
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_NONOTIFY, 150, 150, 0, top, nullptr));
  Log().clear();
  HEADLESS::PumpMessages();
  EXPECT_TRUE(Messages(top, {WM_COMMAND}).empty());
  // The steps run out inside the menu: WM_QUIT ends it and is left for the program's loop.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, top, nullptr), 0);
  MSG message{};
  EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
  DestroyMenu(menu);
}

TEST_F(MENUS, DefaultProcessingTurnsARightClickIntoAContextMenuForTheParent) {
  HWND top = ShownTop();
  HWND child = MakeChild(top, 1, {10, 10, 100, 40});
  HEADLESS::Click(child, 5, 6, MOUSE_BUTTON::RIGHT);
  HEADLESS::PumpMessages();
  // The same client point as the click, converted to screen coordinates, because WM_CONTEXTMENU
  // carries those while the mouse message carries client ones.
  POINT screen{5, 6};
  ClientToScreen(child, &screen);
  const LPARAM at = MAKELPARAM(screen.x, screen.y);
  EXPECT_EQ(Sequence({WM_RBUTTONUP, WM_CONTEXTMENU}),
            (std::vector<std::pair<HWND, UINT>>{
                {child, WM_RBUTTONUP}, {child, WM_CONTEXTMENU}, {top, WM_CONTEXTMENU}}));
  // The forwarded message still names the child that was clicked, not the parent receiving it.
  EXPECT_EQ(Last(top, WM_CONTEXTMENU)->WParam, reinterpret_cast<WPARAM>(child));
  EXPECT_EQ(Last(top, WM_CONTEXTMENU)->LParam, at);
}

}  // namespace
}  // namespace USER_TESTS
