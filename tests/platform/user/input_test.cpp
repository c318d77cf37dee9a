// Desktop input through the headless display: activation, focus, capture, mouse and key
// routing, accelerators, frame drags, the close box and message boxes.
#include "fixture.h"

#include <algorithm>
#include <string>

namespace USER_TESTS {
namespace {

using INPUT_ROUTING = USER_TEST;
using P = std::pair<HWND, UINT>;

// The program's loop: accelerators of `front` first, then translation and dispatch. Ends when
// the injected input is used up.
void RunLoop(HWND front = nullptr, HACCEL table = nullptr) {
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    // A message taken as an accelerator skips translation, so its key produces no WM_CHAR.
    if (table && TranslateAcceleratorA(front, table, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// The loop of a program with Unicode windows, as the forms run it.
void RunWideLoop() {
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// Collects control characters and the characters of Alt combinations as well, so a Return shows up
// as \r and Alt+E as e.
std::u16string Characters(HWND window) {
  std::u16string text;
  for (const RECORD& r : Log()) {
    if (r.Window == window && (r.Message == WM_CHAR || r.Message == WM_SYSCHAR)) {
      text += char16_t(r.WParam);
    }
  }
  return text;
}

TEST_F(INPUT_ROUTING, SetFocusActivatesTheTopLevelWindowFirstInWindowsOrder) {
  HWND a = ShownTop({0, 0, 300, 300});
  HWND field = MakeChild(a, 1, {10, 10, 100, 30});
  HWND b = ShownTop({400, 0, 700, 300});
  // Showing b took the activation from a, so the SetFocus below has to bring another top-level
  // window to the front.
  ASSERT_EQ(GetActiveWindow(), b);
  ASSERT_EQ(GetFocus(), b);
  Log().clear();

  // The answer is the window the focus left last: `a`, which the activation gave it to.
  EXPECT_EQ(SetFocus(field), a);
  // The focus moves twice: the activation gives it to a, then SetFocus passes it on to field. That
  // is why a gets WM_SETFOCUS and at once WM_KILLFOCUS, and why both WM_ACTIVATE messages come
  // before any change of focus.
  EXPECT_EQ(Sequence({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}),
            (std::vector<P>{{b, WM_ACTIVATE}, {a, WM_ACTIVATE}, {b, WM_KILLFOCUS},
                            {a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {field, WM_SETFOCUS}}));
  EXPECT_EQ(LOWORD(Last(b, WM_ACTIVATE)->WParam), WA_INACTIVE);
  EXPECT_EQ(LOWORD(Last(a, WM_ACTIVATE)->WParam), WA_ACTIVE);
  // The lParam of WM_ACTIVATE names the other window of the pair, here the one losing the
  // activation; the wParam of WM_SETFOCUS likewise names the window that had the focus.
  EXPECT_EQ(reinterpret_cast<HWND>(Last(a, WM_ACTIVATE)->LParam), b);
  EXPECT_EQ(reinterpret_cast<HWND>(Last(field, WM_SETFOCUS)->WParam), a);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(HEADLESS::FocusedNative(), a);
  // Where the activation itself gives the window the focus, the answer is the window.
  EXPECT_EQ(SetFocus(b), b);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(INPUT_ROUTING, SetFocusRefusesDisabledWindowsTakesHiddenChildrenAndNullClearsIt) {
  HWND top = ShownTop();
  HWND hidden = MakeChild(top, 1, {0, 0, 10, 10}, WS_CHILD);
  HWND disabled = MakeChild(top, 2, {0, 0, 10, 10}, WS_CHILD | WS_VISIBLE | WS_DISABLED);
  HWND field = MakeChild(top, 3, {0, 0, 10, 10});
  SetFocus(field);
  // Cleared so that the refused call below can be shown to send no message at all, not just to
  // leave the focus in place.
  Log().clear();
  EXPECT_EQ(SetFocus(disabled), nullptr);
  EXPECT_EQ(GetFocus(), field);
  EXPECT_TRUE(Log().empty());
  // Only being disabled bars a window from the focus; a hidden child takes it, and the answer is
  // again the window that had it.
  EXPECT_EQ(SetFocus(hidden), field);
  EXPECT_EQ(GetFocus(), hidden);
  SetFocus(field);
  Log().clear();
  EXPECT_EQ(SetFocus(nullptr), field);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(Messages(field, {WM_KILLFOCUS}), std::vector<UINT>{WM_KILLFOCUS});
  // Hiding the focused child gives the focus to its parent.
  SetFocus(field);
  ShowWindow(field, SW_HIDE);
  EXPECT_EQ(GetFocus(), top);
}

TEST_F(INPUT_ROUTING, HidingTheActiveWindowActivatesItsOwner) {
  HWND main = ShownTop({0, 0, 300, 300});
  // The last argument makes main the owner of aux, not its parent: both are top-level windows, and
  // the owner is the one to become active when aux is hidden.
  HWND aux = MakeTop(WS_OVERLAPPEDWINDOW, {400, 0, 700, 300}, main);
  ShowWindow(aux, SW_SHOW);
  ASSERT_EQ(GetActiveWindow(), aux);
  Log().clear();
  ShowWindow(aux, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), main);
  EXPECT_EQ(Sequence({WM_ACTIVATE}), (std::vector<P>{{aux, WM_ACTIVATE}, {main, WM_ACTIVATE}}));
  // A disabled window is shown without being activated.
  EnableWindow(aux, FALSE);
  // Here ShowWindow changes visibility alone: main keeps the activation it got when aux was
  // hidden.
  ShowWindow(aux, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(INPUT_ROUTING, APressInAnInactiveWindowActivatesItBeforeTheButtonMessage) {
  HWND a = ShownTop({0, 0, 300, 300});
  HWND b = ShownTop({400, 0, 700, 300});
  Log().clear();
  // The click is only queued here; activation and button messages come when the loop takes it.
  HEADLESS::Click(a, 50, 50);
  RunLoop();
  EXPECT_EQ(Sequence({WM_ACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
            (std::vector<P>{{b, WM_ACTIVATE}, {a, WM_ACTIVATE}, {a, WM_LBUTTONDOWN},
                            {a, WM_LBUTTONUP}}));
  // The low word of wParam tells how the activation came about: WA_CLICKACTIVE for a mouse press,
  // WA_ACTIVE when the desktop moves its focus, as below.
  EXPECT_EQ(LOWORD(Last(a, WM_ACTIVATE)->WParam), WA_CLICKACTIVE);

  Log().clear();
  HEADLESS::FocusNative(b);  // the desktop moves its focus
  RunLoop();
  EXPECT_EQ(Sequence({WM_ACTIVATE}), (std::vector<P>{{a, WM_ACTIVATE}, {b, WM_ACTIVATE}}));
  EXPECT_EQ(LOWORD(Last(b, WM_ACTIVATE)->WParam), WA_ACTIVE);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(INPUT_ROUTING, MouseGoesToTheDeepestEnabledVisibleWindowInClientCoordinates) {
  HWND top = ShownTop({0, 0, 400, 300});
  HWND panel = MakeChild(top, 1, {10, 10, 110, 110});
  // The border takes one pixel on each side, so the button's client area starts at (21, 21) of the
  // panel, not at (20, 20).
  HWND button = MakeChild(panel, 2, {20, 20, 60, 40}, WS_CHILD | WS_VISIBLE | WS_BORDER);
  HWND disabled = MakeChild(top, 3, {200, 10, 250, 60}, WS_CHILD | WS_VISIBLE | WS_DISABLED);
  HWND hidden = MakeChild(top, 4, {300, 10, 350, 60}, WS_CHILD);
  struct CASE {
    POINT At;  // top client coordinates
    HWND Target;
    POINT Client;
  };
  // The point (35, 35) less the panel's 10, the button's 20 and its border's 1 leaves (4, 4); (30,
  // 30) leaves (-1, -1), which still belongs to the button. Points over the disabled and the
  // hidden child fall through to top and keep its coordinates.
  const CASE cases[] = {
      {{5, 5}, top, {5, 5}},
      {{15, 15}, panel, {5, 5}},
      {{35, 35}, button, {4, 4}},
      {{30, 30}, button, {-1, -1}},  // on the button's border
      {{210, 20}, top, {210, 20}},
      {{310, 20}, top, {310, 20}},
  };
  for (const CASE& c : cases) {
    Log().clear();
    HEADLESS::Click(top, c.At.x, c.At.y);
    RunLoop();
    const RECORD* down = nullptr;
    // Looks at all windows, not just the expected one, so that a press that went astray is
    // reported with the window it reached.
    for (const RECORD& r : Log()) {
      if (r.Message == WM_LBUTTONDOWN) down = &r;
    }
    ASSERT_NE(down, nullptr) << c.At.x;
    EXPECT_EQ(down->Window, c.Target) << c.At.x;
    EXPECT_EQ(GET_X_LPARAM(down->LParam), c.Client.x) << c.At.x;
    EXPECT_EQ(GET_Y_LPARAM(down->LParam), c.Client.y) << c.At.x;
    EXPECT_EQ(down->WParam & MK_LBUTTON, MK_LBUTTON);
  }
  EXPECT_TRUE(Messages(disabled, {WM_LBUTTONDOWN}).empty());
  EXPECT_TRUE(Messages(hidden, {WM_LBUTTONDOWN}).empty());
}

TEST_F(INPUT_ROUTING, ButtonFlagsFollowTheButtonsAndModifiers) {
  HWND top = ShownTop();
  HEADLESS::KeyDown(VK_SHIFT);
  HEADLESS::MoveMouse(top, 10, 10);
  HEADLESS::PressButton(HEADLESS::MOUSE_BUTTON::RIGHT);
  HEADLESS::MoveMouse(top, 20, 10);
  HEADLESS::ReleaseButton(HEADLESS::MOUSE_BUTTON::RIGHT);
  HEADLESS::KeyUp(VK_SHIFT);
  RunLoop();
  // The flags give the state after the event: a press includes its own button, a release no longer
  // does, and Shift stays in all three because its release is injected last.
  EXPECT_EQ(Last(top, WM_RBUTTONDOWN)->WParam, MK_RBUTTON | MK_SHIFT);
  // The last move is the second one, made with the button down; the first carried no button flag.
  EXPECT_EQ(Last(top, WM_MOUSEMOVE)->WParam, MK_RBUTTON | MK_SHIFT);
  EXPECT_EQ(Last(top, WM_RBUTTONUP)->WParam, MK_SHIFT);
  POINT cursor;
  GetCursorPos(&cursor);
  // The window is at (100, 100) and its client area starts 8 to the right and 31 down, past frame
  // and caption, so client (20, 10) is screen (128, 141).
  EXPECT_EQ(cursor.x, 100 + 8 + 20);
  EXPECT_EQ(cursor.y, 100 + 31 + 10);
}

TEST_F(INPUT_ROUTING, CaptureTakesTheMouseEverywhereUntilReleased) {
  HWND top = ShownTop({0, 0, 400, 300});
  HWND child = MakeChild(top, 1, {100, 100, 200, 200});
  HWND other = MakeChild(top, 2, {250, 100, 300, 200});
  // SetCapture answers the window that held the capture before, null when there was none.
  EXPECT_EQ(SetCapture(child), nullptr);
  // The capture of a child is held on the desktop by its top-level window, which is what lets
  // moves outside that window arrive.
  EXPECT_TRUE(HEADLESS::Native(top)->Captured);
  HEADLESS::MoveMouse(top, 260, 110);      // over the other child
  HEADLESS::MoveMouse(-50, -40);           // off every window, on the screen
  RunLoop();
  EXPECT_TRUE(Messages(other, {WM_MOUSEMOVE}).empty());
  const RECORD* move = Last(child, WM_MOUSEMOVE);
  ASSERT_NE(move, nullptr);
  // From the screen point (-50, -40), the frame's 8 and 31 and the child's own 100 are taken off,
  // giving (-158, -171). GET_X_LPARAM reads a signed 16-bit value; LOWORD would turn it into a
  // large positive one.
  EXPECT_EQ(GET_X_LPARAM(move->LParam), -50 - 8 - 100);
  EXPECT_EQ(GET_Y_LPARAM(move->LParam), -40 - 31 - 100);

  EXPECT_EQ(SetCapture(other), child);
  // WM_CAPTURECHANGED goes to the window losing the capture and names the new holder; on a plain
  // release there is none, so lParam is 0.
  EXPECT_EQ(reinterpret_cast<HWND>(Last(child, WM_CAPTURECHANGED)->LParam), other);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(Last(other, WM_CAPTURECHANGED)->LParam, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(HEADLESS::Native(top)->Captured);
}

TEST_F(INPUT_ROUTING, TheWheelGoesUnderTheCursorWithScreenCoordinatesAndUpToTheParent) {
  HWND top = ShownTop({0, 0, 400, 300});
  HWND child = MakeChild(top, 1, {100, 100, 200, 200});
  HEADLESS::MoveMouse(child, 5, 6);
  HEADLESS::Wheel(-2);
  RunLoop();
  // RecordingProc passes the wheel message to default processing, which hands it from the child to
  // its parent. The coordinates are relative to the screen, so both see the same numbers.
  for (HWND window : {child, top}) {
    const RECORD* wheel = Last(window, WM_MOUSEWHEEL);
    ASSERT_NE(wheel, nullptr);
    // One notch is 120, and two notches towards the user make -240.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->WParam), -240);
    // Frame, child position and point add up to 8 + 100 + 5 = 113 across and 31 + 100 + 6 = 137
    // down.
    EXPECT_EQ(GET_X_LPARAM(wheel->LParam), 8 + 100 + 5);
    EXPECT_EQ(GET_Y_LPARAM(wheel->LParam), 31 + 100 + 6);
  }
}

TEST_F(INPUT_ROUTING, ADisabledTopLevelWindowGetsNeitherMouseNorKeys) {
  HWND top = ShownTop();
  HWND field = MakeChild(top, 1, {0, 0, 100, 20});
  SetFocus(field);
  EnableWindow(top, FALSE);
  EXPECT_EQ(GetFocus(), field);  // disabling moves nothing
  Log().clear();
  HEADLESS::Click(top, 50, 50);
  HEADLESS::PressKey('A');
  HEADLESS::PressCloseBox(top);
  RunLoop();
  // A null window matches messages of all windows, so this also shows that nothing was passed on
  // to the child holding the focus.
  EXPECT_TRUE(Messages(nullptr, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR, WM_CLOSE})
                  .empty());
  EXPECT_EQ(HEADLESS::Beeps(), 2);
  EXPECT_TRUE(IsWindow(top));
}

// The pointer over a disabled window says HTERROR with the mouse message it does not get; the
// beep at a press is DefWindowProc's answer, which a window answering itself keeps from coming.
TEST_F(INPUT_ROUTING, ADisabledWindowHearsOfThePointerAsAnErrorAreaAndBeepsThroughTheDefault) {
  HWND top = ShownTop();
  EnableWindow(top, FALSE);
  Log().clear();
  HEADLESS::Click(top, 50, 50);
  RunLoop();
  std::vector<std::pair<short, WORD>> told;
  for (const RECORD& r : Log()) {
    if (r.Window == top && r.Message == WM_SETCURSOR) {
      EXPECT_EQ(reinterpret_cast<HWND>(r.WParam), top);
      // HTERROR is negative, and LOWORD gives it as an unsigned word, so the cast to short brings
      // the sign back before the comparison.
      told.emplace_back(short(LOWORD(r.LParam)), HIWORD(r.LParam));
    }
  }
  const short error = HTERROR;
  // A click is a move, a press and a release, and the disabled window is told of each through
  // WM_SETCURSOR although it gets none of the mouse messages themselves.
  EXPECT_EQ(told, (std::vector<std::pair<short, WORD>>{
                      {error, WM_MOUSEMOVE}, {error, WM_LBUTTONDOWN}, {error, WM_LBUTTONUP}}));
  EXPECT_EQ(HEADLESS::Beeps(), 1);
  // Returning true keeps the message from DefWindowProc, so the second click adds no beep and the
  // count stays at 1.
  Hook() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message != WM_SETCURSOR) return false;
    result = TRUE;
    return true;
  };
  HEADLESS::Click(top, 60, 50);
  RunLoop();
  EXPECT_EQ(HEADLESS::Beeps(), 1);
}

// An enabled window hears of presses and releases too, each message named.
TEST_F(INPUT_ROUTING, PressesAndReleasesSendSetCursorWithTheirMessage) {
  HWND top = ShownTop();
  HWND child = MakeChild(top, 1, {0, 0, 100, 80});
  HEADLESS::MoveMouse(child, 5, 5);
  RunLoop();
  // The move has its own WM_SETCURSOR; dropping it leaves just the messages of the press and the
  // release.
  Log().clear();
  HEADLESS::PressButton(HEADLESS::MOUSE_BUTTON::RIGHT);
  HEADLESS::ReleaseButton(HEADLESS::MOUSE_BUTTON::RIGHT);
  RunLoop();
  std::vector<WORD> named;
  for (const RECORD& r : Log()) {
    if (r.Window == child && r.Message == WM_SETCURSOR) {
      EXPECT_EQ(LOWORD(r.LParam), HTCLIENT);
      named.push_back(HIWORD(r.LParam));
    }
  }
  EXPECT_EQ(named, (std::vector<WORD>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(INPUT_ROUTING, KeysGoToTheFocusWindowWithSystemKeysWhileAltIsHeld) {
  HWND top = ShownTop();
  HWND field = MakeChild(top, 1, {0, 0, 100, 20});
  SetFocus(field);
  bool altSeenWithE = false;
  Hook() = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
    // GetKeyState sets the high bit of its short result while a key is down, so a negative value
    // means held. It has to be asked during the message, since Alt is up again when the loop ends.
    if (message == WM_SYSKEYDOWN && wParam == 'E') altSeenWithE = GetKeyState(VK_MENU) < 0;
    return false;
  };
  Log().clear();
  // Return gives a key down, its character and a key up. Alt+E gives two system key downs, the
  // system character, E's system key up and a plain key up for Alt. Alt alone gives a system key
  // down and up.
  HEADLESS::PressKey(VK_RETURN);
  HEADLESS::PressKey('E', HEADLESS::ALT);
  HEADLESS::PressKey(VK_MENU);
  RunLoop();
  // Alt released after E ends the combination with WM_KEYUP; released alone, WM_SYSKEYUP.
  EXPECT_EQ(Messages(field, {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP,
                             WM_SYSCHAR}),
            (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYDOWN,
                               WM_SYSCHAR, WM_SYSKEYUP, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}));
  // The \r is Return's WM_CHAR and the e is the WM_SYSCHAR of Alt+E; Alt alone adds nothing.
  EXPECT_EQ(Characters(field), u"\re");
  EXPECT_TRUE(altSeenWithE);
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  EXPECT_TRUE(Messages(top, {WM_KEYDOWN, WM_SYSKEYDOWN}).empty());
}

// The desktop hands over a click and the keys after it at once while the program is busy; the
// keys go where the click put the focus, and keys typed before the desktop moved its focus to
// another window still reach the first one.
TEST_F(INPUT_ROUTING, KeysGoWhereTheFocusIsWhenTheyAreTaken) {
  HWND a = ShownTop({0, 0, 300, 300});
  HWND button = MakeChild(a, 1, {0, 0, 100, 20});
  HWND field = MakeChild(a, 2, {0, 30, 100, 50});
  HWND b = ShownTop({400, 0, 700, 300});
  // The press does not move the focus by itself; the window takes it in its handler, as a
  // program's control would.
  Hook() = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message == WM_LBUTTONDOWN) SetFocus(window);
    return false;
  };
  SetFocus(button);
  Log().clear();
  using PLATFORM::INPUT::MOUSE_BUTTON;
  PLATFORM::INPUT::MouseButton(a, MOUSE_BUTTON::LEFT, true, 5, 35);  // in the field
  PLATFORM::INPUT::MouseButton(a, MOUSE_BUTTON::LEFT, false, 5, 35);
  // At this point the focus is still on the button, for the click before it is only queued. The
  // text reaches the field because its target is chosen when it is taken from the queue.
  PLATFORM::INPUT::Text(u"ab");
  // The focus change is queued behind the first text and ahead of the second, so ab goes to a's
  // field and c to b.
  PLATFORM::INPUT::Focus(a, false);
  PLATFORM::INPUT::Focus(b, true);
  PLATFORM::INPUT::Text(u"c");
  RunLoop();
  EXPECT_EQ(Characters(field), u"ab");
  EXPECT_EQ(Characters(button), u"");
  EXPECT_EQ(Characters(b), u"c");
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(INPUT_ROUTING, KeyStateFollowsTheQueueAndSurvivesTheWindowGoing) {
  HWND top = ShownTop();
  PLATFORM::INPUT::Key(VK_MENU, true);  // the desktop reports both before the program looks
  PLATFORM::INPUT::Key(VK_MENU, false);
  // Both events are waiting, yet the key counts as up: the state changes as messages are taken
  // from the queue, not as the desktop reports them.
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  MSG m;
  // The range covers key messages only and the call takes one, so the release stays queued.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE));
  EXPECT_EQ(m.message, WM_SYSKEYDOWN);
  EXPECT_LT(GetKeyState(VK_MENU), 0);
  DestroyWindow(top);  // its queued release reaches no window, the key state does not stick
  // Looking at the queue still works off the release although its window is gone: no message comes
  // out, but the key goes up.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_GE(GetKeyState(VK_MENU), 0);
}

TEST_F(INPUT_ROUTING, TranslateMessageMakesOnlyControlCharactersAndTextBringsTheRest) {
  struct CASE {
    const char* Typed;
    UINT Key;
    unsigned Modifiers;
    std::u16string Characters;
  };
  // A newline in typed text arrives as \r, as the Return key would give it. Ctrl+C gives 3, the
  // place of C in the alphabet, and an arrow key gives no character.
  const CASE cases[] = {
      {"sin(x)", 0, 0, u"sin(x)"},
      {"Вычислить 2", 0, 0, u"Вычислить 2"},
      {"a\tb\n", 0, 0, u"a\tb\r"},
      {nullptr, VK_BACK, 0, u"\b"},
      {nullptr, VK_ESCAPE, 0, u"\x1B"},
      {nullptr, 'C', HEADLESS::CONTROL, u"\x03"},
      {nullptr, 'A', HEADLESS::SHIFT, u"A"},
      {nullptr, VK_LEFT, 0, u""},
  };
  HWND top = ShownTop();
  // Each case runs through both the ANSI and the wide loop, and the expected characters are the
  // same, the Cyrillic ones included.
  for (const bool wide : {false, true}) {
    for (const CASE& c : cases) {
      Log().clear();
      if (c.Typed) {
        HEADLESS::TypeText(c.Typed);
      } else {
        HEADLESS::PressKey(c.Key, c.Modifiers);
      }
      wide ? RunWideLoop() : RunLoop();
      EXPECT_EQ(Characters(top), c.Characters) << (c.Typed ? c.Typed : "key") << " wide " << wide;
    }
  }
}

TEST_F(INPUT_ROUTING, AcceleratorsMatchTheExactModifiersAndTakeTheKeysText) {
  HWND top = ShownTop();
  HWND field = MakeChild(top, 1, {0, 0, 100, 20});
  SetFocus(field);
  // The entries name virtual keys with the exact modifiers they need, so a key pressed with one
  // modifier more than its entry does not match.
  ACCEL entries[] = {{FVIRTKEY | FALT, 'E', 100},
                     {FVIRTKEY, VK_RETURN, 200},
                     {FVIRTKEY | FCONTROL, 'C', 300}};
  HACCEL table = CreateAcceleratorTableA(entries, 3);
  ASSERT_NE(table, nullptr);
  // A table of no entries is refused with null rather than made empty.
  EXPECT_EQ(CreateAcceleratorTableA(entries, 0), nullptr);
  struct CASE {
    UINT Key;
    unsigned Modifiers;
    WORD Command;  // 0: not taken
    std::u16string Characters;
  };
  // Alt+E matches and leaves no text. Adding Shift breaks the match, so no command is sent and the
  // key goes on as an ordinary one, ending as the character E. Shift+Return likewise still brings
  // its \r.
  const CASE cases[] = {
      {'E', HEADLESS::ALT, 100, u""},
      {'E', 0, 0, u"e"},
      {'E', HEADLESS::ALT | HEADLESS::SHIFT, 0, u"E"},
      {VK_RETURN, 0, 200, u""},
      {VK_RETURN, HEADLESS::SHIFT, 0, u"\r"},
      {'C', HEADLESS::CONTROL, 300, u""},
  };
  for (const CASE& c : cases) {
    Log().clear();
    HEADLESS::PressKey(c.Key, c.Modifiers);
    RunLoop(top, table);
    const RECORD* command = Last(top, WM_COMMAND);
    if (c.Command) {
      ASSERT_NE(command, nullptr) << c.Key;
      // The low word is the command and the high word 1 marks it as coming from an accelerator; a
      // menu would put 0 there.
      EXPECT_EQ(command->WParam, MAKEWPARAM(c.Command, 1));
      EXPECT_EQ(command->LParam, 0);
    } else {
      EXPECT_EQ(command, nullptr) << c.Key;
    }
    // The characters are checked at the field, which has the focus, while the command goes to top,
    // the window given to TranslateAcceleratorA.
    EXPECT_EQ(Characters(field), c.Characters) << c.Key;
  }
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  EXPECT_FALSE(DestroyAcceleratorTable(table));
  // Return matched an entry of this table before, so a result of 0 now shows that a destroyed
  // table takes no key.
  MSG m{top, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(top, table, &m), 0);
}

TEST_F(INPUT_ROUTING, AltF4AndTheCloseBoxClose) {
  HWND first = ShownTop();
  HEADLESS::PressKey(VK_F4, HEADLESS::ALT);
  RunLoop();
  // RecordingProc leaves WM_CLOSE to DefWindowProc, which destroys the window; hence WM_DESTROY
  // right after it. The log still finds the records by the old handle.
  EXPECT_EQ(Messages(first, {WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  HWND second = ShownTop();
  HEADLESS::PressCloseBox(second);
  RunLoop();
  // The close box goes through WM_SYSCOMMAND, whose default processing sends WM_CLOSE; a program
  // can therefore step in at either message.
  EXPECT_EQ(Messages(second, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
            (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(second));
}

// As on Windows, where the press on the close box activates the window before it closes: a
// program that closes "the window in front" closes the one whose box was pressed.
TEST_F(INPUT_ROUTING, TheCloseBoxOfAnInactiveWindowActivatesItBeforeItCloses) {
  HWND behind = ShownTop({0, 0, 300, 300});
  HWND front = ShownTop({400, 0, 700, 300});
  ASSERT_EQ(GetActiveWindow(), front);
  HWND activeAtClose = nullptr;
  Hook() = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
    // Read while the message is handled, because once behind is destroyed the activation is back
    // with front and the answer would be lost.
    if (window == behind && message == WM_CLOSE) activeAtClose = GetActiveWindow();
    return false;
  };
  Log().clear();
  HEADLESS::PressCloseBox(behind);
  RunLoop();
  // Activated by the press, closed, and deactivated as it is destroyed.
  EXPECT_EQ(Sequence({WM_ACTIVATE, WM_SYSCOMMAND, WM_CLOSE}),
            (std::vector<P>{{front, WM_ACTIVATE}, {behind, WM_ACTIVATE}, {behind, WM_SYSCOMMAND},
                            {behind, WM_CLOSE}, {behind, WM_ACTIVATE}, {front, WM_ACTIVATE}}));
  // Searches from the start of the log, since Last would find the deactivation that comes with the
  // destruction instead of the activation by the press.
  auto activation = std::find_if(Log().begin(), Log().end(), [&](const RECORD& r) {
    return r.Window == behind && r.Message == WM_ACTIVATE;
  });
  ASSERT_NE(activation, Log().end());
  EXPECT_EQ(LOWORD(activation->WParam), WA_CLICKACTIVE);
  EXPECT_EQ(activeAtClose, behind);
  EXPECT_FALSE(IsWindow(behind));
  EXPECT_EQ(GetActiveWindow(), front);
}

TEST_F(INPUT_ROUTING, AUserResizeSendsSizingAndTakesTheCorrectedRectangle) {
  HWND top = ShownTop({100, 100, 500, 400});
  Hook() = [](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
    if (message != WM_SIZING) return false;
    RECT* proposed = reinterpret_cast<RECT*>(lParam);
    // The proposed rectangle is 150 wide, from 100 to 250, so its right edge is moved to 100 + 300
    // = 400. The edit is made in place through lParam, and the hook still returns false to let
    // default processing run.
    proposed->right = std::max(proposed->right, proposed->left + 300);  // a minimum width
    return false;
  };
  Log().clear();
  HEADLESS::ResizeWindow(top, WMSZ_BOTTOMRIGHT, {100, 100, 250, 600});
  RunLoop();
  const RECORD* sizing = Last(top, WM_SIZING);
  ASSERT_NE(sizing, nullptr);
  EXPECT_EQ(sizing->WParam, WMSZ_BOTTOMRIGHT);
  const RECORD* size = Last(top, WM_SIZE);
  ASSERT_NE(size, nullptr);
  // The frame takes 8 on each side and 31 above, 8 below: 300 x 500 outside leaves a client area
  // of 284 x 461.
  EXPECT_EQ(LOWORD(size->LParam), 300 - 16);
  EXPECT_EQ(HIWORD(size->LParam), 500 - 39);
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, 600);
  // The native client rectangle is in screen coordinates, so its right edge is 400 less the
  // frame's 8.
  EXPECT_EQ(HEADLESS::Native(top)->Client.right, 392);
  EXPECT_EQ(HEADLESS::Capture(top).Width, 284);
  // Dragging the bottom right corner leaves the top left one in place, so the window changes size
  // without moving.
  EXPECT_TRUE(Messages(top, {WM_MOVE}).empty());
}

TEST_F(INPUT_ROUTING, MessageBoxesAreRecordedAndAnsweredWithEnter) {
  HWND top = ShownTop();
  // MessageBoxW does not return before the box is answered, so the key press has to be lined up
  // before the call; pressed after it, Enter would come too late.
  HEADLESS::AddStep([] { HEADLESS::PressKey(VK_RETURN); });
  EXPECT_EQ(MessageBoxW(top, u"Деление на ноль", u"ERROR", MB_ICONERROR), IDOK);
  ASSERT_EQ(HEADLESS::MessageBoxes().size(), 1u);
  const HEADLESS::MESSAGE_BOX& box = HEADLESS::MessageBoxes()[0];
  EXPECT_EQ(box.Owner, top);
  EXPECT_EQ(box.Text, "Деление на ноль");
  EXPECT_EQ(box.Caption, "ERROR");
  // The record outlives the box. Once it is answered the box is marked closed, and its owner is
  // enabled and active again.
  EXPECT_FALSE(box.Open);
  EXPECT_TRUE(IsWindowEnabled(top));
  EXPECT_EQ(GetActiveWindow(), top);
}

}  // namespace
}  // namespace USER_TESTS

namespace USER_TESTS {
namespace {

// The window under the pointer picks its shape through WM_SETCURSOR: its parent first, then its
// class's cursor; a window holding the capture keeps the shape it has.
TEST_F(INPUT_ROUTING, ThePointerTakesTheShapeOfTheWindowUnderIt) {
  // The static makes the registration happen once per process, as a second one under the same name
  // would fail if the test were repeated.
  static ATOM beamClass = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    windowClass.lpszClassName = "CursorTestBeam";
    return RegisterClassA(&windowClass);
  }();
  ASSERT_NE(beamClass, 0);
  HWND top = ShownTop();
  HWND beam = CreateWindowExA(0, "CursorTestBeam", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 30,
                              top, nullptr, nullptr, nullptr);
  HWND plain = MakeChild(top, 2, {200, 10, 300, 40});
  // The move only takes effect once its messages are pumped, so the shape is read after that.
  const auto over = [](HWND window) {
    HEADLESS::MoveMouse(window, 5, 5);
    HEADLESS::PumpMessages();
    return HEADLESS::ShownCursor();
  };
  EXPECT_EQ(over(beam), UINT_PTR(IDC_IBEAM));
  // A class without a cursor leaves the shape as it was.
  EXPECT_EQ(over(plain), UINT_PTR(IDC_IBEAM));
  const RECORD* asked = Last(beam, WM_SETCURSOR);
  ASSERT_NE(asked, nullptr);
  // The wParam names the window under the pointer, and lParam pairs the hit area with the mouse
  // message that caused the question.
  EXPECT_EQ(asked->WParam, reinterpret_cast<WPARAM>(beam));
  EXPECT_EQ(asked->LParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(Last(top, WM_SETCURSOR), nullptr) << "the parent is asked first";

  // A parent that answers TRUE keeps the shape it set, over its children too.
  Hook() = [top](HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (window != top || message != WM_SETCURSOR) return false;
    // The parent sets its own shape and then answers TRUE, which ends the search before the
    // child's class cursor is used.
    SetCursor(LoadCursorA(nullptr, IDC_APPSTARTING));
    // The comma stores TRUE as the message's answer and then returns true, telling RecordingProc
    // that the message is answered.
    return result = TRUE, true;
  };
  EXPECT_EQ(over(beam), UINT_PTR(IDC_APPSTARTING));
  Hook() = nullptr;
  EXPECT_EQ(over(beam), UINT_PTR(IDC_IBEAM));

  SetCapture(plain);
  // The shape alone would prove nothing, as the beam's own cursor is already shown. The cleared
  // log shows that the window under the pointer was not even asked while plain held the capture.
  Log().clear();
  EXPECT_EQ(over(beam), UINT_PTR(IDC_IBEAM));
  EXPECT_EQ(Last(beam, WM_SETCURSOR), nullptr);
  ReleaseCapture();

  // SetCursor answers the shape before; a handle that is no cursor hides the pointer.
  EXPECT_EQ(SetCursor(LoadCursorA(nullptr, IDC_WAIT)), LoadCursorA(nullptr, IDC_IBEAM));
  EXPECT_EQ(HEADLESS::ShownCursor(), UINT_PTR(IDC_WAIT));
  // Null is a valid argument that hides the pointer; the answer is still the shape shown before
  // it, and the desktop then reports 0.
  EXPECT_EQ(SetCursor(nullptr), LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_EQ(HEADLESS::ShownCursor(), 0u);
  EXPECT_EQ(GetCursor(), nullptr);
}

}  // namespace
}  // namespace USER_TESTS
