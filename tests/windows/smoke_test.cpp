// vendrix.exe under Wine on an Xvfb display, used as a user would: the first picture is the
// line y = x in olive, a typed expression is drawn, a drag pans and the wheel zooms, a parse
// error shows the error box until Enter, the calculator calculates and shows its own error box,
// the points window marks a point, and "exit" ends the program with status 0 and an empty leak
// report. VENDRIX_WINDOWS_PROGRAM names the program and VENDRIX_WINE the loader of its width
// (default: wine); Wine's prefix and settings come from the environment (make test-windows
// sets them).
#include <tests/platform/sdl/desktop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using namespace DESKTOP_TEST;

constexpr char MAIN_TITLE[] = "Введите выражение или \"help\" или \"exit\"";
constexpr char CALCULATOR_TITLE[] = "Вычислить выражение";
constexpr char POINTS_TITLE[] = "Отметить точки";
constexpr char ERROR_TITLE[] = "ERROR";
constexpr std::uint32_t OLIVE = 0x888800;
constexpr std::uint32_t BACKGROUND = 0xEEEECC;
constexpr std::uint32_t BLACK = 0x000000;
constexpr std::uint32_t WHITE = 0xFFFFFF;
constexpr int PANEL_WIDTH = 300;  // the graph starts at this client column

struct GEOMETRY {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// The olive pixels of the window's area of a screenshot.
struct OLIVE_PIXELS {
  std::vector<int> Sums;         // x + y of each: constant along a rising line on screen
  std::vector<int> Differences;  // x - y of each: constant along a falling one
  int Background = 0;            // pixels of the graph's background colour
};

// The share of values within `band` of their median; 0 for none.
double ShareNearMedian(std::vector<int> values, int band) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
  const int median = values[values.size() / 2];
  const auto near = std::count_if(values.begin(), values.end(),
                                  [&](int v) { return std::abs(v - median) <= band; });
  return double(near) / double(values.size());
}

class WineVendrix : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* program = std::getenv("VENDRIX_WINDOWS_PROGRAM");
    ASSERT_NE(program, nullptr) << "VENDRIX_WINDOWS_PROGRAM names vendrix.exe";
    ASSERT_TRUE(XVFB_SERVER::Installed()) << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start()) << server_.Error();
    folder_ = std::make_unique<SCREENSHOT_FOLDER>(std::string(VENDRIX_TEST_OUTPUT_DIR));
    const char* wine = std::getenv("VENDRIX_WINE");
    ASSERT_TRUE(program_.Start({wine != nullptr ? wine : "wine", program},
                               {"DISPLAY=" + server_.Display()}, true));
    ASSERT_TRUE(Eventually([&] { return (main_ = FindWindowByTitle(server_, MAIN_TITLE)); }, 60s))
        << "no main window; standard error:\n" << program_.Errors();
  }

  // Ends the program as a user does, unless the test did, and checks how it ended.
  void TearDown() override {
    if (program_.Pid() <= 0 || !program_.Running()) return;
    Enter("exit");
    const std::optional<int> status = program_.Wait(30s);
    ASSERT_TRUE(status.has_value()) << "\"exit\" did not end the program";
    EXPECT_EQ(*status, 0) << program_.Errors();
    EXPECT_EQ(program_.Output(), "") << "leak report";
  }

  bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline || !program_.Running()) return false;
      std::this_thread::sleep_for(100ms);
    }
    return true;
  }

  GEOMETRY Geometry(unsigned long window = 0) {
    const TOOL_RESULT shell = RunTool(
        server_, {"xdotool", "getwindowgeometry", "--shell", std::to_string(window ? window : main_)});
    GEOMETRY g;
    std::istringstream lines(shell.Output);
    for (std::string line; std::getline(lines, line);) {
      const int value = std::atoi(line.substr(line.find('=') + 1).c_str());
      if (line.rfind("X=", 0) == 0) g.X = value;
      if (line.rfind("Y=", 0) == 0) g.Y = value;
      if (line.rfind("WIDTH=", 0) == 0) g.Width = value;
      if (line.rfind("HEIGHT=", 0) == 0) g.Height = value;
    }
    return g;
  }

  SCREENSHOT Shot(const std::string& name) {
    origin_ = Geometry();
    return TakeScreenshot(server_, folder_->Path(), name);
  }

  // A pixel of the graph, in graph coordinates, on the last Shot.
  std::uint32_t Graph(const SCREENSHOT& shot, int x, int y) const {
    return shot.At(origin_.X + PANEL_WIDTH + x, origin_.Y + y);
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

  bool AxisBetween(const std::string& name, int from, int to) {
    return Eventually([&] { return VerticalAxis(Shot(name), from, to, 200, 290) != -1; });
  }

  void MoveTo(int clientX, int clientY) {
    const GEOMETRY g = Geometry();
    Xdotool({"mousemove", std::to_string(g.X + clientX), std::to_string(g.Y + clientY)});
  }

  // The shown window of that title, once it is there; 0 when it does not come.
  unsigned long Shown(const std::string& title) {
    unsigned long window = 0;
    Eventually([&] { return (window = FindWindowByTitle(server_, title, true)) != 0; });
    return window;
  }

  bool Gone(const std::string& title) {
    return Eventually([&] { return FindWindowByTitle(server_, title, true) == 0; });
  }

  // Presses the keys in that window, which takes the keyboard first.
  void KeysIn(unsigned long window, const std::vector<std::string>& keys) {
    Xdotool({"windowfocus", "--sync", std::to_string(window)});
    for (const std::string& key : keys) Xdotool({"key", key});
  }

  // Opens a window from the expression field with its accelerator.
  unsigned long OpenFromTheExpression(const std::string& keys, const std::string& title) {
    MoveTo(150, 12);
    Xdotool({"click", "1"});
    Xdotool({"key", keys});
    return Shown(title);
  }

  OLIVE_PIXELS Olive(const std::string& name) {
    const GEOMETRY g = Geometry();
    const SCREENSHOT shot = TakeScreenshot(server_, folder_->Path(), name);
    OLIVE_PIXELS pixels;
    for (int y = g.Y; y < g.Y + g.Height; ++y) {
      for (int x = g.X; x < g.X + g.Width; ++x) {
        const std::uint32_t colour = shot.At(x, y);
        if (colour == BACKGROUND) ++pixels.Background;
        if (colour != OLIVE) continue;
        pixels.Sums.push_back(x + y);
        pixels.Differences.push_back(x - y);
      }
    }
    return pixels;
  }

  void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    EXPECT_EQ(RunTool(server_, arguments).Status, 0) << arguments[1];
  }

  // Replaces the expression and presses Enter. The system's edit control has no Ctrl+A, so the
  // text is selected from its end to its start.
  void Enter(const std::string& expression) {
    const GEOMETRY g = Geometry();
    Xdotool({"mousemove", std::to_string(g.X + 150), std::to_string(g.Y + 12), "click", "1"});
    Xdotool({"key", "End", "shift+Home"});
    Xdotool({"type", "--delay", "30", "--", expression});
    Xdotool({"key", "Return"});
  }

  XVFB_SERVER server_;
  CHILD_PROCESS program_;
  std::unique_ptr<SCREENSHOT_FOLDER> folder_;
  unsigned long main_ = 0;
  GEOMETRY origin_;
};

TEST_F(WineVendrix, DrawsTheFirstLineThenATypedExpressionAndEndsThroughExit) {
  // The line y = x rises to the right: on screen x + y is constant along it.
  OLIVE_PIXELS first;
  ASSERT_TRUE(Eventually([&] {
    first = Olive("first");
    return first.Sums.size() >= 200 && ShareNearMedian(first.Sums, 3) > 0.9;
  })) << "no olive line y = x: " << first.Sums.size() << " olive pixels";
  EXPECT_GT(first.Background, 10000);

  // y = -x replaces it, falling to the right.
  Enter("-x");
  OLIVE_PIXELS typed;
  EXPECT_TRUE(Eventually([&] {
    typed = Olive("typed");
    return typed.Differences.size() >= 200 && ShareNearMedian(typed.Differences, 3) > 0.9;
  })) << "the typed expression was not drawn: " << typed.Differences.size() << " olive pixels";

  Enter("exit");
  const std::optional<int> status = program_.Wait(30s);
  ASSERT_TRUE(status.has_value()) << "\"exit\" did not end the program";
  EXPECT_EQ(*status, 0) << program_.Errors();
  EXPECT_EQ(program_.Output(), "") << "leak report";
}

// A size the window manager sets below the main window's minimum (wmctrl, as a tiling or
// snapping desktop would) does not stick: the window keeps its minimum client area of 400 x 300
// and the panel stays whole, as with a drag of the frame.
TEST_F(WineVendrix, KeepsItsMinimumSizeWhenTheWindowManagerShrinksIt) {
  ASSERT_TRUE(WINDOW_MANAGER::Installed()) << "openbox is not installed";
  WINDOW_MANAGER manager;
  ASSERT_TRUE(manager.Start(server_));
  // Openbox takes the window over a moment after it announces itself, and a request made
  // before then is lost: its frame extents on the window say it is managed.
  ASSERT_TRUE(Eventually([&] {
    return RunTool(server_, {"xprop", "-id", std::to_string(main_), "_NET_FRAME_EXTENTS"})
               .Output.find('=') != std::string::npos;
  })) << "openbox did not take the main window over";
  const GEOMETRY before = Geometry();
  ASSERT_GT(before.Width, 400);
  EXPECT_EQ(RunTool(server_, {"wmctrl", "-i", "-r", std::to_string(main_), "-e",
                              "0,-1,-1,200,120"}).Status, 0);
  GEOMETRY after;
  EXPECT_TRUE(Eventually([&] {
    after = Geometry();
    return after.Width == 400 && after.Height == 300;
  })) << "shrunk to " << after.Width << "x" << after.Height << " from " << before.Width << "x"
      << before.Height;
}

// A drag of 50 pixels to the right moves x = 0 from graph column 150 to 200; a wheel step
// magnifies by 1.2 about the cursor, at column 75: x = 0 goes to 75 + 125 * 1.2 = 225.
TEST_F(WineVendrix, ALeftDragPansAndTheWheelZoomsAboutTheCursor) {
  ASSERT_TRUE(AxisBetween("start", 145, 156)) << "no vertical axis in the middle";
  MoveTo(PANEL_WIDTH + 150, 220);
  Xdotool({"mousedown", "1"});
  for (int step = 1; step <= 5; ++step) MoveTo(PANEL_WIDTH + 150 + 10 * step, 220);
  Xdotool({"mouseup", "1"});
  EXPECT_TRUE(AxisBetween("dragged", 195, 206)) << "the axis did not follow the mouse";

  MoveTo(PANEL_WIDTH + 75, 75);
  Xdotool({"click", "4"});
  EXPECT_TRUE(AxisBetween("zoomed", 221, 230)) << "no zoom about the cursor";
}

// Ctrl+Shift+C copies the graph: another program reads the clipboard's CF_DIB (the probe
// prints its rows top-down) with the pixels the screen shows, and a PNG file in the registered
// format "PNG".
TEST_F(WineVendrix, CtrlShiftCCopiesTheGraphForAnotherProgram) {
  const char* probe = std::getenv("VENDRIX_CLIPBOARD_PROBE");
  ASSERT_NE(probe, nullptr) << "VENDRIX_CLIPBOARD_PROBE names clipboard_probe.exe";
  const char* wine = std::getenv("VENDRIX_WINE");
  Enter("sin(x)");
  OLIVE_PIXELS drawn;
  ASSERT_TRUE(Eventually([&] {
    drawn = Olive("sine");
    return drawn.Sums.size() >= 200 && ShareNearMedian(drawn.Sums, 3) < 0.5;
  })) << "sin(x) is not drawn";
  const SCREENSHOT shot = Shot("copied");
  KeysIn(main_, {"ctrl+shift+c"});
  TOOL_RESULT read;
  ASSERT_TRUE(Eventually([&] {
    read = RunTool(server_, {wine != nullptr ? wine : "wine", probe});
    return read.Output.rfind("DIB ", 0) == 0;
  })) << "no DIB on the clipboard: " << read.Output;
  std::istringstream lines(read.Output);
  std::string line;
  // The console's line ends are CR LF.
  auto next = [&] {
    const bool got = bool(std::getline(lines, line));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return got;
  };
  next();
  EXPECT_EQ(line, "DIB 300x300, 32 bits");
  int differing = 0, rows = 0;
  for (; rows < 300 && next(); ++rows) {
    std::istringstream words(line);
    int x = 0;
    for (std::string word; words >> word && x < 300; ++x) {
      differing += std::uint32_t(std::stoul(word, nullptr, 16)) != Graph(shot, x, rows);
    }
    EXPECT_EQ(x, 300) << "row " << rows;
  }
  EXPECT_EQ(rows, 300);
  EXPECT_EQ(differing, 0) << "pixels of the copy unlike the screen's";
  next();
  EXPECT_EQ(line, "PNG yes");
  EXPECT_FALSE(FindWindowByTitle(server_, ERROR_TITLE, true)) << "an error box came up";
}

TEST_F(WineVendrix, AParseErrorShowsTheErrorBoxUntilEnter) {
  Enter("sin(");
  const unsigned long box = Shown(ERROR_TITLE);
  ASSERT_NE(box, 0u) << "no error box";
  KeysIn(box, {"Return"});
  EXPECT_TRUE(Gone(ERROR_TITLE)) << "Enter left the box open";
}

// The result box lists "6*7 = 42" in dark text; ln(0) fails and says so in an error box.
TEST_F(WineVendrix, TheCalculatorCalculatesAndShowsAnEvaluationError) {
  const unsigned long calculator = OpenFromTheExpression("alt+c", CALCULATOR_TITLE);
  ASSERT_NE(calculator, 0u) << "Alt+C opened no calculator";
  const GEOMETRY box = Geometry(calculator);
  auto darkPixels = [&](const std::string& name) {
    const SCREENSHOT shot = Shot(name);
    int dark = 0;
    for (int y = box.Y + 48; y < box.Y + box.Height - 20; ++y) {
      for (int x = box.X + 4; x < box.X + box.Width - 20; ++x) dark += shot.At(x, y) < 0x404040;
    }
    return dark;
  };
  EXPECT_EQ(darkPixels("calculator"), 0) << "the result box starts empty";
  KeysIn(calculator, {"End", "shift+Home"});
  Xdotool({"type", "--delay", "30", "6*7"});
  Xdotool({"key", "Return"});
  EXPECT_TRUE(Eventually([&] { return darkPixels("calculated") > 20; })) << "no result line";

  KeysIn(calculator, {"End", "shift+Home"});
  Xdotool({"type", "--delay", "30", "ln(0)"});
  Xdotool({"key", "Return"});
  const unsigned long error = Shown(ERROR_TITLE);
  ASSERT_NE(error, 0u) << "no error box for ln(0)";
  KeysIn(error, {"Return"});
  EXPECT_TRUE(Gone(ERROR_TITLE)) << "Enter left the box open";
}

// The points window starts with "0 0": accepted, the origin gets a white marker with a black
// outline.
TEST_F(WineVendrix, ThePointsWindowMarksTheOrigin) {
  EXPECT_NE(Graph(Shot("before"), 151, 151), WHITE);
  const unsigned long points = OpenFromTheExpression("alt+p", POINTS_TITLE);
  ASSERT_NE(points, 0u) << "Alt+P opened no points window";
  KeysIn(points, {"alt+a"});
  SCREENSHOT shot;
  EXPECT_TRUE(Eventually([&] {
    shot = Shot("marked");
    return Graph(shot, 150, 150) == WHITE && Graph(shot, 152, 148) == WHITE &&
           Graph(shot, 148, 152) == WHITE;
  })) << "no marker at the origin";
  EXPECT_EQ(Graph(shot, 146, 150), BLACK) << "marker outline";
}

// A long session: a pass whose integral evaluates a 21-link chain some ten million times, then
// a seeded mix of a user's actions: valid and invalid texts, drags with either button, wheel
// steps, resizes, Enter during a slow pass and "help". A parse error's box comes up and is
// answered before the next action, no other box comes up, and "exit" ends the program cleanly
// (TearDown).
TEST_F(WineVendrix, ALongSessionOfMixedActionsEndsCleanly) {
  std::string chain = "0.5";
  for (int i = 0; i < 10; ++i) chain += "+intvar-intvar";
  Enter("integral(" + chain + ",0,x,30000)");
  // The integral of 0.5 is x / 2: in graph pixels x + 2 y is constant along the finished line
  // (the legend, olive too, lies below the rows looked at).
  ASSERT_TRUE(Eventually([&] {
    if (FindWindowByTitle(server_, ERROR_TITLE, true) != 0) return true;
    const SCREENSHOT shot = Shot("integral");
    std::vector<int> sums;
    for (int y = 0; y < 250; ++y) {
      for (int x = 0; x < 280; ++x) {
        if (Graph(shot, x, y) == OLIVE) sums.push_back(x + 2 * y);
      }
    }
    return sums.size() >= 200 && ShareNearMedian(sums, 4) > 0.9;
  }, 300s)) << "the integral's line was not drawn";
  ASSERT_EQ(FindWindowByTitle(server_, ERROR_TITLE, true), 0u) << "an error box came up";

  const char* const TEXTS[] = {"sin(x)", "x^2 cos(x)", "1/x", "sin(", "ln(x) abs(x)", "((x)",
                               "integral(sin(intvar),0,x,100000)", "help", "x*x*x-x"};
  std::uint32_t random = 20240611;
  auto next = [&](std::uint32_t n) {
    random = random * 1664525u + 1013904223u;
    return (random >> 8) % n;
  };
  for (int action = 0; action < 40; ++action) {
    const int x = PANEL_WIDTH + 20 + int(next(260)), y = 20 + int(next(260));
    bool parseError = false;
    switch (next(5)) {
      case 0: {
        const std::string text = TEXTS[next(std::size(TEXTS))];
        parseError = text == "sin(" || text == "((x)";
        Enter(text);
        break;
      }
      case 1: {
        const std::string button = next(2) ? "1" : "3";
        MoveTo(x, y);
        Xdotool({"mousedown", button});
        MoveTo(x + 15, y + 10);
        Xdotool({"mouseup", button});
        break;
      }
      case 2:
        MoveTo(x, y);
        Xdotool({"click", next(2) ? "4" : "5"});
        break;
      case 3:
        Xdotool({"windowsize", std::to_string(main_), std::to_string(600 + next(200)),
                 std::to_string(300 + next(200))});
        break;
      default: Enter("x+" + std::to_string(next(100))); break;
    }
    // The box of a text typed during a slow pass comes when the pass gives way to it.
    if (parseError) {
      unsigned long box = 0;
      ASSERT_TRUE(Eventually([&] { return (box = FindWindowByTitle(server_, ERROR_TITLE, true)); },
                             120s)) << "no error box after action " << action;
      KeysIn(box, {"Return"});
      ASSERT_TRUE(Gone(ERROR_TITLE)) << "the error box stayed after action " << action;
    } else {
      ASSERT_EQ(FindWindowByTitle(server_, ERROR_TITLE, true), 0u)
          << "an error box came up after action " << action;
    }
    ASSERT_TRUE(program_.Running()) << "ended at action " << action << ": " << program_.Errors();
  }
  // The program still draws: y = x comes back.
  Enter("x");
  EXPECT_TRUE(Eventually([&] {
    const OLIVE_PIXELS last = Olive("last");
    return last.Sums.size() >= 200 && ShareNearMedian(last.Sums, 3) > 0.9;
  }, 120s)) << "y = x was not drawn after the session";
}

}  // namespace
