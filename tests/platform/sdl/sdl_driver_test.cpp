// The SDL driver on a real X display: a window made through the window manager appears with
// its picture, title and icon; keys, text, mouse, wheel, capture and desktop resizes reach its
// window procedure as Windows messages.
#include <platform/driver.h>
#include <platform/resource.h>
#include <platform/sdl/sdl_driver.h>
#include <platform/user/user.h>
#include <platform/win32.h>
#include <tests/platform/sdl/desktop.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

using namespace DESKTOP_TEST;

// OpenWindow spells the same title as a UTF-16 literal. The native window is found by exact
// comparison, so the two must change together.
constexpr char TITLE[] = "Vendrix SDL test";
// The screenshot checks spell these two colours as 0xEEEECC and 0x888800.
constexpr COLORREF BACK = RGB(0xEE, 0xEE, 0xCC);
constexpr COLORREF MARK = RGB(0x88, 0x88, 0x00);
// Right and bottom are exclusive: (59, 49) is the mark's last pixel and (60, 30) is background
// again.
constexpr RECT MARK_RECT{20, 30, 60, 50};
constexpr int MIN_CLIENT_WIDTH = 260;

const std::uint32_t ICON_PIXELS[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
const PLATFORM::ICON_RESOURCE MAIN_ICON("MAINICON", [] {
  return PLATFORM::ICON_IMAGE{ICON_PIXELS, 2, 2};
});

// A message as it arrived. Where LParam is a pointer, as with WM_SIZING, it is good only while the
// message is handled, so the rectangle itself is copied to `proposedSizes`.
struct RECEIVED {
  UINT Message;
  WPARAM WParam;
  LPARAM LParam;
};

// What the test window saw; handlers are plain functions, so this is module state.
std::vector<RECEIVED> received;
// When set, a left press takes the mouse capture and the release gives it back.
bool captureOnPress = false;
std::vector<RECT> proposedSizes;
RECT extraMark{};  // painted in the mark's colour too when not empty

// Paints the whole client area each time, the background first and the marks over it, so that
// WM_ERASEBKGND has nothing left to do.
void FillClient(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  HBRUSH back = CreateSolidBrush(BACK);
  HBRUSH mark = CreateSolidBrush(MARK);
  FillRect(dc, &client, back);
  FillRect(dc, &MARK_RECT, mark);
  if (extraMark.right > extraMark.left) FillRect(dc, &extraMark, mark);
  DeleteObject(back);
  DeleteObject(mark);
}

// Keeps the client at least MIN_CLIENT_WIDTH wide, moving the dragged side.
void KeepMinimumWidth(HWND window, WPARAM edge, RECT& proposed) {
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  // The client rectangle starts at 0, so this is the width of both side borders. With borders of
  // 10 in all, a proposal 160 wide leaves a client of 150 and is widened to 270.
  int frame = (outer.right - outer.left) - client.right;
  if (proposed.right - proposed.left - frame >= MIN_CLIENT_WIDTH) return;
  // The side opposite the dragged one stays put: a drag on the left moves `left`, other edges move
  // `right`.
  bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  if (left) {
    proposed.left = proposed.right - frame - MIN_CLIENT_WIDTH;
  } else {
    proposed.right = proposed.left + frame + MIN_CLIENT_WIDTH;
  }
}

LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before it is handled, so the tests also see the messages answered here without
  // DefWindowProcW.
  received.push_back({message, wParam, lParam});
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint marks the area as painted; without it WM_PAINT would keep coming and the queue
      // would never run empty.
      HDC dc = BeginPaint(window, &paint);
      FillClient(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      if (captureOnPress) SetCapture(window);
      return 0;
    case WM_LBUTTONUP:
      if (captureOnPress) ReleaseCapture();
      return 0;
    case WM_SIZING: {
      auto* proposed = reinterpret_cast<RECT*>(lParam);
      // The proposal is stored before the correction, so the tests can compare what the desktop
      // asked for.
      proposedSizes.push_back(*proposed);
      KeepMinimumWidth(window, wParam, *proposed);
      return TRUE;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Each test gets its own X server and a freshly installed driver; the window procedure's module
// state is reset by hand because it outlives the fixture object.
class SdlDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XVFB_SERVER::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start()) << server_.Error();
    // The environment must name the new server before Install, which opens the display. Without
    // WAYLAND_DISPLAY a developer's own Wayland session is not picked instead.
    setenv("DISPLAY", server_.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    std::string reason;
    ASSERT_TRUE(PLATFORM::SDL::Install(reason)) << reason;
    received.clear();
    proposedSizes.clear();
    extraMark = {};
    captureOnPress = false;
  }

  // Runs after a skipped or failed SetUp too. The windows go before the driver they are shown by,
  // and the X server goes last, with the fixture's members.
  void TearDown() override {
    PLATFORM::USER::ResetWindowManager();
    PLATFORM::SDL::Uninstall();
  }

  // A top-level window with its client area at (100, 100) of the screen, shown and painted.
  HWND OpenWindow() {
    // A class name can be registered only once in a process, while the fixture opens windows in
    // many tests; the static keeps the first registration.
    static ATOM atom = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = TestWindowProc;
      windowClass.lpszClassName = u"VendrixSdlTest";
      windowClass.hIcon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
      return RegisterClassW(&windowClass);
    }();
    EXPECT_NE(atom, 0);
    RECT frame{0, 0, 0, 0};
    HWND window = CreateWindowExW(0, u"VendrixSdlTest", u"Vendrix SDL test", WS_OVERLAPPEDWINDOW,
                                  0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    GetWindowRect(window, &frame);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The window is moved by what its client origin lacks to (100, 100). If the client began at
    // (4, 23) with the frame at (0, 0), the frame would go to (96, 77).
    MoveWindow(window, frame.left + 100 - origin.x, frame.top + 100 - origin.y,
               frame.right - frame.left, frame.bottom - frame.top, FALSE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    nativeId_ = 0;
    // The native window appears only as messages are pumped, so the search is repeated. It also
    // stores the id that the tests hand to the desktop tools.
    EXPECT_TRUE(PumpUntil([&] { return (nativeId_ = FindWindowByTitle(server_, TITLE)) != 0; }));
    return window;
  }

  // Dispatches messages (which also presents and polls the desktop) until `done` holds.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      MSG message;
      // The queue is emptied before `done` is asked, so the condition sees the effect of all
      // messages that were waiting.
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (done()) return true;
      // Checked after `done`, so the condition is tried at least once, even with a timeout of
      // zero.
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
  }

  // Runs a desktop tool while this thread keeps the message loop going.
  TOOL_RESULT RunWhilePumping(const std::vector<std::string>& argv) {
    CHILD_PROCESS tool;
    EXPECT_TRUE(tool.Start(argv, {"DISPLAY=" + server_.Display(), "LC_ALL=C.UTF-8"}));
    std::optional<int> status;
    EXPECT_TRUE(PumpUntil([&] { return (status = tool.Wait(0ms)).has_value(); }, 20s));
    // A tool still running after the wait yields -1 and is stopped as `tool` goes out of scope.
    return {status.value_or(-1), tool.Output()};
  }

  void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    // With the program name put in front, arguments[1] is the xdotool command, which names the
    // failing step.
    EXPECT_EQ(RunWhilePumping(arguments).Status, 0) << arguments[1];
  }

  POINT ClientOrigin(HWND window) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return origin;
  }

  // Copies in order of arrival: front is the oldest and back the latest. The copies stay good
  // while further pumping makes `received` grow.
  std::vector<RECEIVED> Received(UINT message) const {
    std::vector<RECEIVED> found;
    for (const auto& r : received) {
      if (r.Message == message) found.push_back(r);
    }
    return found;
  }

  bool SawMessage(UINT message) const { return !Received(message).empty(); }

  // The characters received, once at least `count` have come (or after a few seconds).
  std::u16string Typed(std::size_t count) {
    std::u16string typed;
    PumpUntil([&] {
      // Received returns everything since the last clear, so the text is built anew in each round
      // rather than added to.
      typed.clear();
      for (const auto& r : Received(WM_CHAR)) typed += char16_t(r.WParam);
      return typed.size() >= count;
    }, 3s);
    return typed;
  }

  // The running test's name makes the folder, so tests do not overwrite each other's pictures.
  std::string Screenshots() const {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(VENDRIX_TEST_OUTPUT_DIR) + "/" + test->name();
  }

  XVFB_SERVER server_;
  unsigned long nativeId_ = 0;
};

// Uses no fixture, since no server may be running on the display it names: it counts up from 990
// to a number without an X socket.
TEST(SdlInstall, ReportsAMissingDisplay) {
  int unused = 990;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused))) ++unused;
  setenv("DISPLAY", (":" + std::to_string(unused)).c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  std::string reason;
  EXPECT_FALSE(PLATFORM::SDL::Install(reason));
  // The reason has to mention the display, so that a user learns what is missing.
  EXPECT_NE(reason.find("display"), std::string::npos) << reason;
  PLATFORM::SDL::Uninstall();
}

TEST_F(SdlDesktop, ShowsTheWindowsPictureTitleAndIcon) {
  SCREENSHOT_FOLDER folder(Screenshots());
  HWND window = OpenWindow();
  ASSERT_NE(nativeId_, 0u);
  POINT origin = ClientOrigin(window);
  RECT client;
  GetClientRect(window, &client);
  SCREENSHOT shot;
  // Takes a new picture at each try, because presenting a window and its showing on the screen are
  // not one step. The last try stays in `shot` for the checks that follow.
  auto pictureShown = [&] {
    shot = TakeScreenshot(server_, folder.Path(), "window");
    auto at = [&](int x, int y) { return shot.At(origin.x + x, origin.y + y); };
    // Looks at the first and last pixel of the mark and the one just right of it, so a shift or a
    // wrong size by one pixel fails.
    return at(MARK_RECT.left, MARK_RECT.top) == 0x888800 &&
           at(MARK_RECT.right - 1, MARK_RECT.bottom - 1) == 0x888800 &&
           at(MARK_RECT.right, MARK_RECT.top) == 0xEEEECC && at(0, 0) == 0xEEEECC &&
           at(client.right - 1, client.bottom - 1) == 0xEEEECC;
  };
  EXPECT_TRUE(PumpUntil(pictureShown)) << "see " << shot.Path;
  // No window manager runs here, so there is no frame around the client area, and the root window
  // is black because the server was started with -br.
  EXPECT_EQ(shot.At(origin.x + client.right, origin.y + 10), 0x000000u) << "right of the window";
  EXPECT_EQ(shot.At(origin.x + 10, origin.y + client.bottom), 0x000000u) << "below the window";

  SetWindowTextW(window, u"График Vendrix");
  // The condition never holds: this simply runs the message loop for 200 ms so that the new title
  // goes out.
  PumpUntil([] { return false; }, 200ms);
  TOOL_RESULT name = RunTool(server_, {"xprop", "-id", std::to_string(nativeId_), "_NET_WM_NAME"});
  EXPECT_NE(name.Output.find("\"График Vendrix\""), std::string::npos) << name.Output;
  TOOL_RESULT iconProperty =
      RunTool(server_, {"xprop", "-id", std::to_string(nativeId_), "_NET_WM_ICON"});
  // Two by two is the size of the icon registered at the top, so a default icon of another size
  // would not match.
  EXPECT_NE(iconProperty.Output.find("Icon (2 x 2)"), std::string::npos) << iconProperty.Output;
}

TEST_F(SdlDesktop, KeysArriveAsVirtualKeysAndTextAsCharacters) {
  HWND window = OpenWindow();
  // Without a window manager nobody gives the window the focus, and xdotool's keys go to whichever
  // window has it.
  Xdotool({"windowfocus", "--sync", std::to_string(nativeId_)});
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == window; }));
  // X key names on the left, Windows virtual keys on the right. The keypad's Enter is the same
  // VK_RETURN as the main one, and left and right Shift or Control share one code.
  const std::vector<std::pair<std::string, UINT>> keys{
      {"a", 'A'},          {"z", 'Z'},           {"7", '7'},          {"F5", VK_F1 + 4},
      {"F12", VK_F1 + 11}, {"Return", VK_RETURN}, {"Tab", VK_TAB},     {"Escape", VK_ESCAPE},
      {"BackSpace", VK_BACK}, {"space", VK_SPACE}, {"Left", VK_LEFT},  {"Down", VK_DOWN},
      {"Home", VK_HOME},   {"End", VK_END},      {"Prior", VK_PRIOR}, {"Next", VK_NEXT},
      {"Insert", VK_INSERT}, {"Delete", VK_DELETE}, {"KP_Add", VK_ADD}, {"KP_Enter", VK_RETURN},
      {"Shift_L", VK_SHIFT}, {"Control_R", VK_CONTROL},
  };
  for (const auto& [name, virtualKey] : keys) {
    received.clear();
    Xdotool({"key", name});
    // The release comes after the press, so once it is here the WM_KEYDOWN to be checked must be
    // here too.
    EXPECT_TRUE(PumpUntil([&] { return SawMessage(WM_KEYUP); }, 3s)) << name;
    // xdotool presses Control_L along with Control_R; both sides are VK_CONTROL.
    std::vector<RECEIVED> down = Received(WM_KEYDOWN);
    ASSERT_FALSE(down.empty()) << name;
    for (const RECEIVED& key : down) EXPECT_EQ(key.WParam, virtualKey) << name;
  }

  received.clear();
  Xdotool({"type", "x+("});
  // "+" and "(" need Shift on the usual layout, so this checks the layout's translation and not
  // just the key codes.
  EXPECT_EQ(Typed(3), u"x+(");

  // Alt held: the key is a system key and types nothing, as with Windows.
  received.clear();
  Xdotool({"key", "alt+c"});
  // Waits for either kind of release, so that a key wrongly sent as an ordinary one fails in the
  // checks below instead of running out the time.
  PumpUntil([&] { return SawMessage(WM_SYSKEYUP) || SawMessage(WM_KEYUP); }, 3s);
  std::vector<RECEIVED> system = Received(WM_SYSKEYDOWN);
  // One for Alt itself and one for C, in the order they were pressed.
  ASSERT_EQ(system.size(), 2u);
  EXPECT_EQ(system[0].WParam, VK_MENU);
  EXPECT_EQ(system[1].WParam, WPARAM('C'));
  EXPECT_FALSE(SawMessage(WM_CHAR));
}

// With a Russian layout letters type Cyrillic text, and a key keeps the code of its position,
// so Alt+C is still Alt+C.
TEST_F(SdlDesktop, CyrillicLayoutTypesCyrillicAndKeepsKeyCodes) {
  HWND window = OpenWindow();
  ASSERT_EQ(RunWhilePumping({"setxkbmap", "ru"}).Status, 0);
  Xdotool({"windowfocus", "--sync", std::to_string(nativeId_)});
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == window; }));
  received.clear();
  Xdotool({"key", "Cyrillic_zhe"});
  EXPECT_EQ(Typed(1), u"ж");
  ASSERT_FALSE(Received(WM_KEYDOWN).empty());
  // On the Russian layout this letter sits on the key right of L, which has the semicolon on a US
  // keyboard and the code VK_OEM_1.
  EXPECT_EQ(Received(WM_KEYDOWN)[0].WParam, VK_OEM_1);

  received.clear();
  // The letter es is on the C key, so the expected code is that of C.
  Xdotool({"key", "alt+Cyrillic_es"});
  PumpUntil([&] { return SawMessage(WM_SYSKEYUP) || SawMessage(WM_KEYUP); }, 3s);
  std::vector<RECEIVED> system = Received(WM_SYSKEYDOWN);
  ASSERT_EQ(system.size(), 2u);
  EXPECT_EQ(system[1].WParam, WPARAM('C'));
  EXPECT_FALSE(SawMessage(WM_CHAR));
}

TEST_F(SdlDesktop, MouseButtonsMotionAndWheelUseClientCoordinates) {
  HWND window = OpenWindow();
  POINT origin = ClientOrigin(window);
  auto at = [&](int x, int y) {
    return std::vector<std::string>{std::to_string(origin.x + x), std::to_string(origin.y + y)};
  };
  Xdotool({"mousemove", at(50, 60)[0], at(50, 60)[1]});
  ASSERT_TRUE(PumpUntil([&] { return SawMessage(WM_MOUSEMOVE); }));
  // The position is packed with x in the low word and y in the high one, measured from the client
  // area's corner and not the screen's.
  EXPECT_EQ(Received(WM_MOUSEMOVE).back().LParam, MAKELPARAM(50, 60));

  struct CASE {
    std::string Button;
    UINT Down, Up;
  };
  // X numbers the buttons 1 left, 2 middle and 3 right, so the right button's row has 3.
  for (const CASE& c : {CASE{"1", WM_LBUTTONDOWN, WM_LBUTTONUP},
                        CASE{"3", WM_RBUTTONDOWN, WM_RBUTTONUP},
                        CASE{"2", WM_MBUTTONDOWN, WM_MBUTTONUP}}) {
    received.clear();
    Xdotool({"click", c.Button});
    ASSERT_TRUE(PumpUntil([&] { return SawMessage(c.Up); }, 3s)) << c.Button;
    // Exactly one press for one click: a doubled event would fail here.
    ASSERT_EQ(Received(c.Down).size(), 1u) << c.Button;
    EXPECT_EQ(Received(c.Down)[0].LParam, MAKELPARAM(50, 60)) << c.Button;
  }

  // X reports the wheel as clicks of button 4 (away from the user) and button 5, each worth one
  // WHEEL_DELTA.
  for (auto [button, delta] : {std::pair{"4", WHEEL_DELTA}, std::pair{"5", -WHEEL_DELTA}}) {
    received.clear();
    Xdotool({"click", button});
    ASSERT_TRUE(PumpUntil([&] { return SawMessage(WM_MOUSEWHEEL); }, 3s)) << button;
    RECEIVED wheel = Received(WM_MOUSEWHEEL)[0];
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel.WParam), delta);
    // Unlike the other mouse messages, the wheel carries a screen position, so with the client at
    // (100, 100) it is (150, 160).
    EXPECT_EQ(wheel.LParam, MAKELPARAM(origin.x + 50, origin.y + 60)) << "screen coordinates";
  }
}

TEST_F(SdlDesktop, CaptureKeepsADragOutsideTheWindow) {
  HWND window = OpenWindow();
  POINT origin = ClientOrigin(window);
  captureOnPress = true;
  auto x = [&](int client) { return std::to_string(origin.x + client); };
  auto y = [&](int client) { return std::to_string(origin.y + client); };
  Xdotool({"mousemove", x(40), y(40), "mousedown", "1"});
  // The capture must be in place before the pointer leaves; moving at once could test a drag that
  // has none.
  ASSERT_TRUE(PumpUntil([&] { return GetCapture() == window; }));
  received.clear();
  // The window was made 300 x 200, so this point lies beyond its right and bottom edges, and its
  // coordinates exceed the client size.
  Xdotool({"mousemove", x(420), y(260)});
  ASSERT_TRUE(PumpUntil([&] { return SawMessage(WM_MOUSEMOVE); })) << "no move outside";
  EXPECT_EQ(Received(WM_MOUSEMOVE).back().LParam, MAKELPARAM(420, 260));
  Xdotool({"mouseup", "1"});
  ASSERT_TRUE(PumpUntil([&] { return SawMessage(WM_LBUTTONUP); }));
  EXPECT_EQ(Received(WM_LBUTTONUP).back().LParam, MAKELPARAM(420, 260));
  // Releasing the button runs ReleaseCapture in the handler, so nothing holds the mouse any more.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SdlDesktop, DesktopResizeGoesThroughSizingAndTakesTheCorrection) {
  HWND window = OpenWindow();
  POINT origin = ClientOrigin(window);
  std::string id = std::to_string(nativeId_);

  // The native window is just the client area, so 400 x 250 is the client size expected below.
  Xdotool({"windowsize", id, "400", "250"});
  ASSERT_TRUE(PumpUntil([&] {
    RECT client;
    GetClientRect(window, &client);
    return client.right == 400 && client.bottom == 250;
  }));
  ASSERT_FALSE(proposedSizes.empty());
  RECT outer;
  GetWindowRect(window, &outer);
  // WM_SIZING proposes the outer rectangle, frame included, so it is compared with the window and
  // not with the client.
  EXPECT_EQ(proposedSizes.back().right - proposedSizes.back().left, outer.right - outer.left);
  EXPECT_TRUE(SawMessage(WM_SIZE));

  // Too narrow: the handler's correction goes back to the native window.
  Xdotool({"windowsize", id, "150", "220"});
  ASSERT_TRUE(PumpUntil([&] {
    RECT client;
    GetClientRect(window, &client);
    // Only the height can be waited for: the width of 150 is meant to be refused.
    return client.bottom == 220;
  }));
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, MIN_CLIENT_WIDTH);
  TOOL_RESULT geometry;
  // The program's own idea of the size is not enough. The desktop's window has to be brought back
  // to 260 as well, or the picture and the window would differ.
  EXPECT_TRUE(PumpUntil([&] {
    geometry = RunTool(server_, {"xdotool", "getwindowgeometry", id});
    return geometry.Output.find("Geometry: 260x220") != std::string::npos;
  })) << geometry.Output;

  // A move keeps the size and changes the screen position.
  received.clear();
  Xdotool({"windowmove", id, "300", "200"});
  ASSERT_TRUE(PumpUntil([&] { return ClientOrigin(window).x == 300; }));
  // Both coordinates come with one move, so y needs no wait of its own.
  EXPECT_EQ(ClientOrigin(window).y, 200);
  EXPECT_TRUE(SawMessage(WM_MOVE));
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, MIN_CLIENT_WIDTH);
  EXPECT_NE(origin.x, 300);
}

// SDL reports no move to the position of the first ConfigureNotify it saw, which starts out as
// (0, 0), so a first move to the corner is the case to watch; the program moving the window
// afterwards must still reach the desktop, whatever SDL believes.
TEST_F(SdlDesktop, MovesReachTheWindowManagerAndTheDesktop) {
  HWND window = OpenWindow();
  const std::string id = std::to_string(nativeId_);
  RECT outer;
  GetWindowRect(window, &outer);
  // The distance from the outer corner to the client corner. The desktop moves the client area and
  // MoveWindow the outer window, so each is converted to the other with this.
  const POINT inset{ClientOrigin(window).x - outer.left, ClientOrigin(window).y - outer.top};
  const SIZE size{outer.right - outer.left, outer.bottom - outer.top};
  auto desktopOrigin = [&] {
    TOOL_RESULT shell = RunTool(server_, {"xdotool", "getwindowgeometry", "--shell", id});
    auto value = [&](const std::string& name) {
      std::size_t at = shell.Output.find(name + "=");
      // A missing value gives -1, which no case expects, so the poll goes on.
      return at == std::string::npos ? -1 : std::atoi(shell.Output.c_str() + at + name.size() + 1);
    };
    return POINT{value("X"), value("Y")};
  };
  struct CASE {
    const char* What;
    bool ByDesktop;
    int X, Y;  // the client origin on the screen
  };
  // The rows build on each other: each starts where the one before left the window, so their order
  // is part of the test.
  for (const CASE& c : {CASE{"desktop, first move, to the corner", true, 0, 0},
                        CASE{"program, back", false, 100, 100},
                        CASE{"desktop, elsewhere", true, 300, 200},
                        CASE{"desktop, to the corner again", true, 0, 0},
                        CASE{"program, away from the corner", false, 40, 0}}) {
    received.clear();
    if (c.ByDesktop) {
      Xdotool({"windowmove", id, std::to_string(c.X), std::to_string(c.Y)});
      EXPECT_TRUE(PumpUntil([&] { return ClientOrigin(window).x == c.X; }, 3s)) << c.What;
      EXPECT_TRUE(SawMessage(WM_MOVE)) << c.What;
    } else {
      MoveWindow(window, c.X - inset.x, c.Y - inset.y, size.cx, size.cy, FALSE);
    }
    // Checked after moves from either side: the desktop's position here and the program's below
    // have to agree, and the size must not have changed.
    EXPECT_TRUE(PumpUntil([&] { return desktopOrigin().x == c.X; }, 3s)) << c.What;
    EXPECT_EQ(desktopOrigin().y, c.Y) << c.What;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, c.X - inset.x) << c.What;
    EXPECT_EQ(outer.top, c.Y - inset.y) << c.What;
    EXPECT_EQ(outer.right - outer.left, size.cx) << c.What;
    EXPECT_EQ(outer.bottom - outer.top, size.cy) << c.What;
  }
}

TEST_F(SdlDesktop, DesktopFocusActivatesTheWindow) {
  HWND first = OpenWindow();
  unsigned long firstNative = nativeId_;
  HWND second = CreateWindowExW(0, u"VendrixSdlTest", u"Second", WS_OVERLAPPEDWINDOW, 500, 300,
                                200, 150, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(second, SW_SHOW);
  unsigned long secondNative = 0;
  ASSERT_TRUE(PumpUntil([&] { return (secondNative = FindWindowByTitle(server_, "Second")); }));

  // Back to the first window at the end, so that activation is seen going both ways between the
  // two.
  for (auto [native, target] : {std::pair{firstNative, first}, std::pair{secondNative, second},
                                std::pair{firstNative, first}}) {
    HWND window = target;  // a lambda may not capture a structured binding before C++20's fix
    received.clear();
    Xdotool({"windowfocus", "--sync", std::to_string(native)});
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == window; }));
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == window; }));
  }
  // The list is cleared in each round, so this is about the last switch.
  EXPECT_TRUE(SawMessage(WM_ACTIVATE));
}

// The box is a top-level window the desktop keeps above its owner; Enter answers it.
TEST_F(SdlDesktop, MessageBoxStaysAboveItsOwnerAndEnterAnswersIt) {
  HWND owner = OpenWindow();
  CHILD_PROCESS user;
  // MessageBoxW does not return until the box is answered, so a shell script started beforehand
  // plays the user: it looks for the box up to 200 times, prints its owner and then presses Enter.
  ASSERT_TRUE(user.Start(
      {"sh", "-c",
       "for i in $(seq 200); do box=$(xdotool search --name '^ERROR$') && break; sleep 0.05; "
       "done; xprop -id \"$box\" WM_TRANSIENT_FOR && "
       "xdotool windowfocus --sync \"$box\" sleep 0.2 key Return"},
      {"DISPLAY=" + server_.Display()}));
  EXPECT_EQ(MessageBoxW(owner, u"Что-то пошло не так", u"ERROR", MB_OK | MB_ICONHAND), IDOK);
  // The script's steps are joined by &&, so status 0 means that the owner could be read and the
  // key was sent.
  ASSERT_EQ(user.Wait(10s), std::optional<int>(0));
  char ownerId[32];
  // xprop prints window ids in hexadecimal, while `nativeId_` was read from xdotool's decimal
  // output.
  std::snprintf(ownerId, sizeof ownerId, "0x%lx", nativeId_);
  EXPECT_NE(user.Output().find(std::string("window id # ") + ownerId), std::string::npos)
      << user.Output();
}

// A file of the temporary folder named for this process too, so that runs side by side (other
// builds' tests) keep to their own files.
std::string TemporaryPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
}

// Other programs read the selection as UTF-8 or, where it fits, as Latin-1; this program reads
// another owner's, falling back to Latin-1, and gives up on an owner that does not answer.
TEST_F(SdlDesktop, PrimarySelectionIsServedAndRead) {
  // Reading our own selection from outside needs the message loop, since it is this program that
  // has to answer xclip.
  auto read = [&](const char* target) {
    return RunWhilePumping({"xclip", "-o", "-selection", "primary", "-t", target});
  };
  PLATFORM::USER::SetPrimarySelectionText(u"café\r\nx");
  // The carriage return is dropped: X programs end lines with a line feed alone.
  EXPECT_EQ(read("UTF8_STRING").Output, "café\nx");
  EXPECT_EQ(read("STRING").Output, "caf\xE9\nx");
  std::string targets = read("TARGETS").Output;
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_NE(targets.find("STRING\n"), std::string::npos) << targets;
  EXPECT_EQ(PLATFORM::USER::PrimarySelectionText(), u"café\nx");
  PLATFORM::USER::SetPrimarySelectionText(u"привет");
  EXPECT_EQ(read("UTF8_STRING").Output, "привет");
  // One question mark for each of the six letters, not for each of their twelve UTF-8 bytes.
  EXPECT_EQ(read("STRING").Output, "??????") << "beyond Latin-1";

  // Another program owns it and offers Latin-1 only.
  std::string file = TemporaryPath("vendrix-primary-test");
  { std::ofstream(file, std::ios::binary) << "na\xEFve"; }
  CHILD_PROCESS owner;
  // With -quiet xclip stays in the foreground, so the process id held here is that of the
  // selection's owner and the signals below reach it.
  ASSERT_TRUE(owner.Start({"xclip", "-quiet", "-selection", "primary", "-t", "STRING", file},
                          {"DISPLAY=" + server_.Display()}, true));
  ASSERT_TRUE(PumpUntil([&] { return read("STRING").Output == "na\xEFve"; }));
  EXPECT_EQ(PLATFORM::USER::PrimarySelectionText(), u"naïve");

  // An owner that stopped answering.
  ASSERT_EQ(kill(owner.Pid(), SIGSTOP), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PLATFORM::USER::PrimarySelectionText(), u"");
  auto waited = std::chrono::steady_clock::now() - start;
  // The lower limit shows that an answer was really waited for, the upper one that the program
  // does not hang.
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 3s);
  // A stopped process does not act on SIGTERM until it continues, so without this the destructor
  // would have to wait and use SIGKILL.
  kill(owner.Pid(), SIGCONT);
  std::filesystem::remove(file);
}

// A desktop at scale 2: the native window is twice the client size, its picture every pixel
// twice each way, the mouse and the desktop's sizes mapped back to the program's pixels.
// A text of `size` bytes, UTF-8 with some two-byte characters, in lines.
std::string ClipboardText(std::size_t size) {
  // `size` must be above 0, because the last character is examined. The pieces follow from the
  // length so far: a newline at 0, 61 and 122, a two-byte letter at 7 and 14, otherwise an x.
  std::string text;
  while (text.size() < size) {
    text += text.size() % 61 == 0 ? "\n" : text.size() % 7 == 0 ? "é" : "x";
  }
  text.resize(size);
  // The cut may fall inside a two-byte letter and leave its first byte, 0xC3. For size 8 the
  // letter added at 7 makes 9 bytes, the cut leaves half of it, and "y" takes its place so that
  // the text stays valid UTF-8.
  if (static_cast<unsigned char>(text.back()) == 0xC3) text.back() = 'y';
  return text;
}

std::string WriteTemporary(const std::string& name, const std::string& content) {
  std::string file = TemporaryPath(name);
  // The temporary stream closes at the end of the statement, so the content is complete before
  // another program is given the name.
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

// The clipboard both ways with xclip, in any size: texts of a few kilobytes and more go in
// pieces (INCR). Copied text is offered under every name programs ask for text by.
TEST_F(SdlDesktop, ClipboardOfAnySizeGoesBothWays) {
  PLATFORM::DISPLAY_DRIVER& driver = PLATFORM::Driver();
  auto read = [&](const char* target) {
    return RunWhilePumping({"xclip", "-o", "-selection", "clipboard", "-t", target});
  };
  // From a few kilobytes, with 4001 and 4097 on either side of 4096, up to five million bytes.
  for (std::size_t size : {3001u, 4001u, 4097u, 40001u, 300000u, 5000000u}) {
    const std::string text = ClipboardText(size);
    driver.SetClipboardText(text);
    EXPECT_EQ(read("UTF8_STRING").Output, text) << size << " bytes out";
    const std::string file = WriteTemporary("vendrix-clipboard-test", text);
    CHILD_PROCESS owner;
    ASSERT_TRUE(owner.Start({"xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING",
                             file},
                            {"DISPLAY=" + server_.Display()}, true));
    EXPECT_TRUE(PumpUntil([&] { return driver.GetClipboardText() == text; }))
        << size << " bytes in";
    owner.Stop();
    std::filesystem::remove(file);
  }
  driver.SetClipboardText("café привет");
  const std::string targets = read("TARGETS").Output;
  for (const char* name : {"TARGETS\n", "UTF8_STRING\n", "TEXT\n", "\nSTRING\n",
                           "text/plain;charset=utf-8\n"}) {
    // The newline put in front lets "\nSTRING\n" match a whole line only; without it the end of
    // UTF8_STRING would pass for STRING.
    EXPECT_NE(("\n" + targets).find(name), std::string::npos) << name << " in " << targets;
  }
  EXPECT_EQ(read("STRING").Output, "caf\xE9 ??????");
  EXPECT_EQ(read("TEXT").Output, "café привет");
  EXPECT_EQ(read("text/plain;charset=utf-8").Output, "café привет");
  // The PRIMARY selection is another one.
  driver.SetPrimarySelectionText("selected");
  EXPECT_EQ(read("UTF8_STRING").Output, "café привет");
}

// Data in place of text: offered as its own targets beside TARGETS, a large item in pieces,
// and no text; text copied afterwards, here or by another program, takes its place.
TEST_F(SdlDesktop, ClipboardDataIsServedInPlaceOfTextUntilTextReplacesIt) {
  PLATFORM::DISPLAY_DRIVER& driver = PLATFORM::Driver();
  auto read = [&](const char* target) {
    return RunWhilePumping({"xclip", "-o", "-selection", "clipboard", "-t", target});
  };
  driver.SetClipboardText("text before");
  std::string large = ClipboardText(3000000);
  // This byte cannot begin a UTF-8 character, so the item passes unharmed only if it is treated as
  // bytes and not as text.
  large[0] = '\x89';
  // The length is given because the data holds a zero byte, at which the string would otherwise
  // end after "BM".
  driver.SetClipboardData({{"image/png", large}, {"image/bmp", std::string("BM\0\1", 4)}});
  EXPECT_TRUE(driver.HoldsClipboardData());
  // The whole list is compared, so a text target offered beside the data would fail.
  EXPECT_EQ(read("TARGETS").Output, "TARGETS\nimage/png\nimage/bmp\n");
  EXPECT_EQ(read("image/png").Output, large);
  EXPECT_EQ(read("image/bmp").Output, std::string("BM\0\1", 4));
  // xclip ends with an error when the owner refuses the target.
  EXPECT_NE(read("UTF8_STRING").Status, 0) << "no text while it holds data";
  EXPECT_EQ(driver.GetClipboardText(), "");

  driver.SetClipboardText("copied after");
  EXPECT_FALSE(driver.HoldsClipboardData());
  EXPECT_EQ(read("UTF8_STRING").Output, "copied after");
  EXPECT_NE(read("image/png").Status, 0);

  driver.SetClipboardData({{"image/png", "small"}});
  EXPECT_EQ(read("image/png").Output, "small");
  const std::string file = WriteTemporary("vendrix-clipboard-data", "another's");
  CHILD_PROCESS owner;
  ASSERT_TRUE(owner.Start({"xclip", "-quiet", "-selection", "clipboard", file},
                          {"DISPLAY=" + server_.Display()}, true));
  // The loss of the clipboard is an event from the X server, so it is noticed only while messages
  // are pumped.
  EXPECT_TRUE(PumpUntil([&] { return !driver.HoldsClipboardData(); }));
  EXPECT_TRUE(PumpUntil([&] { return driver.GetClipboardText() == "another's"; }));
  owner.Stop();
  std::filesystem::remove(file);
}

// Tk asks for STRING by default; it takes and gives large texts in pieces too.
TEST_F(SdlDesktop, TkReadsAndWritesTheClipboard) {
  if (std::system("command -v wish >/dev/null 2>&1") != 0) GTEST_SKIP() << "no wish";
  PLATFORM::DISPLAY_DRIVER& driver = PLATFORM::Driver();
  // One text that fits in a single answer and one that has to go in pieces.
  for (std::size_t size : {20u, 5000000u}) {
    const std::string text = ClipboardText(size);
    driver.SetClipboardText(text);
    const std::string got = TemporaryPath("vendrix-tk-got");
    // The script writes the clipboard to a file as UTF-8 without a newline of its own, so the
    // bytes can be compared directly.
    const std::string reader = WriteTemporary("vendrix-tk-read.tcl",
        "wm withdraw .\nset f [open " + got + " w]\nfconfigure $f -encoding utf-8\n"
        "puts -nonewline $f [clipboard get]\nclose $f\nexit\n");
    EXPECT_EQ(RunWhilePumping({"wish", reader}).Status, 0);
    std::ifstream in(got, std::ios::binary);
    const std::string read((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(read.size(), text.size());
    // A plain comparison inside EXPECT_TRUE, so that a failure does not print megabytes of text.
    EXPECT_TRUE(read == text) << size << " bytes to Tk";

    // The "!" sets Tk's text apart from the one this program copied before; otherwise the wait
    // below could succeed on our own text.
    const std::string source = WriteTemporary("vendrix-tk-source", text + "!");
    const std::string writer = WriteTemporary("vendrix-tk-write.tcl",
        "wm withdraw .\nset f [open " + source + " r]\nfconfigure $f -encoding utf-8\n"
        "set data [read $f]\nclose $f\nclipboard clear\nclipboard append -- $data\n");
    // This script has no exit, so wish stays in its event loop and serves the clipboard until it
    // is stopped.
    CHILD_PROCESS owner;
    ASSERT_TRUE(owner.Start({"wish", writer}, {"DISPLAY=" + server_.Display()}));
    EXPECT_TRUE(PumpUntil([&] { return driver.GetClipboardText() == text + "!"; }, 20s))
        << size << " bytes from Tk";
    owner.Stop();
    for (const auto& file : {got, reader, source, writer}) std::filesystem::remove(file);
  }
}

// The desktop with VENDRIX_SCALE set to `scale` while each test runs.
class SdlDesktopAtScale : public SdlDesktop {
 protected:
  explicit SdlDesktopAtScale(const char* scale) : Scale_(scale) {}
  void SetUp() override {
    // Set before the base class installs the driver and removed after it is uninstalled, so the
    // scale covers the driver's whole life and does not reach later tests.
    setenv("VENDRIX_SCALE", Scale_, 1);
    SdlDesktop::SetUp();
  }
  void TearDown() override {
    SdlDesktop::TearDown();
    unsetenv("VENDRIX_SCALE");
  }

 private:
  const char* Scale_;
};

class SdlScaledDesktop : public SdlDesktopAtScale {
 protected:
  SdlScaledDesktop() : SdlDesktopAtScale("2") {}
};

TEST_F(SdlScaledDesktop, ShowsTwiceAsLargeAndMapsTheMouseAndSizesBack) {
  SCREENSHOT_FOLDER folder(Screenshots());
  // The program sees the server's 1280 x 1024 screen divided by 2.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 512);
  HWND window = OpenWindow();
  const std::string id = std::to_string(nativeId_);
  RECT client;
  GetClientRect(window, &client);
  TOOL_RESULT geometry;
  const std::string expected = "Geometry: " + std::to_string(client.right * 2) + "x" +
                               std::to_string(client.bottom * 2);
  EXPECT_TRUE(PumpUntil([&] {
    geometry = RunTool(server_, {"xdotool", "getwindowgeometry", id});
    // The client origin (100, 100) of the program is (200, 200) on the desktop, which `at` below
    // counts from.
    return geometry.Output.find("Position: 200,200") != std::string::npos &&
           geometry.Output.find(expected) != std::string::npos;
  })) << geometry.Output;

  SCREENSHOT shot;
  auto at = [&](int x, int y) { return shot.At(200 + x, 200 + y); };
  EXPECT_TRUE(PumpUntil([&] {
    shot = TakeScreenshot(server_, folder.Path(), "doubled");
    // The mark from (20, 30) to (60, 50) covers native columns 40 to 119 and rows 60 to 99; the
    // neighbouring pixels on both sides must be background.
    return at(MARK_RECT.left * 2, MARK_RECT.top * 2) == 0x888800 &&
           at(MARK_RECT.right * 2 - 1, MARK_RECT.bottom * 2 - 1) == 0x888800 &&
           at(MARK_RECT.left * 2 - 1, MARK_RECT.top * 2) == 0xEEEECC &&
           at(MARK_RECT.right * 2, MARK_RECT.bottom * 2 - 1) == 0xEEEECC &&
           at(client.right * 2 - 1, client.bottom * 2 - 1) == 0xEEEECC;
  })) << "see " << shot.Path;

  Xdotool({"mousemove", "241", "261"});  // client pixel (20, 30), its second column and row
  Xdotool({"click", "1"});
  ASSERT_TRUE(PumpUntil([&] { return SawMessage(WM_LBUTTONUP); }));
  LPARAM press = Received(WM_LBUTTONDOWN).back().LParam;
  // 241 - 200 = 41 and 261 - 200 = 61; halved and rounded down they give (20, 30).
  EXPECT_EQ(GET_X_LPARAM(press), 20);
  EXPECT_EQ(GET_Y_LPARAM(press), 30);

  // A desktop size that is no multiple of the scale is rounded down.
  Xdotool({"windowsize", id, "601", "451"});
  EXPECT_TRUE(PumpUntil([&] {
    GetClientRect(window, &client);
    // 601 / 2 and 451 / 2, rounded down, leave one native column and one row over.
    return client.right == 300 && client.bottom == 225;
  })) << client.right << " x " << client.bottom;
  // The native pixels beyond the last whole block show the picture's last column and row.
  EXPECT_TRUE(PumpUntil([&] {
    shot = TakeScreenshot(server_, folder.Path(), "odd-size");
    return at(600, 100) == 0xEEEECC && at(100, 450) == 0xEEEECC && at(600, 450) == 0xEEEECC &&
           at(599, 449) == 0xEEEECC;
  })) << "see " << shot.Path;
}

}  // namespace

namespace {

class SdlDesktopAtOneAndAHalf : public SdlDesktopAtScale {
 protected:
  SdlDesktopAtOneAndAHalf() : SdlDesktopAtScale("1.5") {}
};

// Two program pixels are three native ones: the window, the mark's edges and the mouse map
// both ways; inside the mark and beyond it the colours are the program's exactly.
TEST_F(SdlDesktopAtOneAndAHalf, ShowsHalfAgainAsLargeAndMapsTheMouseAndSizesBack) {
  SCREENSHOT_FOLDER folder(Screenshots());
  // 1280 / 1.5 = 853.3 and 1024 / 1.5 = 682.7, both rounded down so that no program pixel lies off
  // the screen.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 853);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 682);
  HWND window = OpenWindow();
  const std::string id = std::to_string(nativeId_);
  RECT client;
  GetClientRect(window, &client);
  TOOL_RESULT geometry;
  // One and a half times the size, rounded up: 301 would give (903 + 1) / 2 = 452, so the last
  // program pixel is not cut off.
  const std::string expected = "Geometry: " + std::to_string((client.right * 3 + 1) / 2) + "x" +
                               std::to_string((client.bottom * 3 + 1) / 2);
  EXPECT_TRUE(PumpUntil([&] {
    geometry = RunTool(server_, {"xdotool", "getwindowgeometry", id});
    return geometry.Output.find("Position: 150,150") != std::string::npos &&
           geometry.Output.find(expected) != std::string::npos;
  })) << geometry.Output;

  SCREENSHOT shot;
  auto at = [&](int x, int y) { return shot.At(150 + x, 150 + y); };
  EXPECT_TRUE(PumpUntil([&] {
    shot = TakeScreenshot(server_, folder.Path(), "half-again");
    // The mark's edges 20, 60, 30 and 50 are even and fall on whole native pixels, 30, 90, 45 and
    // 75, so no mixed colour may appear along them.
    return at(30, 45) == 0x888800 && at(89, 74) == 0x888800 && at(29, 45) == 0xEEEECC &&
           at(90, 74) == 0xEEEECC && at(30, 44) == 0xEEEECC && at(89, 75) == 0xEEEECC;
  })) << "see " << shot.Path;

  // A change of two pixels at odd places is presented by itself: the native pixels it shares
  // with its neighbours are mixed with them, those it has alone are its own.
  extraMark = {41, 61, 43, 63};  // native 61.5 to 64.5 both ways
  // Only the changed rectangle is invalidated, so this tests presenting a part whose edges fall in
  // the middle of native pixels.
  InvalidateRect(window, &extraMark, FALSE);
  UpdateWindow(window);
  // By channel: (0x88 + 0xEE) / 2 = 0xBB and (0x00 + 0xCC) / 2 = 0x66.
  const std::uint32_t half = 0xBBBB66;  // halfway between the mark and the background
  EXPECT_TRUE(PumpUntil([&] {
    shot = TakeScreenshot(server_, folder.Path(), "changed");
    // Native column 61 is half program column 40 and half 41, so it is mixed; 62 and 63 belong to
    // the mark alone. At the corner (61, 91) both directions are halved, leaving a quarter of the
    // mark: 0xEE goes to 0xD5 and 0xCC to 0x99.
    return at(60, 92) == 0xEEEECC && at(61, 92) == half && at(62, 92) == 0x888800 &&
           at(63, 93) == 0x888800 && at(64, 92) == half && at(65, 92) == 0xEEEECC &&
           at(62, 91) == half && at(62, 94) == half && at(61, 91) == 0xD5D599;
  })) << "see " << shot.Path;

  Xdotool({"mousemove", "181", "196"});  // native (31, 46): client pixel (20, 30)
  Xdotool({"click", "1"});
  ASSERT_TRUE(PumpUntil([&] { return SawMessage(WM_LBUTTONUP); }));
  LPARAM press = Received(WM_LBUTTONDOWN).back().LParam;
  EXPECT_EQ(GET_X_LPARAM(press), 20);
  EXPECT_EQ(GET_Y_LPARAM(press), 30);

  Xdotool({"windowsize", id, "601", "451"});
  EXPECT_TRUE(PumpUntil([&] {
    GetClientRect(window, &client);
    // 601 / 1.5 = 400.7 and 451 / 1.5 = 300.7, rounded down.
    return client.right == 400 && client.bottom == 300;
  })) << client.right << " x " << client.bottom;
  EXPECT_TRUE(PumpUntil([&] {
    shot = TakeScreenshot(server_, folder.Path(), "odd-size");
    // 400 x 300 program pixels fill native columns 0 to 599 and rows 0 to 449, so column 600 and
    // row 450 lie past the picture and must still show its colour, not black.
    return at(600, 100) == 0xEEEECC && at(100, 450) == 0xEEEECC && at(600, 450) == 0xEEEECC;
  })) << "see " << shot.Path;
}

}  // namespace
