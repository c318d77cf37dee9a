// The window tree: classes, creation, destruction, showing, moving, coordinates and texts.
#include "fixture.h"

#include <platform/resource.h>

#include <string>

namespace USER_TESTS {
namespace {

// This has to be static data: the function below captures nothing and returns an image that refers
// to these pixels, 2 wide and 2 high.
const std::uint32_t TEST_ICON_PIXELS[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
// No code names this object; MetricsIconsAndCursors reaches it through the string "TESTICON"
// passed to LoadIconA.
const PLATFORM::ICON_RESOURCE TEST_ICON("TESTICON", [] {
  return PLATFORM::ICON_IMAGE{TEST_ICON_PIXELS, 2, 2};
});

using WINDOWS = USER_TEST;

// Relies on a class of this name in some other case being registered before the body runs, so the
// very first RegisterClassA here is already a duplicate and returns 0.
TEST_F(WINDOWS, ClassesCompareWithoutCaseAndRegisterOnce) {
  WNDCLASSA again{};
  again.lpfnWndProc = RecordingProc;
  again.lpszClassName = "RECORDING";
  EXPECT_EQ(RegisterClassA(&again), 0);
  // lpszClassName stays null while the procedure is valid, so the refusal can only be about the
  // missing name.
  WNDCLASSA nameless{};
  nameless.lpfnWndProc = RecordingProc;
  EXPECT_EQ(RegisterClassA(&nameless), 0);

  HWND top = CreateWindowExW(0, u"rEcOrDiNg", u"x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
  EXPECT_NE(top, nullptr);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  // The system classes exist before anyone registers them.
  EXPECT_NE(MakeChild(top, 1, {0, 0, 10, 10}), nullptr);
  EXPECT_NE(CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 50, 20, top, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_NE(CreateWindowExA(0, "BUTTON", "OK", WS_CHILD, 0, 0, 50, 20, top, nullptr, nullptr,
                            nullptr),
            nullptr);
}

TEST_F(WINDOWS, CreationSendsCreateWithTheCreationValues) {
  CREATESTRUCTW seen{};
  std::u16string name;
  // The hook runs for both windows made below, and the child comes second, so its values are the
  // ones left in `seen`. The title is copied into a string because lpszName is a pointer that need
  // not outlive the message.
  Hook() = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
    if (message == WM_CREATE) {
      seen = *reinterpret_cast<CREATESTRUCTW*>(lParam);
      name = seen.lpszName;
    }
    return false;
  };
  HWND top = MakeTop();
  HWND child = CreateWindowExW(WS_EX_CLIENTEDGE, u"Recording", u"Поле", WS_CHILD, 5, 6, 70, 80,
                               top, reinterpret_cast<HMENU>(UINT_PTR(42)), nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(name, u"Поле");
  // For a child window the menu argument carries the control ID, which is why 42 comes back from
  // hMenu, GetDlgCtrlID and GWL_ID alike.
  EXPECT_EQ(seen.hMenu, reinterpret_cast<HMENU>(UINT_PTR(42)));
  EXPECT_EQ(seen.hwndParent, top);
  EXPECT_EQ(seen.x, 5);
  EXPECT_EQ(seen.y, 6);
  EXPECT_EQ(seen.cx, 70);
  EXPECT_EQ(seen.cy, 80);
  EXPECT_EQ(seen.dwExStyle, WS_EX_CLIENTEDGE);
  EXPECT_EQ(GetDlgCtrlID(child), 42);
  EXPECT_EQ(GetWindowLongPtrW(child, GWL_ID), 42);
  // Compared for equality, not by mask: creation may not add style bits of its own, such as
  // WS_VISIBLE.
  EXPECT_EQ(DWORD(GetWindowLongPtrW(child, GWL_STYLE)), DWORD(WS_CHILD));
  // A hidden child hears its size and place at once; a hidden overlapped window at its first
  // show, after WM_GETMINMAXINFO, WM_NCCREATE and WM_NCCALCSIZE came before WM_CREATE.
  EXPECT_EQ(Messages(child, {WM_CREATE, WM_SIZE, WM_MOVE}),
            (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
  // One filter serves both windows, so the lists below also show what is absent: no
  // WM_GETMINMAXINFO for the child, no WM_SIZE or WM_MOVE for the hidden top-level window.
  const std::initializer_list<UINT> creation{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                   WM_SIZE, WM_MOVE};
  EXPECT_EQ(Messages(top, creation), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE,
                                                         WM_NCCALCSIZE, WM_CREATE}));
  EXPECT_EQ(Messages(child, creation),
            (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
}

TEST_F(WINDOWS, CreationFailures) {
  EXPECT_EQ(MakeChild(nullptr, 1, {0, 0, 10, 10}), nullptr);  // a child needs a parent
  // Answering WM_CREATE with -1 refuses the window. Returning true makes `result` the answer;
  // returning false leaves the other messages to their usual handling.
  Hook() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message != WM_CREATE) return false;
    result = -1;
    return true;
  };
  EXPECT_EQ(MakeTop(), nullptr);
  ASSERT_FALSE(Log().empty());
  // MakeTop returned null, so the log is the one place that still has the handle. The first record
  // belongs to this window only as long as the failed MakeChild above logs nothing.
  HWND refused = Log().front().Window;
  // A window that was never made hears no WM_DESTROY, only WM_NCDESTROY (as under Wine).
  EXPECT_EQ(Messages(refused, {WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_CREATE, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(refused));
}

// Covers the two relations a window can have: child and grandchild hang below main as parent,
// while aux and popup are top-level windows that main merely owns. Destruction follows both.
TEST_F(WINDOWS, TreeParentsOwnersAndLongValues) {
  HWND main = MakeTop();
  HWND aux = MakeTop(WS_OVERLAPPEDWINDOW, {0, 0, 200, 100}, main);
  HWND popup = MakeTop(WS_POPUP, {0, 0, 200, 100}, main);
  HWND child = MakeChild(main, 7, {0, 0, 50, 50});
  HWND grandchild = MakeChild(child, 8, {0, 0, 10, 10});
  EXPECT_EQ(GetParent(child), main);
  EXPECT_EQ(GetParent(grandchild), child);
  EXPECT_EQ(GetParent(aux), nullptr);  // an owned overlapped window has no parent
  EXPECT_EQ(GetParent(popup), main);   // an owned popup names its owner
  EXPECT_EQ(GetTopLevelWindow(grandchild), main);
  EXPECT_EQ(GetTopLevelWindow(main), main);
  // SetWindowLongPtrW returns the value it replaces, hence 0 for a slot that was never set.
  EXPECT_EQ(SetWindowLongPtrW(child, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_USERDATA), 1234);
  EXPECT_EQ(GetDlgCtrlID(main), 0);

  // Destroying the owner destroys what it owns.
  DestroyWindow(main);
  for (HWND gone : {main, aux, popup, child, grandchild}) EXPECT_FALSE(IsWindow(gone));
}

TEST_F(WINDOWS, DestroySendsDestroyDownTheTreeAndLeavesStaleHandles) {
  HWND top = ShownTop();
  HWND first = MakeChild(top, 1, {0, 0, 50, 50});
  HWND inner = MakeChild(first, 2, {0, 0, 10, 10});
  HWND second = MakeChild(top, 3, {60, 0, 100, 50});
  // Focus goes to a grandchild and capture to another branch, so both must be cleared by the
  // destruction of an ancestor, not of the window that holds them.
  SetFocus(inner);
  SetCapture(second);
  Log().clear();

  EXPECT_TRUE(DestroyWindow(top));
  using P = std::pair<HWND, UINT>;
  // WM_DESTROY goes down the tree, each parent before its children, so a parent hears it while
  // they still exist. WM_NCDESTROY comes on the way back, children first: inner before first, and
  // top last of all.
  EXPECT_EQ(Sequence({WM_DESTROY, WM_NCDESTROY}),
            (std::vector<P>{{top, WM_DESTROY}, {first, WM_DESTROY}, {inner, WM_DESTROY},
                            {second, WM_DESTROY}, {inner, WM_NCDESTROY}, {first, WM_NCDESTROY},
                            {second, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(HEADLESS::Native(top), nullptr);
  // From here on the handles are stale. Each call must fail quietly with FALSE or 0, for the
  // destroyed children as well as for top.
  RECT r;
  EXPECT_FALSE(GetClientRect(top, &r));
  EXPECT_EQ(SendMessageW(top, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_FALSE(PostMessageW(first, WM_USER, 0, 0));
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_FALSE(ShowWindow(inner, SW_SHOW));
}

TEST_F(WINDOWS, DestroyInsideItsOwnDestroyMessageIsRefused) {
  HWND top = MakeTop();
  // Starts as TRUE so that the test also fails when the hook never gets to run the nested call.
  BOOL nested = TRUE;
  Hook() = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message == WM_DESTROY) nested = DestroyWindow(window);
    return false;
  };
  EXPECT_TRUE(DestroyWindow(top));
  EXPECT_FALSE(nested);
  EXPECT_EQ(Messages(top, {WM_DESTROY}).size(), 1u);
}

TEST_F(WINDOWS, FirstShowOfAHiddenWindowSendsItsSize) {
  HWND top = MakeTop();
  EXPECT_TRUE(Messages(top, {WM_SIZE}).empty());
  // The frame takes 8 pixels left, right and below, and 31 above with the caption: 616 - 16 = 600
  // and 339 - 39 = 300.
  MoveWindow(top, 100, 100, 616, 339, FALSE);  // a 600 x 300 client area
  Log().clear();

  // ShowWindow returns whether the window was visible before, not whether it succeeded: FALSE at
  // this first show, TRUE for the repeated one further down.
  EXPECT_FALSE(ShowWindow(top, SW_SHOWNORMAL));
  EXPECT_EQ(Messages(top, {WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE}),
            (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE}));
  const RECORD* size = Last(top, WM_SIZE);
  EXPECT_EQ(LOWORD(size->LParam), 600);
  EXPECT_EQ(HIWORD(size->LParam), 300);
  Log().clear();

  // Showing a visible window, or hiding it and showing it again, must not repeat WM_SIZE; only the
  // first show owes it.
  EXPECT_TRUE(ShowWindow(top, SW_SHOW));
  ShowWindow(top, SW_HIDE);
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(Messages(top, {WM_SIZE}).empty());

  // A child created visible got its size at creation already.
  HWND child = MakeChild(top, 1, {0, 0, 30, 20});
  EXPECT_EQ(Messages(child, {WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
            (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
}

TEST_F(WINDOWS, ShowAndHideTheNativeWindow) {
  HWND top = MakeTop();
  SetWindowTextW(top, u"График");
  EXPECT_EQ(HEADLESS::Native(top), nullptr);  // hidden windows get none yet
  ShowWindow(top, SW_SHOW);
  // The pointer is fetched once and read after every later change, so the native state has to be
  // updated in place and survive hiding.
  const HEADLESS::NATIVE_STATE* native = HEADLESS::Native(top);
  ASSERT_NE(native, nullptr);
  EXPECT_TRUE(native->Visible);
  EXPECT_EQ(native->Title, "График");
  // A window at 100, 100 has its client area 8 pixels further right and 31 further down.
  EXPECT_EQ(native->Client.left, 108);
  EXPECT_EQ(native->Client.top, 131);
  EXPECT_EQ(HEADLESS::FocusedNative(), top);
  SetWindowTextW(top, u"Новый");
  EXPECT_EQ(native->Title, "Новый");
  // The native client area follows the move: left 10 + 8 = 18, right 10 + 216 - 8 = 218, bottom 20
  // + 139 - 8 = 151.
  MoveWindow(top, 10, 20, 216, 139, TRUE);
  EXPECT_EQ(native->Client.left, 18);
  EXPECT_EQ(native->Client.right, 218);
  EXPECT_EQ(native->Client.bottom, 151);
  ShowWindow(top, SW_HIDE);
  EXPECT_FALSE(native->Visible);
  EXPECT_FALSE(IsWindowVisible(top));
}

TEST_F(WINDOWS, MoveWindowSendsMoveAndSizeOnlyForWhatChanged) {
  struct CASE {
    RECT To;
    std::vector<UINT> Expected;
  };
  // The order matters, as each case starts from the rectangle the one before it left. The first
  // repeats the creation rectangle and sends nothing, the second shifts by 5 at the same size, the
  // third widens 100 to 110 in place.
  const CASE cases[] = {
      {{10, 20, 110, 70}, {}},
      {{15, 20, 115, 70}, {WM_MOVE}},
      {{15, 20, 125, 70}, {WM_SIZE}},
      {{0, 0, 50, 50}, {WM_MOVE, WM_SIZE}},
  };
  HWND top = ShownTop();
  HWND child = MakeChild(top, 1, {10, 20, 110, 70}, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
  for (const CASE& c : cases) {
    Log().clear();
    MoveWindow(child, c.To.left, c.To.top, c.To.right - c.To.left, c.To.bottom - c.To.top, TRUE);
    EXPECT_EQ(Messages(child, {WM_MOVE, WM_SIZE}), c.Expected) << c.To.left << "," << c.To.right;
  }
  // The log is cleared before each move, so these are the messages of the last case, a 50 x 50
  // window at 0, 0.
  const RECORD* size = Last(child, WM_SIZE);
  EXPECT_EQ(LOWORD(size->LParam), 46);  // 50 less the 2-pixel client edge on both sides
  EXPECT_EQ(HIWORD(size->LParam), 46);
  const RECORD* move = Last(child, WM_MOVE);
  EXPECT_EQ(GET_X_LPARAM(move->LParam), 2);  // the client origin in the parent's client area
}

// The minimum a top-level window states in WM_GETMINMAXINFO hold for MoveWindow,
// for a drag of the frame and for the desktop, which is told the minimum when the window is
// shown. WM_SIZING belongs to the drag alone. A child, and a popup without a sizing border,
// take any size.
TEST_F(WINDOWS, TopLevelSizesStayWithinWhatGetMinMaxInfoAnswers) {
  std::vector<MINMAXINFO> asked;
  Hook() = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
    if (message != WM_GETMINMAXINFO) return false;
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    // Stored before the answer is written, so `asked` keeps the defaults the window was offered.
    asked.push_back(*info);
    info->ptMinTrackSize = {316, 239};  // a client area of 300 x 200
    return true;
  };
  HWND top = MakeTop();
  HWND child = MakeChild(top, 1, {0, 0, 50, 50});
  HWND popup = MakeTop(WS_POPUP | WS_CAPTION);
  // Creating a top-level window asks for the limits too. Without this, front() would be a question
  // from creation instead of the one from ShowWindow.
  asked.clear();
  Log().clear();
  ShowWindow(top, SW_SHOW);
  ASSERT_FALSE(asked.empty());
  const MINMAXINFO& defaults = asked.front();
  EXPECT_EQ(defaults.ptMinTrackSize.x, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(defaults.ptMinTrackSize.y, GetSystemMetrics(SM_CYMINTRACK));
  EXPECT_EQ(defaults.ptMaxTrackSize.x, GetSystemMetrics(SM_CXMAXTRACK));
  // A maximized window hangs its 8-pixel frame over each screen edge, so it starts at -8 and is 16
  // larger than the screen.
  EXPECT_EQ(defaults.ptMaxSize.x, 1920 + 16);
  EXPECT_EQ(defaults.ptMaxSize.y, 1080 + 16);  // the caption stays on the screen
  EXPECT_EQ(defaults.ptMaxPosition.x, -8);
  EXPECT_EQ(defaults.ptMaxPosition.y, -8);
  // The desktop is told the minimum as a client area: 316 - 16 = 300 and 239 - 39 = 200.
  EXPECT_EQ(HEADLESS::Native(top)->MinimumSize.cx, 300);
  EXPECT_EQ(HEADLESS::Native(top)->MinimumSize.cy, 200);
  EXPECT_TRUE(Messages(top, {WM_SIZING}).empty());

  struct CASE {
    HWND Window;
    RECT To;
    RECT Taken;
  };
  // Too small a size grows to the right and down from the requested corner: 100 x 50 at 10, 20
  // becomes 316 x 239 and ends at 326, 259. Width and height are limited separately, so 2000 x 100
  // only gains height.
  const CASE cases[] = {
      {top, {10, 20, 110, 70}, {10, 20, 326, 259}},
      {top, {0, 0, 2000, 100}, {0, 0, 2000, 239}},
      {top, {5, 5, 405, 305}, {5, 5, 405, 305}},
      {child, {1, 2, 11, 12}, {1, 2, 11, 12}},
      {popup, {0, 0, 20, 10}, {0, 0, 20, 10}},
  };
  for (const CASE& c : cases) {
    MoveWindow(c.Window, c.To.left, c.To.top, c.To.right - c.To.left, c.To.bottom - c.To.top,
               TRUE);
    RECT r{};
    GetWindowRect(c.Window, &r);
    // GetWindowRect answers in screen coordinates, but a child is moved in its parent's client
    // coordinates, so both corners are converted back before comparing.
    if (c.Window == child) {
      ScreenToClient(top, reinterpret_cast<POINT*>(&r.left));
      ScreenToClient(top, reinterpret_cast<POINT*>(&r.right));
    }
    const RECT& t = c.Taken;
    EXPECT_TRUE(r.left == t.left && r.top == t.top && r.right == t.right && r.bottom == t.bottom)
        << c.To.left << "," << c.To.top << "," << c.To.right << "," << c.To.bottom << " took "
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  // Holds for the third case, the last to move top; a further case for it would change this
  // number.
  EXPECT_EQ(HEADLESS::Native(top)->Client.right, 5 + 400 - 8);

  // Proposes 105 x 55 by the top-left corner. The opposite corner stays at 405, 305, so the
  // minimum pushes left and top back out to 89 and 66.
  HEADLESS::ResizeWindow(top, WMSZ_TOPLEFT, {300, 250, 405, 305});
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  RECT dragged{};
  GetWindowRect(top, &dragged);
  EXPECT_EQ(dragged.left, 405 - 316);
  EXPECT_EQ(dragged.top, 305 - 239);
  // The log has not been cleared since before the show, so this one WM_SIZING also proves that the
  // MoveWindow calls sent none.
  EXPECT_EQ(Messages(top, {WM_SIZING}).size(), 1u);
}

TEST_F(WINDOWS, ClientAndScreenCoordinates) {
  HWND top = ShownTop({100, 100, 500, 400});
  HWND framed = MakeChild(top, 1, {10, 20, 110, 70}, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
  HWND bordered = MakeChild(framed, 2, {5, 5, 25, 25}, WS_CHILD | WS_VISIBLE | WS_BORDER);
  struct CASE {
    HWND Window;
    RECT WindowRect;
    RECT ClientRect;
    POINT ClientOrigin;
  };
  // Offsets add up through the nesting. The framed child sits at 108 + 10, 131 + 20 = 118, 151,
  // and its 2-pixel edge puts its client area at 120, 153. The bordered one starts 5 further, at
  // 125, 158, and loses 1 pixel per side: 20 - 2 = 18.
  const CASE cases[] = {
      {top, {100, 100, 500, 400}, {0, 0, 384, 261}, {108, 131}},
      {framed, {118, 151, 218, 201}, {0, 0, 96, 46}, {120, 153}},
      {bordered, {125, 158, 145, 178}, {0, 0, 18, 18}, {126, 159}},
  };
  for (const CASE& c : cases) {
    RECT r;
    ASSERT_TRUE(GetWindowRect(c.Window, &r));
    EXPECT_EQ(r.left, c.WindowRect.left);
    EXPECT_EQ(r.top, c.WindowRect.top);
    EXPECT_EQ(r.right, c.WindowRect.right);
    EXPECT_EQ(r.bottom, c.WindowRect.bottom);
    ASSERT_TRUE(GetClientRect(c.Window, &r));
    EXPECT_EQ(r.right, c.ClientRect.right);
    EXPECT_EQ(r.bottom, c.ClientRect.bottom);
    POINT p{0, 0};
    ClientToScreen(c.Window, &p);
    EXPECT_EQ(p.x, c.ClientOrigin.x);
    EXPECT_EQ(p.y, c.ClientOrigin.y);
    // A point left of the client area must come out negative, not clamped to 0.
    p = {c.ClientOrigin.x - 10, c.ClientOrigin.y + 3};
    ScreenToClient(c.Window, &p);
    EXPECT_EQ(p.x, -10);
    EXPECT_EQ(p.y, 3);
  }
}

TEST_F(WINDOWS, TextIsStoredAsUtf16WithUtf8ThroughTheACalls) {
  HWND top = MakeTop();
  std::u16string received;
  Hook() = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
    // The window hears UTF-16 even though the text was sent through SendMessageA. A null lParam is
    // skipped because a string cannot be assigned from a null pointer.
    if (message == WM_SETTEXT && lParam) received = reinterpret_cast<LPCWSTR>(lParam);
    return false;
  };
  SendMessageA(top, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Вычислить!"));
  EXPECT_EQ(received, u"Вычислить!");
  // Lengths are in the units of the call: nine Cyrillic letters and "!" are 10 UTF-16 units, but 9
  // * 2 + 1 = 19 bytes in UTF-8.
  EXPECT_EQ(GetWindowTextLengthW(top), 10);
  EXPECT_EQ(SendMessageA(top, WM_GETTEXTLENGTH, 0, 0), 19);

  WCHAR wide[32];
  EXPECT_EQ(GetWindowTextW(top, wide, 32), 10);
  EXPECT_EQ(std::u16string(wide), u"Вычислить!");
  // The size includes the terminator, so 4 leaves room for three characters.
  EXPECT_EQ(GetWindowTextW(top, wide, 4), 3);
  EXPECT_EQ(std::u16string(wide), u"Выч");

  char bytes[32];
  EXPECT_EQ(SendMessageA(top, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(bytes)), 19);
  EXPECT_EQ(std::string(bytes), "Вычислить!");
  // Too small a buffer is cut at a character boundary, never inside one.
  EXPECT_EQ(SendMessageA(top, WM_GETTEXT, 6, reinterpret_cast<LPARAM>(bytes)), 4);
  // Six bytes less the terminator leave five; two letters take four, and half of the third is not
  // written.
  EXPECT_EQ(std::string(bytes), "Вы");
  EXPECT_EQ(SendMessageA(top, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(bytes)), 0);

  SetWindowTextW(top, nullptr);
  EXPECT_EQ(GetWindowTextLengthW(top), 0);
  HWND named = CreateWindowExA(0, CLASS_NAME, "Vendrix", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                               nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindowTextLengthW(named), 7);
}

// EnableWindow returns whether the window was disabled before the call. Disabling it a second time
// changes nothing and sends nothing, so three calls give two WM_ENABLE.
TEST_F(WINDOWS, EnableWindowReportsThePreviousStateAndSendsEnable) {
  HWND top = ShownTop();
  EXPECT_FALSE(EnableWindow(top, FALSE));
  EXPECT_FALSE(IsWindowEnabled(top));
  EXPECT_FALSE(HEADLESS::Native(top)->Enabled);
  EXPECT_TRUE(EnableWindow(top, FALSE));
  EXPECT_TRUE(EnableWindow(top, TRUE));
  EXPECT_TRUE(HEADLESS::Native(top)->Enabled);
  EXPECT_EQ(Messages(top, {WM_ENABLE}), (std::vector<UINT>{WM_ENABLE, WM_ENABLE}));
}

// No hook is set, so default handling alone must lead from SC_CLOSE to WM_CLOSE and on to
// destruction.
TEST_F(WINDOWS, DefaultProcessingOfCloseDestroys) {
  HWND top = ShownTop();
  SendMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(Messages(top, {WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(WINDOWS, MetricsIconsAndCursors) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME),
            HEADLESS::FRAME_INSETS.top);
  EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), HEADLESS::FRAME_INSETS.left);
  EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);

  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  // Loading the same cursor twice gives the same handle, and so does an icon below, whichever
  // module handle is passed.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_NE(LoadIconA(nullptr, IDI_ERROR), nullptr);
  EXPECT_EQ(LoadIconA(nullptr, "VENDRIX_NO_SUCH_ICON"), nullptr);

  HICON icon = LoadIconA(GetModuleHandleA(nullptr), "TESTICON");
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconA(nullptr, "TESTICON"), icon);
  WNDCLASSA withIcon{};
  withIcon.lpfnWndProc = DefWindowProcA;
  withIcon.hIcon = icon;
  withIcon.lpszClassName = "WithIcon";
  RegisterClassA(&withIcon);
  HWND top = CreateWindowExA(0, "WithIcon", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
  // The native window exists only once shown, so the class icon can be checked no earlier.
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(HEADLESS::Native(top)->HasIcon);
}

// Everything a reset should forget, also what a reset field by field once kept: the default
// placement's cascade and the numbers of window-less timers.
TEST_F(WINDOWS, AResetStartsTheWindowManagerAfresh) {
  auto placedByDefault = [] {
    HWND window = CreateWindowExA(0, CLASS_NAME, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                  CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
  };
  RECT first = placedByDefault();
  UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
  HWND top = ShownTop();
  SetFocus(top);
  SetCapture(top);
  // Leaves a quit request pending. If it outlived the reset, the PeekMessageA below would return
  // WM_QUIT.
  PostQuitMessage(3);

  HEADLESS::Install();
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_FALSE(IsWindow(top));
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  // Matches the first placement only if the cascade restarted, just as the timer number below
  // repeats only if the count did.
  RECT again = placedByDefault();
  EXPECT_EQ(again.left, first.left);
  EXPECT_EQ(again.top, first.top);
  EXPECT_EQ(SetTimer(nullptr, 0, 100, nullptr), timer);
}

}  // namespace
}  // namespace USER_TESTS
