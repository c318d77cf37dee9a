// vendrix.exe under Wine on an Xvfb display, as a new user meets it: the first picture is the
// line y = x in olive, an expression typed into the edit is drawn, "exit" ends the program with
// status 0 and an empty leak report. VENDRIX_WINDOWS_PROGRAM names the program and VENDRIX_WINE
// the loader of its width (default: wine); Wine's prefix and settings come from the environment
// (make test-windows sets them).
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
constexpr std::uint32_t OLIVE = 0x888800;
constexpr std::uint32_t BACKGROUND = 0xEEEECC;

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

  bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline || !program_.Running()) return false;
      std::this_thread::sleep_for(100ms);
    }
    return true;
  }

  GEOMETRY Geometry() {
    const TOOL_RESULT shell =
        RunTool(server_, {"xdotool", "getwindowgeometry", "--shell", std::to_string(main_)});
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

}  // namespace
