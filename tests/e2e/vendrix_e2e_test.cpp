// The real program on a real X display: started, driven with xdotool as a user would, checked
// on screenshots, ended with "exit". Every scenario ends with exit status 0 and an empty leak
// report; the screenshots of a failed scenario stay in the test output folder.
#include <tests/platform/sdl/desktop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <signal.h>
#include <sstream>
#include <thread>
#include <utility>

namespace {

using namespace DESKTOP_TEST;

constexpr char MAIN_TITLE[] = "Введите выражение или \"help\" или \"exit\"";
constexpr char CALCULATOR_TITLE[] = "Вычислить выражение";
constexpr std::uint32_t BACKGROUND = 0xEEEECC;
constexpr std::uint32_t OLIVE = 0x888800;
constexpr std::uint32_t BLACK = 0x000000;
constexpr std::uint32_t WHITE = 0xFFFFFF;
constexpr std::uint32_t GRID = 0x777777;
constexpr int PANEL_WIDTH = 300;  // the graph starts at this client column

struct AREA {
  int Left, Top, Right, Bottom;  // graph pixels, right and bottom excluded
};

struct GEOMETRY {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

long long NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The "input" and "present" lines the SDL driver writes with VENDRIX_FRAME_LOG set.
std::vector<long long> LoggedTimes(const std::string& log, const std::string& what) {
  std::vector<long long> times;
  std::istringstream lines(log);
  std::string word;
  long long micros = 0;
  while (lines >> word >> micros) {
    if (word == what) times.push_back(micros);
  }
  return times;
}

long long FirstAfter(const std::vector<long long>& times, long long start) {
  auto found = std::upper_bound(times.begin(), times.end(), start);
  return found == times.end() ? -1 : *found;
}

long long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
  }
  return -1;
}

// How the screen is set up, and the scale the program should show its windows at.
struct SCREEN {
  int Dpi = 0;               // Xvfb's own when 0
  std::string XftDpi;        // the X resource, when not empty
  std::string ScaleVariable; // VENDRIX_SCALE, when not empty
  double Scale = 1;
  int Width = 1280, Height = 1024;
};

class VendrixDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XVFB_SERVER::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (UnderWindowManager() && !WINDOW_MANAGER::Installed()) GTEST_SKIP() << "no openbox";
    ASSERT_TRUE(server_.Start(Screen().Width, Screen().Height, Screen().Dpi)) << server_.Error();
    if (UnderWindowManager()) {
      ASSERT_TRUE(windowManager_.Start(server_)) << "openbox did not start";
    }
    if (!Screen().XftDpi.empty()) {
      ASSERT_EQ(RunTool(server_, {"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                                  "RESOURCE_MANAGER", "Xft.dpi:\t" + Screen().XftDpi + "\n"})
                    .Status,
                0);
    }
    folder_ = std::make_unique<SCREENSHOT_FOLDER>(std::string(VENDRIX_TEST_OUTPUT_DIR) + "/" +
                                                  Name());
    startMicros_ = NowMicros();
    std::vector<std::string> environment{"DISPLAY=" + server_.Display(), "VENDRIX_FRAME_LOG=1"};
    if (!Screen().ScaleVariable.empty()) {
      environment.push_back("VENDRIX_SCALE=" + Screen().ScaleVariable);
    }
    std::vector<std::string> command{VENDRIX_PROGRAM};
    const std::vector<std::string> arguments = Arguments();
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(program_.Start(command, environment, true));
    // Generous deadlines: a loaded two-core machine starts the program slowly.
    ASSERT_TRUE(Eventually([&] { return (main_ = FindWindowByTitle(server_, MAIN_TITLE)); }, 30s))
        << "no main window; standard error:\n" << program_.Errors();
    ASSERT_TRUE(Eventually([&] {
      return Geometry(main_).Width == Native(StartWidth()) &&
             Graph(Shot("start"), 20, 20) == BACKGROUND;
    }, 30s)) << "no picture";
  }

  // Ends the program as a user does and checks how it ended.
  void TearDown() override {
    if (!program_.Pid() || !program_.Running()) return;
    Enter("exit");
    std::optional<int> status = program_.Wait(15s);
    ASSERT_TRUE(status.has_value()) << "\"exit\" did not end the program";
    EXPECT_EQ(*status, 0) << DiagnosticErrors();
    EXPECT_EQ(program_.Output(), "") << "leak report";
  }

  virtual bool UnderWindowManager() const { return false; }
  virtual SCREEN Screen() const { return {}; }
  virtual std::vector<std::string> Arguments() const { return {}; }
  // The width of the client area the program opens with: the panel and the graph.
  virtual int StartWidth() const { return 600; }
  double Scale() const { return Screen().Scale; }
  // The first screen pixel of a client pixel, along one side.
  int Native(int client) const { return int(std::ceil(client * Scale())); }

  // Alt+C from the expression field: the calculator's X window (with `visibleOnly`, once it
  // is shown), 0 when none turns up.
  unsigned long OpenCalculator(bool visibleOnly) {
    MoveTo(150, 12);
    Xdotool({"click", "1"});
    Key("alt+c");
    unsigned long calculator = 0;
    Eventually([&] {
      return (calculator = FindWindowByTitle(server_, CALCULATOR_TITLE, visibleOnly)) != 0;
    });
    return calculator;
  }

  // The program has ended by itself, as a user ends it: status 0 and no leak report.
  void ExpectEndedCleanly(std::chrono::milliseconds timeout, const std::string& how) {
    std::optional<int> status = program_.Wait(timeout);
    ASSERT_TRUE(status.has_value()) << how << " did not end the program";
    EXPECT_EQ(*status, 0) << DiagnosticErrors();
    EXPECT_EQ(program_.Output(), "") << "leak report";
  }

  std::string Property(unsigned long window, const std::string& name) {
    return RunTool(server_, {"xprop", "-id", std::to_string(window), name}).Output;
  }

  // While the program is stopped the desktop keeps what happens, and hands it all over at once
  // when the program runs on: a click on the expression and the keys after it, taken together.
  void ClickAndTypeExitWhileStopped() {
    ASSERT_EQ(kill(program_.Pid(), SIGSTOP), 0);
    MoveTo(150, 12);
    Xdotool({"click", "1"});
    Key("ctrl+a");
    Type("exit");
    Key("Return");
    ASSERT_EQ(kill(program_.Pid(), SIGCONT), 0);
  }

  // Standard error of the program without the frame log.
  std::string DiagnosticErrors() const {
    std::istringstream lines(program_.Errors());
    std::string line, kept;
    while (std::getline(lines, line)) {
      if (line.rfind("present ", 0) != 0 && line.rfind("input ", 0) != 0) kept += line + "\n";
    }
    return kept;
  }

  // The suite's name too: the same test runs under two suites, at the same time under ctest -j.
  static std::string Name() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
  }

  bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 8s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline || !program_.Running()) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  // The client area on the screen (xwininfo's absolute position is right also when a window
  // manager has put the window into its frame).
  GEOMETRY Geometry(unsigned long window) {
    TOOL_RESULT info = RunTool(server_, {"xwininfo", "-id", std::to_string(window)});
    GEOMETRY g;
    std::istringstream lines(info.Output);
    std::string line;
    while (std::getline(lines, line)) {
      int value = std::atoi(line.substr(line.find(':') + 1).c_str());
      if (line.find("Absolute upper-left X:") != std::string::npos) g.X = value;
      if (line.find("Absolute upper-left Y:") != std::string::npos) g.Y = value;
      if (line.find("  Width:") != std::string::npos) g.Width = value;
      if (line.find("  Height:") != std::string::npos) g.Height = value;
    }
    return g;
  }

  SCREENSHOT Shot(const std::string& name) {
    origin_ = Geometry(main_);
    return TakeScreenshot(server_, folder_->Path(), name + "-" + std::to_string(shots_++));
  }

  // A pixel of the graph, in graph (bitmap) coordinates of the side-by-side layout (the top-left
  // screen pixel of its block on a scaled screen).
  std::uint32_t Graph(const SCREENSHOT& shot, int x, int y) const {
    return shot.At(origin_.X + Native(PANEL_WIDTH + x), origin_.Y + Native(y));
  }

  bool GraphHas(const SCREENSHOT& shot, AREA area, std::uint32_t colour) const {
    for (int y = area.Top; y < area.Bottom; ++y) {
      for (int x = area.Left; x < area.Right; ++x) {
        if (Graph(shot, x, y) == colour) return true;
      }
    }
    return false;
  }

  // The graph column in [from, to) whose rows top..bottom are all black, or -1.
  int VerticalAxis(const SCREENSHOT& shot, int from, int to, int top, int bottom) const {
    for (int x = from; x < to; ++x) {
      bool black = true;
      for (int y = top; y < bottom && black; ++y) black = Graph(shot, x, y) == BLACK;
      if (black) return x;
    }
    return -1;
  }

  void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    EXPECT_EQ(RunTool(server_, arguments).Status, 0) << arguments[1];
  }
  void Key(const std::string& keys) { Xdotool({"key", keys}); }
  void Type(const std::string& text) { Xdotool({"type", "--delay", "20", text}); }

  std::vector<std::string> At(int clientX, int clientY) {
    GEOMETRY g = Geometry(main_);
    return {std::to_string(g.X + Native(clientX)), std::to_string(g.Y + Native(clientY))};
  }
  void MoveTo(int clientX, int clientY) {
    auto p = At(clientX, clientY);
    Xdotool({"mousemove", p[0], p[1]});
  }

  // Replaces the expression and presses Enter, as a user does.
  void Enter(const std::string& expression) {
    MoveTo(150, 12);
    Xdotool({"click", "1"});
    Key("ctrl+a");
    Type(expression);
    Key("Return");
  }

  bool Visible(const std::string& title) { return FindWindowByTitle(server_, title, true) != 0; }

  void ExpectDragsReleasedOutsideToEnd();

  std::string PrimarySelection() {
    return RunTool(server_, {"xclip", "-o", "-selection", "primary"}).Output;
  }

  XVFB_SERVER server_;
  WINDOW_MANAGER windowManager_;
  CHILD_PROCESS program_;
  std::unique_ptr<SCREENSHOT_FOLDER> folder_;
  unsigned long main_ = 0;
  GEOMETRY origin_;
  int shots_ = 0;
  long long startMicros_ = 0;
};

TEST_F(VendrixDesktop, StartsWithTheLineYEqualsXOnGridAndAxes) {
  SCREENSHOT shot = Shot("initial");
  EXPECT_EQ(Geometry(main_).Height, 300);
  for (int x : {70, 120, 200, 230}) {  // clear of the label boxes
    EXPECT_TRUE(GraphHas(shot, {x - 2, 300 - x - 3, x + 3, 300 - x + 3}, OLIVE))
        << "y = x at " << x;
  }
  EXPECT_EQ(Graph(shot, 120, 60), BACKGROUND);
  EXPECT_EQ(Graph(shot, 230, 200), BACKGROUND);
  int axis = VerticalAxis(shot, 140, 160, 200, 290);
  EXPECT_NE(axis, -1) << "vertical axis near the middle";
  EXPECT_TRUE(GraphHas(shot, {240, 160, 260, 290}, GRID)) << "grid line at x = 1";
  EXPECT_FALSE(GraphHas(shot, {160, 160, 240, 290}, OLIVE)) << "nothing below the line";
  TOOL_RESULT icon = RunTool(server_, {"xprop", "-id", std::to_string(main_), "_NET_WM_ICON"});
  EXPECT_NE(icon.Output.find("Icon (32 x 32)"), std::string::npos) << "the program's icon";
}

TEST_F(VendrixDesktop, TypedExpressionIsDrawnAfterEnter) {
  Enter("0.5");
  SCREENSHOT shot;
  EXPECT_TRUE(Eventually([&] {
    shot = Shot("half");
    return !GraphHas(shot, {20, 270, 30, 280}, OLIVE);
  })) << "the line y = x is still there";
  for (int x : {60, 100, 200, 290}) {  // clear of the label boxes
    EXPECT_TRUE(GraphHas(shot, {x, 95, x + 1, 106}, OLIVE)) << "y = 0.5 at column " << x;
  }
}

// Ctrl+Shift+C puts the graph on the desktop's clipboard: xclip reads a PNG of the graph's
// pixels as the screen shows them, from the main window and from the calculator; text copied
// afterwards takes the picture's place.
TEST_F(VendrixDesktop, CtrlShiftCCopiesTheGraphAsAPngAnotherProgramReads) {
  Enter("sin(x)");
  SCREENSHOT shot;
  ASSERT_TRUE(Eventually([&] {
    shot = Shot("drawn");
    return !GraphHas(shot, {20, 270, 30, 280}, OLIVE);
  })) << "sin(x) is not drawn";
  auto clipboard = [&](const char* target) {
    return RunTool(server_, {"xclip", "-o", "-selection", "clipboard", "-t", target});
  };
  for (const bool inCalculator : {false, true}) {
    const std::string where = inCalculator ? "calculator" : "main window";
    RunTool(server_, {"sh", "-c", "printf before | xclip -selection clipboard"});
    if (inCalculator) ASSERT_NE(OpenCalculator(true), 0u);
    Key("ctrl+shift+c");
    ASSERT_TRUE(Eventually([&] {
      return clipboard("TARGETS").Output.find("image/png\n") != std::string::npos;
    })) << where << ": no picture offered";
    const TOOL_RESULT png = clipboard("image/png");
    ASSERT_EQ(png.Status, 0) << where;
    const std::string file = folder_->Path() + "/copied-" + std::to_string(inCalculator) + ".png";
    std::ofstream(file, std::ios::binary) << png.Output;
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = ReadPngArgb(file, width, height);
    ASSERT_EQ(width, 300) << where;
    ASSERT_EQ(height, 300) << where;
    int differing = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        differing += (pixels[std::size_t(y * width + x)] & 0xFFFFFF) != Graph(shot, x, y);
      }
    }
    EXPECT_EQ(differing, 0) << where << ": pixels of the copy unlike the screen's";
    EXPECT_NE(clipboard("UTF8_STRING").Status, 0) << where << ": the text is still offered";
  }
  Key("Escape");
  Enter("x");
  MoveTo(150, 12);
  Xdotool({"click", "1"});
  Key("ctrl+a");
  Key("ctrl+c");
  EXPECT_TRUE(Eventually([&] { return clipboard("UTF8_STRING").Output == "x"; }))
      << "copied text does not replace the picture";
  EXPECT_NE(clipboard("image/png").Status, 0);
}

TEST_F(VendrixDesktop, ParseErrorShowsTheBoxAndEnterClosesIt) {
  Enter("sin(");
  ASSERT_TRUE(Eventually([&] { return Visible("ERROR"); })) << "no error box";
  Shot("error_box");
  Key("Return");
  EXPECT_TRUE(Eventually([&] { return !Visible("ERROR"); })) << "Enter left the box open";
  EXPECT_TRUE(program_.Running());
}

// The desktop's first move of the window, to the corner, is one SDL does not report itself; the
// box must still come up over the window where it is now.
TEST_F(VendrixDesktop, ErrorBoxIsCentredOverTheMovedWindow) {
  Xdotool({"windowmove", std::to_string(main_), "0", "0"});
  ASSERT_TRUE(Eventually([&] {
    GEOMETRY g = Geometry(main_);
    return g.X == 0 && g.Y == 0;
  }));
  Enter("sin(");
  unsigned long box = 0;
  ASSERT_TRUE(Eventually([&] { return (box = FindWindowByTitle(server_, "ERROR", true)); }))
      << "no error box";
  GEOMETRY owner = Geometry(main_), shown = Geometry(box);
  Shot("centred_box");
  // Both frames are the same, so the client areas share their centre (to rounding).
  EXPECT_NEAR(shown.X + shown.Width / 2, owner.X + owner.Width / 2, 2);
  EXPECT_NEAR(shown.Y + shown.Height / 2, owner.Y + owner.Height / 2, 2);
  Key("Return");
  EXPECT_TRUE(Eventually([&] { return !Visible("ERROR"); })) << "Enter left the box open";
}

TEST_F(VendrixDesktop, LeftDragMovesThePicture) {
  MoveTo(PANEL_WIDTH + 150, 220);
  Xdotool({"mousedown", "1"});
  for (int step = 1; step <= 5; ++step) MoveTo(PANEL_WIDTH + 150 + 10 * step, 220);
  Xdotool({"mouseup", "1"});
  SCREENSHOT shot;
  EXPECT_TRUE(Eventually([&] {
    shot = Shot("dragged");
    return VerticalAxis(shot, 195, 206, 200, 290) != -1;
  })) << "the vertical axis did not follow the mouse";
  EXPECT_EQ(VerticalAxis(shot, 140, 160, 200, 290), -1);
}

TEST_F(VendrixDesktop, WheelStepZoomsAboutTheCursor) {
  MoveTo(PANEL_WIDTH + 75, 75);
  Xdotool({"click", "4"});
  // One step magnifies by 1.2 and keeps the point under the cursor: x = 0 moves from column
  // 150 to 75 + 75 * 1.2 = 165.
  SCREENSHOT shot;
  EXPECT_TRUE(Eventually([&] {
    shot = Shot("zoomed");
    return VerticalAxis(shot, 162, 169, 200, 290) != -1;
  })) << "no zoom about the cursor";
  EXPECT_EQ(VerticalAxis(shot, 140, 160, 200, 290), -1);
}

// The desktop's horizontal wheel (buttons 7 and 6): a notch right moves the picture 50
// columns left, a notch left back.
TEST_F(VendrixDesktop, HorizontalWheelPansSideways) {
  MoveTo(PANEL_WIDTH + 75, 75);
  Xdotool({"click", "7"});
  EXPECT_TRUE(Eventually([&] { return VerticalAxis(Shot("right"), 98, 103, 200, 290) != -1; }))
      << "no pan to the right";
  Xdotool({"click", "6"});
  Xdotool({"click", "6"});
  EXPECT_TRUE(Eventually([&] { return VerticalAxis(Shot("left"), 198, 203, 200, 290) != -1; }))
      << "no pan to the left";
}

// The pointer is an arrow over the graph and an I-beam over the edit boxes; a long redraw shows
// the arrow with the hourglass, and when it is over the shapes are as they were.
TEST_F(VendrixDesktop, ThePointersShapeFollowsTheWindowAndTheWork) {
  // Size and hot spot: the busy shape may be animated, its pixels changing as it turns.
  const auto shapeAt = [&](int x, int y) {
    MoveTo(x, y);
    const std::string shape = PointerShape(server_);
    return shape.substr(0, shape.find('#'));
  };
  std::string arrow, beam;
  ASSERT_TRUE(Eventually([&] { return !(arrow = shapeAt(PANEL_WIDTH + 100, 100)).empty(); }));
  EXPECT_TRUE(Eventually([&] { return (beam = shapeAt(150, 12)) != arrow; }))
      << "the expression edit shows the graph's arrow";
  Enter("integral(sin(intvar),0,x,1e8)");
  std::string busy;
  // Under a heavy load XFixes may report a blank 1x1 image for a moment; that is no shape.
  const auto blank = [](const std::string& shape) { return shape.rfind("1x1@", 0) == 0; };
  EXPECT_TRUE(Eventually([&] {
    busy = shapeAt(PANEL_WIDTH + 100, 100);
    return busy != arrow && busy != beam && !blank(busy);
  }, 10s)) << "no sign of work during a long redraw";
  std::string overEdit;
  EXPECT_TRUE(Eventually([&] { return !blank(overEdit = shapeAt(150, 12)); }));
  EXPECT_EQ(overEdit, busy) << "the edit shows it too";
  Enter("x");
  EXPECT_TRUE(Eventually([&] { return shapeAt(PANEL_WIDTH + 100, 100) == arrow; }))
      << "the busy shape stayed";
  EXPECT_TRUE(Eventually([&] { return shapeAt(150, 12) == beam; }));
}

TEST_F(VendrixDesktop, AltCOpensTheCalculatorAndEnterCalculates) {
  const std::string title = CALCULATOR_TITLE;
  const unsigned long calculator = OpenCalculator(false);
  ASSERT_NE(calculator, 0u);
  ASSERT_TRUE(Eventually([&] { return Visible(title); }));
  Xdotool({"windowfocus", "--sync", std::to_string(calculator)});
  GEOMETRY box = Geometry(calculator);
  auto darkPixels = [&](const SCREENSHOT& shot) {
    int dark = 0;
    for (int y = box.Y + 48; y < box.Y + box.Height - 20; ++y) {
      for (int x = box.X + 4; x < box.X + box.Width - 20; ++x) dark += shot.At(x, y) < 0x404040;
    }
    return dark;
  };
  EXPECT_EQ(darkPixels(Shot("calculator")), 0) << "the result box starts empty";
  Key("ctrl+a");
  Type("6*7");
  Key("Return");
  EXPECT_TRUE(Eventually([&] { return darkPixels(Shot("calculated")) > 20; }))
      << "no result line";
  Xdotool({"windowfocus", "--sync", std::to_string(main_)});
}

TEST_F(VendrixDesktop, PointsWindowMarksTheOrigin) {
  SCREENSHOT before = Shot("before");
  EXPECT_NE(Graph(before, 151, 151), WHITE);
  MoveTo(150, 12);
  Xdotool({"click", "1"});
  Key("alt+p");
  const std::string title = "Отметить точки";
  unsigned long points = 0;
  ASSERT_TRUE(Eventually([&] { return (points = FindWindowByTitle(server_, title)); }));
  ASSERT_TRUE(Eventually([&] { return Visible(title); }));
  Xdotool({"windowfocus", "--sync", std::to_string(points)});
  Key("alt+a");  // accepts the text the window starts with: "0 0"
  SCREENSHOT shot;
  EXPECT_TRUE(Eventually([&] {
    shot = Shot("marked");
    return Graph(shot, 150, 150) == WHITE && Graph(shot, 152, 148) == WHITE &&
           Graph(shot, 148, 152) == WHITE;
  })) << "no marker at the origin";
  EXPECT_EQ(Graph(shot, 146, 150), BLACK) << "marker outline";
  Xdotool({"windowfocus", "--sync", std::to_string(main_)});
}

TEST_F(VendrixDesktop, TheEditUndoesAndItsContextMenuSelectsAll) {
  MoveTo(150, 12);
  Xdotool({"click", "1"});
  Key("ctrl+a");
  Type("sin(x)");
  Key("ctrl+z");  // the typing over "x" was one step: "x" is back, selected
  Key("End");     // so that "Выделить всё" has something to do
  Xdotool({"click", "3"});
  GEOMETRY window = Geometry(main_);
  auto highlighted = [&](const SCREENSHOT& shot) {
    for (int y = window.Y + 12; y < window.Y + 200; ++y) {
      for (int x = window.X + 150; x < window.X + 350; ++x) {
        if (shot.At(x, y) == 0x0078D7) return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(highlighted(Shot("before-menu")));
  Key("Up");  // round to the last item, "Выделить всё"
  ASSERT_TRUE(Eventually([&] { return highlighted(Shot("menu")); })) << "no menu";
  Key("Return");
  ASSERT_TRUE(Eventually([&] { return !highlighted(Shot("after-menu")); })) << "the menu stayed";
  Key("ctrl+c");
  std::string copied;
  EXPECT_TRUE(Eventually([&] {
    copied = RunTool(server_, {"xclip", "-o", "-selection", "clipboard"}).Output;
    return copied == "x";
  })) << "copied \"" << copied << "\"";
}

TEST_F(VendrixDesktop, DesktopResizeGrowsTheGraphAndKeepsTheMinimum) {
  Xdotool({"windowsize", std::to_string(main_), "800", "400"});
  SCREENSHOT shot;
  EXPECT_TRUE(Eventually([&] {
    shot = Shot("wide");
    return Graph(shot, 480, 380) == BACKGROUND && Geometry(main_).Width == 800;
  })) << "the graph did not fill the larger window";
  // 500 x 400 graph pixels with the view's centre kept: the vertical axis near column 250.
  EXPECT_NE(VerticalAxis(shot, 240, 260, 250, 390), -1);

  Xdotool({"windowsize", std::to_string(main_), "300", "200"});
  EXPECT_TRUE(Eventually([&] {
    GEOMETRY g = Geometry(main_);
    return g.Width == 400 && g.Height == 300;
  })) << "the smallest client area is 400 x 300";
}

TEST_F(VendrixDesktop, StaysResponsiveDuringASlowRedraw) {
  long long firstPresent = FirstAfter(LoggedTimes(program_.Errors(), "present"), startMicros_);
  long long resident = ResidentKilobytes(program_.Pid());
  Xdotool({"windowsize", std::to_string(main_), "1250", "600"});
  ASSERT_TRUE(Eventually([&] { return Geometry(main_).Width == 1250; }));
  Enter("integral(sin(intvar),0,x,100000)");
  std::this_thread::sleep_for(1s);
  MoveTo(PANEL_WIDTH + 400, 300);
  long long sent = NowMicros();
  Xdotool({"click", "5"});
  ASSERT_TRUE(Eventually([&] {
    std::string log = program_.Errors();
    long long input = FirstAfter(LoggedTimes(log, "input"), sent);
    return input > 0 && FirstAfter(LoggedTimes(log, "present"), input) > 0;
  }, 10s)) << "no frame after the wheel step";
  std::string log = program_.Errors();
  long long input = FirstAfter(LoggedTimes(log, "input"), sent);
  long long frame = FirstAfter(LoggedTimes(log, "present"), input);
  double inputToFrame = double(frame - input) / 1000;
  double sentToFrame = double(frame - sent) / 1000;
  double startToFrame = double(firstPresent - startMicros_) / 1000;
  std::cout << "start to first frame: " << startToFrame << " ms\n"
            << "resident memory after start-up: " << resident << " kB\n"
            << "during a slow redraw, input event to next frame: " << inputToFrame
            << " ms (from sending it with xdotool: " << sentToFrame << " ms)\n";
  RecordProperty("start_to_first_frame_ms", std::to_string(startToFrame));
  RecordProperty("resident_kb", std::to_string(resident));
  RecordProperty("input_to_frame_ms", std::to_string(inputToFrame));
  EXPECT_GT(firstPresent, 0);
  EXPECT_GE(inputToFrame, 0);
}

// The click moved the focus to the expression before the keys were taken, though all of them
// came at once while a slow redraw ran.
TEST_F(VendrixDesktop, KeysAfterAClickDuringASlowRedrawReachTheExpression) {
  Enter("integral(sin(intvar),0,x,1e6)");
  std::this_thread::sleep_for(1s);
  ClickAndTypeExitWhileStopped();
  ExpectEndedCleanly(20s, "\"exit\" typed after the click");
}

class VendrixUnderOpenbox : public VendrixDesktop {
 protected:
  bool UnderWindowManager() const override { return true; }
};

TEST_F(VendrixUnderOpenbox, TheWindowKeepsItsMinimumAndItsTitleReadsAsUtf8) {
  EXPECT_NE(Property(main_, "WM_NORMAL_HINTS").find("minimum size: 400 by 300"),
            std::string::npos);
  EXPECT_NE(Property(main_, "WM_NAME").find(std::string("WM_NAME(UTF8_STRING) = \"") + MAIN_TITLE),
            std::string::npos)
      << Property(main_, "WM_NAME");
  Xdotool({"windowsize", std::to_string(main_), "200", "60"});
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(Eventually([&] {
    GEOMETRY g = Geometry(main_);
    return g.Width == 400 && g.Height == 300;
  })) << "the desktop's smaller size stayed";
  Xdotool({"windowsize", std::to_string(main_), "800", "400"});
  SCREENSHOT shot;
  EXPECT_TRUE(Eventually([&] {
    shot = Shot("grown");
    return Geometry(main_).Width == 800 && Graph(shot, 480, 380) == BACKGROUND;
  })) << "the graph did not fill the larger window";
  EXPECT_EQ(shot.At(origin_.X + 150, origin_.Y + 12), WHITE) << "the expression field";
}

TEST_F(VendrixUnderOpenbox, TheCalculatorStaysAboveTheMainWindowAndItsCloseBoxHidesIt) {
  const std::string title = CALCULATOR_TITLE;
  const unsigned long calculator = OpenCalculator(true);
  ASSERT_NE(calculator, 0u);
  // Transient for the main window's group, which the main window leads.
  std::ostringstream mainId;
  mainId << "0x" << std::hex << main_;
  EXPECT_NE(Property(calculator, "WM_HINTS").find("group leader: " + mainId.str()),
            std::string::npos) << Property(calculator, "WM_HINTS");
  EXPECT_NE(Property(main_, "WM_HINTS").find("group leader: " + mainId.str()), std::string::npos);
  EXPECT_NE(Property(calculator, "WM_TRANSIENT_FOR").find("window id # 0x"), std::string::npos);
  MoveTo(PANEL_WIDTH + 280, 280);  // the main window's graph, clear of the calculator
  Xdotool({"click", "1"});
  auto stackedAbove = [&] {
    std::string stacking =
        RunTool(server_, {"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).Output;
    std::ostringstream c, m;
    c << "0x" << std::hex << calculator;
    m << "0x" << std::hex << main_;
    auto at = stacking.find(c.str()), mainAt = stacking.find(m.str());
    return at != std::string::npos && mainAt != std::string::npos && at > mainAt;
  };
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(stackedAbove()) << "the main window covers the calculator";
  Xdotool({"windowactivate", "--sync", std::to_string(calculator)});
  EXPECT_EQ(RunTool(server_, {"wmctrl", "-i", "-c", std::to_string(calculator)}).Status, 0);
  EXPECT_TRUE(Eventually([&] { return !Visible(title); })) << "the close box left it open";
  EXPECT_TRUE(program_.Running());
}

// Docks match a window to its desktop entry by the class the entry names.
TEST_F(VendrixDesktop, TheWindowsClassIsTheOneItsDesktopEntryNames) {
  std::ifstream entry(VENDRIX_DESKTOP_ENTRY);
  std::string line, named;
  while (std::getline(entry, line)) {
    if (line.rfind("StartupWMClass=", 0) == 0) named = line.substr(15);
  }
  ASSERT_FALSE(named.empty()) << "the entry names no class";
  EXPECT_NE(Property(main_, "WM_CLASS").find(", \"" + named + "\""), std::string::npos)
      << Property(main_, "WM_CLASS");
}

// The window's icon comes at every size desktops show, each the drawing the installed icons
// are made of at that size, not one picture scaled.
TEST_F(VendrixDesktop, TheWindowsIconComesAtEverySizeFromTheInstalledDrawing) {
  const std::vector<ICON_PICTURE_READ> icons = WindowIcons(server_, main_);
  std::vector<int> sizes;
  for (const ICON_PICTURE_READ& icon : icons) sizes.push_back(icon.Width);
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
  for (const ICON_PICTURE_READ& icon : icons) {
    const std::string file = folder_->Path() + "/icon-" + std::to_string(icon.Width) + ".png";
    ASSERT_EQ(RunTool(server_, {VENDRIX_ICON_TOOL, file, std::to_string(icon.Width)}).Status, 0);
    int width = 0, height = 0;
    const std::vector<std::uint32_t> installed = ReadPngArgb(file, width, height);
    EXPECT_EQ(height, icon.Height);
    EXPECT_TRUE(installed == icon.Pixels) << icon.Width << " pixels";
  }
}

// A drag ends when its button comes up outside the window, over the title bar or the bare
// desktop above it: moves afterwards pan nothing. The press comes with the keyboard focus
// elsewhere (a window manager hands it over only after the click), or with it here.
void VendrixDesktop::ExpectDragsReleasedOutsideToEnd() {
  const auto axis = [&] { return VerticalAxis(Shot("axis"), 0, 300, 250, 290); };
  CHILD_PROCESS other;  // a window of another program, in the screen's bottom right corner
  ASSERT_TRUE(other.Start({"wish"}, {"DISPLAY=" + server_.Display()}));
  unsigned long otherWindow = 0;
  ASSERT_TRUE(Eventually([&] { return (otherWindow = FindWindowByTitle(server_, "wish")); }));
  Xdotool({"windowmove", std::to_string(otherWindow), "1100", "850"});
  for (int round = 0; round < 6; ++round) {
    if (round < 4) {
      Xdotool({UnderWindowManager() ? "windowactivate" : "windowfocus", "--sync",
               std::to_string(otherWindow)});
    }
    MoveTo(PANEL_WIDTH + 150, 220);
    Xdotool({"mousedown", "1"});
    for (int y : {200, 150, 100, 50}) MoveTo(PANEL_WIDTH + 150, y);
    const GEOMETRY g = Geometry(main_);
    const int above = round % 2 ? std::max(g.Y - 10, 0) : 0;  // the title bar, the screen's top
    Xdotool({"mousemove", std::to_string(g.X + Native(PANEL_WIDTH + 150)),
             std::to_string(above)});
    Xdotool({"mouseup", "1"});
    MoveTo(PANEL_WIDTH + 150, 220);
    int before = -1;
    ASSERT_TRUE(Eventually([&] { return (before = axis()) != -1; })) << "no vertical axis";
    // Bare moves 70 columns left, then a drag 20 right from there: the axis ends 20 right of
    // where it was, or 50 left if the moves panned too.
    MoveTo(PANEL_WIDTH + 100, 220);
    MoveTo(PANEL_WIDTH + 80, 230);
    Xdotool({"mousedown", "1"});
    MoveTo(PANEL_WIDTH + 90, 230);
    MoveTo(PANEL_WIDTH + 100, 230);
    Xdotool({"mouseup", "1"});
    int after = before;
    EXPECT_TRUE(Eventually([&] { return (after = axis()) != before; })) << "round " << round;
    EXPECT_EQ(after, before + 20) << "round " << round << ": a bare move panned";
  }
}

TEST_F(VendrixUnderOpenbox, ADragReleasedOutsideTheWindowEnds) {
  ExpectDragsReleasedOutsideToEnd();
}

TEST_F(VendrixDesktop, ADragReleasedOutsideTheWindowEnds) { ExpectDragsReleasedOutsideToEnd(); }

// The program puts its windows' client areas where it means them to be, under a window
// manager as on a bare server (where nothing moves them), at scales 1, 2 and 1.5.
TEST_F(VendrixUnderOpenbox, ClientAreasAreWhereTheProgramPutsThem) {
  const auto placed = [&](bool windowManager, const std::string& scale, int width) {
    XVFB_SERVER server;
    WINDOW_MANAGER manager;
    CHILD_PROCESS program;
    GEOMETRY g;
    EXPECT_TRUE(server.Start(1280, 1024)) << server.Error();
    if (windowManager) {
      EXPECT_TRUE(manager.Start(server));
    }
    EXPECT_TRUE(program.Start({VENDRIX_PROGRAM},
                              {"DISPLAY=" + server.Display(), "VENDRIX_SCALE=" + scale}, true));
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    unsigned long window = 0;
    while (std::chrono::steady_clock::now() < deadline && g.Width != width) {
      if (!window) window = FindWindowByTitle(server, MAIN_TITLE, true);
      if (window) {
        TOOL_RESULT info = RunTool(server, {"xwininfo", "-id", std::to_string(window)});
        std::istringstream lines(info.Output);
        std::string line;
        while (std::getline(lines, line)) {
          int value = std::atoi(line.substr(line.find(':') + 1).c_str());
          if (line.find("Absolute upper-left X:") != std::string::npos) g.X = value;
          if (line.find("Absolute upper-left Y:") != std::string::npos) g.Y = value;
          if (line.find("  Width:") != std::string::npos) g.Width = value;
        }
      }
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(g.Width, width) << "no main window";
    program.Stop();
    return g;
  };
  struct CASE {
    const char* Scale;
    int Width;
  };
  for (const CASE& c : {CASE{"1", 600}, CASE{"2", 1200}, CASE{"1.5", 900}}) {
    const GEOMETRY bare = placed(false, c.Scale, c.Width);
    const GEOMETRY managed = placed(true, c.Scale, c.Width);
    EXPECT_EQ(managed.X, bare.X) << "scale " << c.Scale;
    EXPECT_EQ(managed.Y, bare.Y) << "scale " << c.Scale;
  }
}

// An owned window (the calculator) is minimised alone; the owner minimised takes its owned
// windows out of sight with it and brings them back, as on Windows.
TEST_F(VendrixUnderOpenbox, AnOwnedWindowIsMinimisedAloneAndFollowsItsOwner) {
  const unsigned long calculator = OpenCalculator(true);
  ASSERT_NE(calculator, 0u);
  const auto viewable = [&](unsigned long window) {
    return RunTool(server_, {"xwininfo", "-id", std::to_string(window)})
               .Output.find("Map State: IsViewable") != std::string::npos;
  };
  Xdotool({"windowminimize", std::to_string(calculator)});
  ASSERT_TRUE(Eventually([&] { return !viewable(calculator); })) << "not minimised";
  EXPECT_TRUE(viewable(main_)) << "the owner was minimised with it";
  Xdotool({"windowactivate", std::to_string(calculator)});
  ASSERT_TRUE(Eventually([&] { return viewable(calculator); })) << "not restored";

  Xdotool({"windowminimize", std::to_string(main_)});
  ASSERT_TRUE(Eventually([&] { return !viewable(main_); }));
  EXPECT_TRUE(Eventually([&] { return !viewable(calculator); })) << "stayed with the owner gone";
  Xdotool({"windowactivate", std::to_string(main_)});
  ASSERT_TRUE(Eventually([&] { return viewable(main_); }));
  EXPECT_TRUE(Eventually([&] { return viewable(calculator); })) << "did not come back";
  EXPECT_EQ(RunTool(server_, {"wmctrl", "-i", "-c", std::to_string(calculator)}).Status, 0);
  EXPECT_TRUE(Eventually([&] { return !Visible(CALCULATOR_TITLE); }));
}

TEST_F(VendrixUnderOpenbox, TheMainWindowsCloseBoxEndsTheProgram) {
  EXPECT_EQ(RunTool(server_, {"wmctrl", "-i", "-c", std::to_string(main_)}).Status, 0);
  ExpectEndedCleanly(15s, "the close box");
}

TEST_F(VendrixUnderOpenbox, KeysAfterAClickDuringASlowRedrawReachTheExpression) {
  Enter("integral(sin(intvar),0,x,1e6)");
  std::this_thread::sleep_for(1s);
  ClickAndTypeExitWhileStopped();
  ExpectEndedCleanly(20s, "\"exit\" typed after the click");
}

// An expression that takes about a second per sample, and so hours per picture: "exit" typed
// into it ends the program at once, cleanly (the checks of TearDown are made here).
TEST_F(VendrixDesktop, ExitEndsASlowRedrawAtOnce) {
  Enter("integral(sin(intvar),0,x,1e8)");
  std::this_thread::sleep_for(2s);
  ASSERT_TRUE(program_.Running());
  // Timed from the click into the edit: xdotool may return from the Return key only once the
  // program has already ended.
  const long long typing = NowMicros();
  Enter("exit");
  std::optional<int> status = program_.Wait(10s);
  ASSERT_TRUE(status.has_value()) << "\"exit\" did not end the program";
  const double typingToEnd = double(NowMicros() - typing) / 1000;
  std::cout << "from typing \"exit\" to the end of the program: " << typingToEnd << " ms\n";
  RecordProperty("exit_to_end_ms", std::to_string(typingToEnd));
  EXPECT_LT(typingToEnd, 1000);
  EXPECT_EQ(*status, 0) << DiagnosticErrors();
  EXPECT_EQ(program_.Output(), "") << "leak report";
}

// Under an address-space limit of a gigabyte (ulimit -v 1000000) the program starts, draws and
// ends as it always does: the storage pool reserves what the limit leaves to it.
TEST_F(VendrixDesktop, RunsUnderAnAddressSpaceLimit) {
  Enter("exit");
  ASSERT_TRUE(program_.Wait(10s).has_value());
  CHILD_PROCESS limited;
  ASSERT_TRUE(limited.Start({"bash", "-c", "ulimit -v 1000000 && exec \"$0\"", VENDRIX_PROGRAM},
                            {"DISPLAY=" + server_.Display()}, true));
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (!(main_ = FindWindowByTitle(server_, MAIN_TITLE, true)) && limited.Running() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_NE(main_, 0u) << "no main window: " << limited.Errors();
  Enter("sin(x) x^2 integral(intvar,0,x,100)");
  Enter("exit");
  const std::optional<int> status = limited.Wait(15s);
  ASSERT_TRUE(status.has_value()) << "\"exit\" did not end the program";
  EXPECT_EQ(*status, 0) << limited.Errors();
  EXPECT_EQ(limited.Output(), "") << "leak report";
}

// SIGTERM and SIGHUP (a session's end) and SIGINT (Ctrl+C) close the program as its close box
// does, idle or inside a long evaluation: the leak report is written (empty), and only Ctrl+C
// gives a status other than 0. Each case starts the program afresh.
TEST_F(VendrixDesktop, EndSignalsCloseTheProgramCleanly) {
  const std::pair<int, int> signals[] = {{SIGTERM, 0}, {SIGHUP, 0}, {SIGINT, 130}};
  bool first = true;
  for (const auto& [signal, expected] : signals) {
    for (const bool slow : {false, true}) {
      std::unique_ptr<CHILD_PROCESS> fresh;
      if (!std::exchange(first, false)) {
        fresh = std::make_unique<CHILD_PROCESS>();
        ASSERT_TRUE(fresh->Start({VENDRIX_PROGRAM}, {"DISPLAY=" + server_.Display()}, true));
        const auto deadline = std::chrono::steady_clock::now() + 8s;
        while (!(main_ = FindWindowByTitle(server_, MAIN_TITLE, true)) &&
               std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(main_, 0u) << "no main window";
      }
      CHILD_PROCESS& program = fresh ? *fresh : program_;
      if (slow) Enter("integral(sin(intvar),0,x,1e8)");
      ASSERT_EQ(kill(program.Pid(), signal), 0);
      const std::optional<int> status = program.Wait(15s);
      ASSERT_TRUE(status.has_value()) << "signal " << signal << " did not end the program";
      EXPECT_EQ(*status, expected) << "signal " << signal << (slow ? " while drawing" : "");
      EXPECT_EQ(program.Output(), "") << "leak report";
    }
  }
}

// Without any font every caption and label would be blank: the program says which face it
// asked for and ends with a status of its own. Without a desktop it says one line, and only
// its own.
TEST_F(VendrixDesktop, NoFontOrNoDesktopIsSaidInOneLine) {
  const std::string config = std::string(VENDRIX_TEST_OUTPUT_DIR) + "/no-fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  const struct {
    std::vector<std::string> Environment;
    int Status;
    std::string Message;
  } cases[] = {
      {{"DISPLAY=" + server_.Display(), "FONTCONFIG_FILE=" + config},
       2,
       "vendrix: no font to show its texts: \"Lucida Console\" was asked for, and neither it "
       "nor a substitute was found\n"},
      {{"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="},
       1,
       "vendrix: cannot open the display (x11 not available); run it on a desktop, or set "
       "DISPLAY or WAYLAND_DISPLAY\n"},
  };
  for (const auto& c : cases) {
    CHILD_PROCESS program;
    ASSERT_TRUE(program.Start({VENDRIX_PROGRAM}, c.Environment, true));
    const std::optional<int> status = program.Wait(15s);
    ASSERT_TRUE(status.has_value()) << c.Message;
    EXPECT_EQ(*status, c.Status) << c.Message;
    EXPECT_EQ(program.Errors(), c.Message);
    EXPECT_EQ(program.Output(), "");
  }
}

// VENDRIX_DRIVER chooses the display by name, without case; the headless one shows nothing and
// takes no input, so the program ends once its first picture is drawn. A name of no driver
// ends the program with the list of names; an empty one counts as unset.
TEST_F(VendrixDesktop, TheDriverIsChosenByNameFromTheEnvironment) {
  const struct {
    std::vector<std::string> Environment;
    int Status;
    std::string Message;
  } cases[] = {
      {{"VENDRIX_DRIVER=headless", "DISPLAY=", "WAYLAND_DISPLAY="}, 0, ""},
      {{"VENDRIX_DRIVER=Headless", "DISPLAY=" + server_.Display()}, 0, ""},
      {{"VENDRIX_DRIVER=x11", "DISPLAY=" + server_.Display()},
       1,
       "vendrix: VENDRIX_DRIVER=x11 names no display driver (there are sdl, headless)\n"},
      {{"VENDRIX_DRIVER=", "DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="},
       1,
       "vendrix: cannot open the display (x11 not available); run it on a desktop, or set "
       "DISPLAY or WAYLAND_DISPLAY\n"},
  };
  for (const auto& c : cases) {
    CHILD_PROCESS program;
    ASSERT_TRUE(program.Start({VENDRIX_PROGRAM, "sin(x)"}, c.Environment, true));
    const std::optional<int> status = program.Wait(30s);
    ASSERT_TRUE(status.has_value()) << c.Environment.front();
    EXPECT_EQ(*status, c.Status) << c.Environment.front();
    EXPECT_EQ(program.Errors(), c.Message);
    EXPECT_EQ(program.Output(), "");
  }
}

// An expression on the command line is drawn as the window opens; "exit" ends the program at
// once, as typed. Bad options say what is wrong with the usage, and no window opens.
TEST_F(VendrixDesktop, TheCommandLineNamesTheExpressionOrIsRefused) {
  const struct {
    std::vector<std::string> Arguments;
    int Status;
    std::string Start;  // of standard error, or of standard output for a status of 0
  } cases[] = {
      {{"exit"}, 0, ""},
      {{"--", "exit"}, 0, ""},
      {{"--version"}, 0, "vendrix " VENDRIX_VERSION "\n"},
      {{"x", "--help"}, 0, "usage: vendrix [--size WxH] [--center X,Y] [--scale SX,SY] [--]"},
      {{"--size", "99x300"}, 3, "vendrix: bad value for --size: \"99x300\"\nusage: vendrix "},
      {{"--size", "16384x16384"}, 3,
       "vendrix: a 16384x16384 graph does not fit the display, which holds at most 67108864 "
       "pixels\nusage: "},
      {{"--center", "1,inf", "x"}, 3, "vendrix: bad value for --center: \"1,inf\"\n"},
      {{"--scale", "0,1"}, 3, "vendrix: bad value for --scale: \"0,1\"\n"},
      {{"x", "--scale"}, 3, "vendrix: option --scale needs a value\n"},
      {{"sin(x)", "x^2"}, 3,
       "vendrix: one EXPRESSION only; \"x^2\" is a second one (quote expressions separated by "
       "blanks as one argument)\n"},
      {{"--colour", "red"}, 3,
       "vendrix: one EXPRESSION only; \"red\" is a second one (the options are --size, "
       "--center and --scale)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command{VENDRIX_PROGRAM};
    command.insert(command.end(), c.Arguments.begin(), c.Arguments.end());
    CHILD_PROCESS program;
    ASSERT_TRUE(program.Start(command, {"DISPLAY=" + server_.Display()}, true));
    const std::optional<int> status = program.Wait(30s);
    ASSERT_TRUE(status.has_value()) << c.Arguments[0] << " did not end";
    EXPECT_EQ(*status, c.Status) << c.Arguments[0];
    const std::string shown = c.Status == 0 ? program.Output() : program.Errors();
    EXPECT_EQ(shown.substr(0, c.Start.size()), c.Start) << c.Arguments[0];
    if (c.Status != 0) {
      EXPECT_EQ(program.Output(), "") << c.Arguments[0];
    }
  }
}

class VendrixStartedOnAnExpression : public VendrixDesktop {
 protected:
  std::vector<std::string> Arguments() const override {
    return {"--size", "500x400", "--center", "1,0", "--scale", "50,50", "0.5"};
  }
  int StartWidth() const override { return PANEL_WIDTH + 500; }
};

// The graph is 500 x 400 about (1, 0) at 50 pixels per unit: the y axis in column 200, the line
// y = 0.5 in row 175, and no line y = x.
TEST_F(VendrixStartedOnAnExpression, OpensOnItWithTheSizeAndView) {
  EXPECT_EQ(Geometry(main_).Height, 400);
  SCREENSHOT shot;
  EXPECT_TRUE(Eventually([&] {
    shot = Shot("opened");
    return Graph(shot, 330, 175) == OLIVE;
  })) << "no line y = 0.5";
  for (int x : {60, 120, 260, 330, 480}) {
    EXPECT_EQ(Graph(shot, x, 175), OLIVE) << "y = 0.5 at column " << x;
  }
  EXPECT_EQ(VerticalAxis(shot, 190, 210, 250, 390), 200);
  EXPECT_FALSE(GraphHas(shot, {250, 120, 300, 160}, OLIVE)) << "y = x is drawn";
}

// A display that goes away ends the program at once with one line that says so and Xlib's
// status 1: the server's end or the server closing the program's connection (xkill, xdotool's
// windowkill), while it waits or in the middle of a long redraw, twenty times over, each on a fresh server.
TEST_F(VendrixDesktop, ALostDisplayIsSaidOnceAndEndsTheProgramAtOnce) {
  const auto expectEnded = [](CHILD_PROCESS& program, const std::string& display,
                              const std::string& how) {
    const std::optional<int> status = program.Wait(15s);
    ASSERT_TRUE(status.has_value()) << "the program outlived its display (" << how << ")";
    EXPECT_EQ(*status, 1) << how;
    EXPECT_EQ(program.Errors().substr(program.Errors().find("vendrix:")),
              "vendrix: the connection to the display " + display + " was lost\n")
        << how;
  };
  server_.Stop();
  expectEnded(program_, server_.Display(), "the first server's end");
  for (int round = 1; round < 20; ++round) {
    // The server's end, or the connection killed by xkill or by xdotool.
    const int way = round % 3;
    const bool drawing = round % 4 >= 2;
    const std::string how = std::string(way == 0 ? "the server's end" : way == 1 ? "xkill" :
                                        "xdotool windowkill") +
                            (drawing ? " while drawing" : " while waiting");
    XVFB_SERVER server;
    ASSERT_TRUE(server.Start()) << server.Error();
    CHILD_PROCESS program;
    ASSERT_TRUE(program.Start({VENDRIX_PROGRAM}, {"DISPLAY=" + server.Display()}, true));
    unsigned long window = 0;
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    while (!(window = FindWindowByTitle(server, MAIN_TITLE, true)) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, 0u) << "no main window";
    const std::string id = std::to_string(window);
    if (drawing) {
      ASSERT_EQ(RunTool(server, {"xdotool", "mousemove", "--window", id, "150", "12", "click",
                                 "1", "key", "ctrl+a", "type", "integral(sin(intvar),0,x,1e8)",
                                 "key", "Return"})
                    .Status,
                0);
    }
    if (way == 0) {
      server.Stop();
    } else if (way == 1) {
      ASSERT_EQ(RunTool(server, {"xkill", "-id", id}).Status, 0);
    } else {
      ASSERT_EQ(RunTool(server, {"xdotool", "windowkill", id}).Status, 0);
    }
    expectEnded(program, server.Display(), how);
  }
}

// Another program reads what the user selected; what another program selected is pasted with
// the middle button where it is clicked.
TEST_F(VendrixUnderOpenbox, SelectedTextIsThePrimarySelectionAndAMiddleClickPastesIt) {
  MoveTo(150, 12);
  Xdotool({"click", "1"});
  Key("ctrl+a");
  Type("sin(x)");
  Key("shift+Home");
  EXPECT_TRUE(Eventually([&] { return PrimarySelection() == "sin(x)"; })) << PrimarySelection();
  ASSERT_EQ(RunTool(server_, {"sh", "-c", "printf '*2' | xclip -selection primary"}).Status, 0);
  ASSERT_EQ(PrimarySelection(), "*2");
  MoveTo(150, 12);  // right of the text's end
  Xdotool({"click", "2"});
  Key("ctrl+a");
  EXPECT_TRUE(Eventually([&] { return PrimarySelection() == "sin(x)*2"; })) << PrimarySelection();
}

class VendrixOnA192DpiScreen : public VendrixDesktop {
 protected:
  SCREEN Screen() const override { return {192, "", "", 2}; }
};

// Every pixel of the first picture is a 2 x 2 block, the line y = x where it is at 96 dpi, and
// the mouse is mapped back: a click on the expression's doubled position takes the focus from
// the graph, so the keys after it reach the expression.
TEST_F(VendrixOnA192DpiScreen, ShowsEveryPixelTwiceAndMapsTheMouseBack) {
  GEOMETRY g = Geometry(main_);
  EXPECT_EQ(g.Width, 1200);
  EXPECT_EQ(g.Height, 600);
  SCREENSHOT shot = Shot("doubled");
  for (int x : {70, 120, 200, 230}) {
    EXPECT_TRUE(GraphHas(shot, {x - 2, 300 - x - 3, x + 3, 300 - x + 3}, OLIVE))
        << "y = x at " << x;
  }
  EXPECT_EQ(Graph(shot, 120, 60), BACKGROUND);
  int blocksApart = 0;
  for (int y = 40; y < 260; ++y) {
    for (int x = 40; x < 260; ++x) {
      int left = origin_.X + (PANEL_WIDTH + x) * 2, top = origin_.Y + y * 2;
      std::uint32_t pixel = shot.At(left, top);
      if (shot.At(left + 1, top) != pixel || shot.At(left, top + 1) != pixel ||
          shot.At(left + 1, top + 1) != pixel) {
        ++blocksApart;
      }
    }
  }
  EXPECT_EQ(blocksApart, 0) << "blocks of 2 x 2 pixels that are not one colour";
  MoveTo(PANEL_WIDTH + 150, 220);
  Xdotool({"click", "1"});  // the graph takes the focus
  MoveTo(150, 12);          // 300, 24 on the screen: the graph's edge if it were not mapped back
  Xdotool({"click", "1"});
  Key("ctrl+a");
  Type("exit");
  Key("Return");
  ExpectEndedCleanly(15s, "\"exit\" typed after a click at doubled coordinates");
}

// The error box's icon is drawn at the screen's resolution, not as blocks of 2 x 2: the disc's
// edge has steps one screen pixel high, and the icon is red where it was.
TEST_F(VendrixOnA192DpiScreen, TheErrorBoxsIconIsDrawnAtTheScreensResolution) {
  Enter("sin(");
  unsigned long box = 0;
  ASSERT_TRUE(Eventually([&] { return (box = FindWindowByTitle(server_, "ERROR", true)); }))
      << "no error box";
  int blocksApart = 0, red = 0;
  ASSERT_TRUE(Eventually([&] {
    const GEOMETRY g = Geometry(box);
    const SCREENSHOT shot = Shot("error_icon");
    blocksApart = red = 0;
    for (int y = 12; y < 44; ++y) {  // the icon's 32 x 32 client pixels, at (12, 12)
      for (int x = 12; x < 44; ++x) {
        const int left = g.X + 2 * x, top = g.Y + 2 * y;
        const std::uint32_t pixel = shot.At(left, top);
        if (pixel == 0xDC0000) ++red;
        if (shot.At(left + 1, top) != pixel || shot.At(left, top + 1) != pixel ||
            shot.At(left + 1, top + 1) != pixel) {
          ++blocksApart;
        }
      }
    }
    return red > 300 && blocksApart > 40;
  })) << red << " red pixels, " << blocksApart << " blocks of 2 x 2 not of one colour";
  Key("Return");
  EXPECT_TRUE(Eventually([&] { return !Visible("ERROR"); }));
}

class VendrixWithXftDpi : public VendrixDesktop {
 protected:
  SCREEN Screen() const override { return {0, "192", "", 2}; }
};

TEST_F(VendrixWithXftDpi, ScalesByTheXResource) { EXPECT_EQ(Geometry(main_).Height, 600); }

class VendrixScaledByTheVariable : public VendrixDesktop {
 protected:
  SCREEN Screen() const override { return {0, "", "2", 2}; }
};

TEST_F(VendrixScaledByTheVariable, ScalesAnOrdinaryScreen) {
  EXPECT_EQ(Geometry(main_).Height, 600);
}

// Xft.dpi 144 is 1.5: two pixels of the program are three of the screen. A line one pixel wide
// is one screen pixel of its colour and one halfway to the background beside it, wherever it
// falls, so every grid line and the axis keep one weight; the mouse is mapped back (the tear
// down's "exit" is typed after a click on the expression).
class VendrixAtOneAndAHalf : public VendrixDesktop {
 protected:
  SCREEN Screen() const override { return {0, "144", "", 1.5}; }
};

std::uint32_t Halfway(std::uint32_t a, std::uint32_t b) {
  std::uint32_t mixed = 0;
  for (int shift : {0, 8, 16}) {
    mixed |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2) << shift;
  }
  return mixed;
}

TEST_F(VendrixAtOneAndAHalf, LinesKeepOneWeightAndTheMouseIsMappedBack) {
  GEOMETRY g = Geometry(main_);
  EXPECT_EQ(g.Width, 900);
  EXPECT_EQ(g.Height, 450);
  SCREENSHOT shot = Shot("one-and-a-half");
  struct LINE {
    int Column;  // in the graph; the y axis at 150, grid lines at 50 and 250
    std::uint32_t Colour;
  };
  for (const LINE& line : {LINE{50, GRID}, LINE{150, BLACK}, LINE{250, GRID}}) {
    const int x = origin_.X + Native(PANEL_WIDTH + line.Column), y = origin_.Y + Native(200);
    EXPECT_EQ(shot.At(x - 1, y), BACKGROUND) << line.Column;
    EXPECT_EQ(shot.At(x, y), line.Colour) << line.Column;
    EXPECT_EQ(shot.At(x + 1, y), Halfway(line.Colour, BACKGROUND)) << line.Column;
    EXPECT_EQ(shot.At(x + 2, y), BACKGROUND) << line.Column;
  }
  for (const int row : {50, 250}) {
    const int x = origin_.X + Native(PANEL_WIDTH + 20), y = origin_.Y + Native(row);
    EXPECT_EQ(shot.At(x, y), GRID) << row;
    EXPECT_EQ(shot.At(x, y + 1), Halfway(GRID, BACKGROUND)) << row;
  }
}

// VENDRIX_SCALE=4 on a 1920 x 1080 screen would open a window of 2400 x 1200 with its title
// bar off the screen: the scale is lowered to 3, the window fits whole, title bar included, and
// the program says so.
class VendrixScaledBeyondTheScreen : public VendrixDesktop {
 protected:
  bool UnderWindowManager() const override { return true; }
  SCREEN Screen() const override { return {0, "", "4", 3, 1920, 1080}; }
};

TEST_F(VendrixScaledBeyondTheScreen, TheScaleIsLoweredForTheWindowToFit) {
  const GEOMETRY g = Geometry(main_);
  EXPECT_EQ(g.Width, 1800);
  EXPECT_EQ(g.Height, 900);
  std::istringstream extents(Property(main_, "_NET_FRAME_EXTENTS").substr(
      Property(main_, "_NET_FRAME_EXTENTS").find('=') + 1));
  int left = 0, right = 0, top = 0, bottom = 0;
  char comma = 0;
  ASSERT_TRUE(extents >> left >> comma >> right >> comma >> top >> comma >> bottom)
      << Property(main_, "_NET_FRAME_EXTENTS");
  EXPECT_GT(top, 0) << "no title bar";
  EXPECT_GE(g.X - left, 0);
  EXPECT_GE(g.Y - top, 0) << "the title bar is off the screen";
  EXPECT_LE(g.X + g.Width + right, 1920);
  EXPECT_LE(g.Y + g.Height + bottom, 1080);
  EXPECT_NE(DiagnosticErrors().find("scale 4 is lowered to 3"), std::string::npos)
      << DiagnosticErrors();
}

class VendrixScaleTurnedOff : public VendrixDesktop {
 protected:
  SCREEN Screen() const override { return {192, "", "1", 1}; }
};

TEST_F(VendrixScaleTurnedOff, ShowsPixelsAsTheyAre) { EXPECT_EQ(Geometry(main_).Height, 300); }

}  // namespace

// ---- Menus without a window manager, and what the window manager is told about each window

namespace {

// A menu is a nameless top-level X window of the program's class while it is open (without a
// window manager the program's windows are the root's children).
bool MenuOpen(const XVFB_SERVER& server) {
  std::string children = RunTool(server, {"xwininfo", "-root", "-children"}).Output;
  return children.find("(has no name): (\"vendrix\"") != std::string::npos;
}

// Without a window manager no other program takes a click on the bare desktop: the menu's
// capture must bring it to this one, which closes the menu, and the keys reach the edit again.
TEST_F(VendrixDesktop, AClickOnTheBareDesktopClosesTheEditsContextMenu) {
  MoveTo(150, 12);
  Xdotool({"click", "1"});
  Xdotool({"click", "3"});
  ASSERT_TRUE(Eventually([&] { return MenuOpen(server_); })) << "no menu";
  const GEOMETRY window = Geometry(main_);
  ASSERT_GT(window.X, 10);
  ASSERT_GT(window.Y, 10);
  Xdotool({"mousemove", "5", "5"});
  Xdotool({"click", "1"});
  ASSERT_TRUE(Eventually([&] { return !MenuOpen(server_); })) << "the menu stayed open";
  Key("ctrl+a");
  Type("exit");
  Key("Return");
  ExpectEndedCleanly(15s, "\"exit\" typed after the menu closed");
}

// The functions and decorations of _MOTIF_WM_HINTS as xprop shows them; {0, 0} when unset.
struct MOTIF_HINTS {
  unsigned long Functions = 0, Decorations = 0;
};

MOTIF_HINTS MotifHints(const std::string& xprop) {
  MOTIF_HINTS hints;
  auto equals = xprop.find(" = ");
  if (xprop.rfind("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS)", 0) != 0 || equals == std::string::npos) {
    return hints;
  }
  unsigned long flags = 0;
  char comma = 0;
  std::istringstream fields(xprop.substr(equals + 3));
  fields >> std::hex >> flags >> comma >> hints.Functions >> comma >> hints.Decorations;
  if (flags != 3) return {};
  return hints;
}

// Functions: resize 2, move 4, minimise 8, maximise 16, close 32. Decorations: border 2,
// resize handles 4, title 8, menu 16, minimise 32, maximise 64. An error box offers only the
// move and the close box and is a dialog; the main window and the calculator (owned by it,
// with a minimise box) offer everything and are ordinary windows.
TEST_F(VendrixUnderOpenbox, EachWindowTellsTheWindowManagerWhatItsStyleAllows) {
  MOTIF_HINTS main = MotifHints(Property(main_, "_MOTIF_WM_HINTS"));
  EXPECT_EQ(main.Functions, 0x3Eu);
  EXPECT_EQ(main.Decorations, 0x7Eu);
  EXPECT_NE(Property(main_, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_NORMAL"),
            std::string::npos);

  Enter("sin(");
  unsigned long box = 0;
  ASSERT_TRUE(Eventually([&] { return (box = FindWindowByTitle(server_, "ERROR", true)); }))
      << "no error box";
  MOTIF_HINTS boxHints = MotifHints(Property(box, "_MOTIF_WM_HINTS"));
  EXPECT_EQ(boxHints.Functions, 0x24u) << Property(box, "_MOTIF_WM_HINTS");
  EXPECT_EQ(boxHints.Decorations, 0x1Au);
  EXPECT_NE(Property(box, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"),
            std::string::npos);
  const std::string allowed = Property(box, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_EQ(allowed.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << allowed;
  EXPECT_EQ(allowed.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << allowed;
  Shot("error_box");
  Key("Return");
  ASSERT_TRUE(Eventually([&] { return !Visible("ERROR"); })) << "Enter left the box open";

  const unsigned long calculator = OpenCalculator(true);
  ASSERT_NE(calculator, 0u);
  MOTIF_HINTS calculatorHints = MotifHints(Property(calculator, "_MOTIF_WM_HINTS"));
  EXPECT_EQ(calculatorHints.Functions, 0x3Eu);
  EXPECT_EQ(calculatorHints.Decorations, 0x7Eu);
  EXPECT_NE(Property(calculator, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_NORMAL"),
            std::string::npos);
  EXPECT_EQ(RunTool(server_, {"wmctrl", "-i", "-c", std::to_string(calculator)}).Status, 0);
  EXPECT_TRUE(Eventually([&] { return !Visible(CALCULATOR_TITLE); }));
}

// Openbox offers a minimise button on the box anyway, and minimises the main window with it;
// the program, disabled until the box is answered, would be out of reach.
TEST_F(VendrixUnderOpenbox, AnErrorBoxMinimisedByTheDesktopComesBackWithItsOwner) {
  Enter("sin(");
  unsigned long box = 0;
  ASSERT_TRUE(Eventually([&] { return (box = FindWindowByTitle(server_, "ERROR", true)); }))
      << "no error box";
  auto normal = [&](unsigned long window) {
    return Property(window, "WM_STATE").find("window state: Normal") != std::string::npos;
  };
  Xdotool({"windowminimize", std::to_string(box)});
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(Eventually([&] { return normal(box) && normal(main_); }))
      << Property(box, "WM_STATE") << Property(main_, "WM_STATE");
  Xdotool({"windowactivate", "--sync", std::to_string(box)});
  Key("Return");
  EXPECT_TRUE(Eventually([&] { return !Visible("ERROR"); })) << "Enter left the box open";
}

}  // namespace
