// The calculator and points windows beside the main window, reached with the mouse and the
// keyboard alone: their examples, their error boxes, their accelerators (only the front
// window's are active), and a calculation or an Accept while the main window is redrawing.
#include <tests/app/app_fixture.h>

#include <winapi/strings.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace APP_TESTS {
namespace {

using namespace main_window;
using WINAPI::STRINGS::GetText;

const std::string SLOW = "integral(sin(intvar),0,x,20000)";

std::string Results() { return GetText(calc_window::State.ResultEdit); }

void OpenCalculator() {
  Then([] { HEADLESS::PressKey('C', HEADLESS::ALT); });
  Then([] {
    ASSERT_TRUE(IsWindowVisible(calc_window::State.Form));
    EXPECT_EQ(GetFocus(), calc_window::State.InputEdit);
  });
}

struct CALC_CASE {
  std::string Input;
  std::string Results;
  std::string Box;  // the error box's text, if one comes up
};

// The desktop knows each window's sizing rule before the user drags, and which windows belong
// to the main window.
TEST_F(MainWindowTest, TheDesktopIsToldTheMinimumSizesAndTheOwner) {
  Then([] { HEADLESS::PressKey('C', HEADLESS::ALT); });
  Then([] { ShowWindow(points_window::State.Form, SW_SHOW); });
  Then([] {
    struct CASE {
      HWND Form;
      SIZE Minimum;
    };
    for (const CASE& c :
         {CASE{State.MainForm, {400, 300}}, CASE{calc_window::State.Form, {200, 100}},
          CASE{points_window::State.Form, {200, 150}}}) {
      const HEADLESS::NATIVE_STATE* native = HEADLESS::Native(c.Form);
      ASSERT_NE(native, nullptr);
      EXPECT_EQ(native->MinimumSize.cx, c.Minimum.cx) << native->Title;
      EXPECT_EQ(native->MinimumSize.cy, c.Minimum.cy) << native->Title;
      EXPECT_EQ(native->Owner, c.Form == State.MainForm ? nullptr : State.MainForm)
          << native->Title;
    }
  });
  RunProgram();
}

TEST_F(MainWindowTest, CalculatorListsEveryExpressionOfItsInput) {
  OpenCalculator();
  Then([] {
    EXPECT_EQ(GetText(calc_window::State.InputEdit), "0");
    EXPECT_EQ(Results(), "");
    EXPECT_EQ(HEADLESS::Native(calc_window::State.Form)->Title, "Вычислить выражение");
    HEADLESS::PressKey(VK_RETURN);
  });
  Then([] { EXPECT_EQ(Results(), "0\t=\t0\r\n"); });
  const CALC_CASE cases[] = {
      {"1/3", "1/3\t=\t0.333333333333333333\r\n", ""},
      {"2+2 sin(0)", "2+2 \t=\t4\r\nsin(0)\t=\t0\r\n", ""},
      {"   ", "", ""},
      {"x", "x\t=\t" + NAN_TEXT + "\r\n", ""},
      {"1/0", "1/0\t=\t+Inf" + std::string(19, '*') + "\r\n", ""},
      // The previous results stay after an evaluation error.
      {"sqrt(-1)", "1/0\t=\t+Inf" + std::string(19, '*') + "\r\n", "Exception name: EARGUMENT"},
      {"1+1 2*(", "1+1 \t=\t2\r\n", "Неверно составлено выражение"},
  };
  for (const CALC_CASE& c : cases) {
    Then([c] {
      HEADLESS::PressKey('E', HEADLESS::ALT);
      Retype(c.Input);
      HEADLESS::PressKey(VK_RETURN);
    });
    if (!c.Box.empty()) {
      Then([c] {
        ASSERT_TRUE(BoxOpen()) << c.Input;
        EXPECT_EQ(HEADLESS::MessageBoxes().back().Owner, calc_window::State.Form) << c.Input;
        AnswerBox(c.Box);
      });
    }
    Then([c] {
      EXPECT_FALSE(BoxOpen()) << c.Input;
      EXPECT_EQ(Results(), c.Results) << c.Input;
      // The input has the focus again from the start of the evaluation, failed or not.
      const bool evaluationError = c.Box.starts_with("Exception");
      EXPECT_EQ(GetFocus(), calc_window::State.InputEdit) << c.Input;
      if (!c.Box.empty() && !evaluationError) {
        EXPECT_EQ(Selection(calc_window::State.InputEdit), std::make_pair(DWORD(0), DWORD(0)));
      }
    });
  }
  RunProgram();
  // x is NaN for the calculator, whatever the graph sampled last.
  EXPECT_TRUE(std::isnan(State.XCell));
  EXPECT_EQ(Table(), "x\r\n  -1\t-1\r\n  0\t0\r\n  1\t1\r\n\r\n");
}

TEST_F(MainWindowTest, CalculatorWorksWithTheMouseAndItsOwnAcceleratorsOnly) {
  Then([] {
    RECT button{};
    GetWindowRect(State.CalcButton, &button);
    HEADLESS::MoveMouse((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    HEADLESS::PressButton();
    HEADLESS::ReleaseButton();
  });
  Then([] {
    ASSERT_TRUE(IsWindowVisible(calc_window::State.Form));
    EXPECT_EQ(GetFocus(), calc_window::State.InputEdit);
    Retype("2*3");
    // The calculator's own button, clicked.
    RECT button{};
    GetWindowRect(calc_window::State.CalcButton, &button);
    HEADLESS::MoveMouse((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    HEADLESS::PressButton();
    HEADLESS::ReleaseButton();
  });
  Then([] {
    EXPECT_EQ(Results(), "2*3\t=\t6\r\n");
    HEADLESS::PressKey('R', HEADLESS::ALT);
  });
  Then([] {
    EXPECT_EQ(GetFocus(), calc_window::State.ResultEdit);
    HEADLESS::PressKey('E', HEADLESS::ALT);
  });
  Then([] {
    EXPECT_EQ(GetFocus(), calc_window::State.InputEdit);
    EXPECT_EQ(GetText(calc_window::State.InputEdit), "2*3");  // Alt+E typed no "e"
    // The main window's accelerators sleep while the calculator is in front.
    HEADLESS::PressKey('P', HEADLESS::ALT);
    HEADLESS::PressKey('T', HEADLESS::ALT);
    Retype("x^2");
    HEADLESS::PressKey(VK_RETURN);
  });
  Then([] {
    EXPECT_FALSE(IsWindowVisible(points_window::State.Form));
    EXPECT_EQ(GetFocus(), calc_window::State.InputEdit);
    EXPECT_EQ(Results(), "x^2\t=\t" + NAN_TEXT + "\r\n");
    EXPECT_EQ(GetText(State.ExpressionEdit), "x");
    EXPECT_EQ(Table(), "x\r\n  -1\t-1\r\n  0\t0\r\n  1\t1\r\n\r\n");
    // Closing the calculator hides it and brings the main window back to the front.
    HEADLESS::PressCloseBox(calc_window::State.Form);
  });
  Then([] {
    EXPECT_FALSE(IsWindowVisible(calc_window::State.Form));
    EXPECT_TRUE(IsWindow(calc_window::State.Form));
    HEADLESS::PressKey('T', HEADLESS::ALT);
  });
  Then([] { EXPECT_EQ(GetFocus(), State.TableBox); });
  RunProgram();
}

std::vector<std::pair<Float_80, Float_80>> Points() {
  std::vector<std::pair<Float_80, Float_80>> points;
  PointList().ForEach([&points](const points_window::GRAPH_POINT& p, std::int32_t) {
    points.emplace_back(p.X, p.Y);
  });
  return points;
}

void ExpectPoints(const std::vector<std::pair<Float_80, Float_80>>& expected,
                  const std::string& what) {
  const auto points = Points();
  ASSERT_EQ(points.size(), expected.size()) << what;
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (const auto& [got, want] : {std::pair{points[i].first, expected[i].first},
                                    std::pair{points[i].second, expected[i].second}}) {
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << what;
      } else {
        EXPECT_NEAR(double(got), double(want), 1e-15) << what << ", point " << i + 1;
      }
    }
  }
}

TEST_F(MainWindowTest, PointsWindowMarksTheAcceptedPoints) {
  Then([] { HEADLESS::PressKey('P', HEADLESS::ALT); });
  Then([] {
    ASSERT_TRUE(IsWindowVisible(points_window::State.Form));
    EXPECT_EQ(GetFocus(), points_window::State.Edit);
    EXPECT_EQ(GetText(points_window::State.Edit), "0 0");
    EXPECT_EQ(HEADLESS::Native(points_window::State.Form)->Title, "Отметить точки");
    EXPECT_EQ(PointList().Length(), 0);
    Stain(100, 100);
    HEADLESS::PressKey('A', HEADLESS::ALT);
  });
  Then([] {
    ExpectPoints({{0, 0}}, "0 0");
    EXPECT_EQ(GetFocus(), points_window::State.Edit);
    const GRAPH_IMAGE graph = Graph();
    EXPECT_EQ(graph.At(101, 101), BACKGROUND);  // redrawn
    EXPECT_EQ(graph.At(150, 150), WHITE);       // the marker over the axes
    EXPECT_EQ(graph.At(146, 150), BLACK);
    EXPECT_EQ(graph.At(154, 150), BLACK);
    EXPECT_EQ(graph.At(150, 146), BLACK);
    EXPECT_EQ(graph.At(145, 140), BACKGROUND);
    // Typed lines, Enter making line breaks: no accelerator of the main window is active.
    Retype("1 2\n\n3 4");
  });
  Then([] {
    EXPECT_EQ(GetText(points_window::State.Edit), "1 2\r\n\r\n3 4");
    EXPECT_EQ(Table(), "x\r\n  -1\t-1\r\n  0\t0\r\n  1\t1\r\n\r\n");
    // Accept, clicked with the mouse.
    RECT button{};
    GetWindowRect(points_window::State.AcceptButton, &button);
    HEADLESS::MoveMouse((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    HEADLESS::PressButton();
    HEADLESS::ReleaseButton();
  });
  Then([] {
    ExpectPoints({{1, 2}, {3, 4}}, "two points");
    EXPECT_EQ(Graph().At(150, 150), BLACK);  // the old marker is gone, the new ones lie above
    Retype("1 1\n-1 0.5");
    HEADLESS::PressKey('A', HEADLESS::ALT);
  });
  Then([] {
    const GRAPH_IMAGE graph = Graph();
    EXPECT_EQ(graph.At(250, 50), WHITE);
    EXPECT_EQ(graph.At(246, 50), BLACK);
    EXPECT_EQ(graph.At(50, 100), WHITE);
  });
  RunProgram();
}

struct POINTS_CASE {
  std::string Typed;  // "\n" is Enter
  std::vector<std::pair<Float_80, Float_80>> Points;
  std::string Box;
  std::pair<DWORD, DWORD> Selection;  // after a refusal or a parse error
};

TEST_F(MainWindowTest, PointsWindowRefusesWhatIsNotTwoExpressionsALine) {
  const Float_80 nan = std::numeric_limits<Float_80>::quiet_NaN();
  const std::string twoExpected = "Каждая строка должна содержать ровно два выражения!";
  const POINTS_CASE cases[] = {
      {"", {}, "", {}},
      {"\n\n", {}, "", {}},
      {"5", {}, twoExpected, {0, 1}},
      {"1 2\n5", {{1, 2}}, twoExpected, {5, 6}},
      {"1 2\n   \n3 4", {{1, 2}}, twoExpected, {5, 8}},
      {"1 -2", {}, twoExpected, {0, 4}},
      {"1 (-2)", {{1, -2}}, "", {}},
      {"1, 2", {}, "Неверно расставлены скобки", {0, 0}},
      {"1 2\nабв 3", {{1, 2}}, "Не удаётся распознать символ!", {5, 5}},
      {"1 2\n3 4 5\nя", {{1, 2}}, twoExpected, {5, 10}},
      {"x 1", {{nan, 1}}, "", {}},
      {"pi e", {{std::numbers::pi_v<Float_80>, std::numbers::e_v<Float_80>}}, "", {}},
      {"integral(intvar, 0, 1, 2) 1", {{0.5L, 1}}, "", {}},
      {"1 1\nsqrt(-1) 1\n2 2", {{1, 1}}, "Exception name: EARGUMENT", {}},
  };
  Then([] { HEADLESS::PressKey('P', HEADLESS::ALT); });
  for (const POINTS_CASE& c : cases) {
    Then([c] {
      Stain(100, 100);
      HEADLESS::PressKey('P', HEADLESS::ALT);
      Retype(c.Typed);
      HEADLESS::PressKey('A', HEADLESS::ALT);
    });
    if (!c.Box.empty()) {
      Then([c] {
        ASSERT_TRUE(BoxOpen()) << c.Typed;
        EXPECT_EQ(HEADLESS::MessageBoxes().back().Owner, points_window::State.Form) << c.Typed;
        AnswerBox(c.Box);
      });
    }
    Then([c] {
      EXPECT_FALSE(BoxOpen()) << c.Typed;
      ExpectPoints(c.Points, c.Typed);
      // An evaluation error leaves the focus on the button that Alt+A focused.
      const bool evaluationError = c.Box.starts_with("Exception");
      const points_window::POINTS_WINDOW_STATE& points = points_window::State;
      EXPECT_EQ(GetFocus(), evaluationError ? points.AcceptButton : points.Edit) << c.Typed;
      // A refused text runs no redraw.
      EXPECT_EQ(BitmapAt(101, 101), c.Box.empty() ? BACKGROUND : MAGENTA) << c.Typed;
      if (!c.Box.empty() && !evaluationError) {
        EXPECT_EQ(Selection(points_window::State.Edit), c.Selection) << c.Typed;
      }
    });
  }
  RunProgram();
}

TEST_F(MainWindowTest, CalculationAndAcceptWhileTheMainWindowRedraws) {
  Then([] {
    Enter(SLOW);
    // Everything below arrives while the slow curve is being drawn.
    HEADLESS::PressKey('C', HEADLESS::ALT);
    Retype("2+2");
    HEADLESS::PressKey(VK_RETURN);
  });
  Then([] {
    EXPECT_FALSE(State.Busy);
    EXPECT_EQ(Results(), "2+2\t=\t4\r\n");
    // The curve 1 - cos(x) was drawn with the abscissas it sampled, not the calculator's NaN.
    const std::string table = Table();
    EXPECT_EQ(table.find(NAN_TEXT), std::string::npos) << table;
    EXPECT_EQ(table.rfind(SLOW + "\r\n  -1\t0.4596", 0), 0u) << table;
    const GRAPH_IMAGE graph = Graph();
    const int row = int(std::lround(150 - 100 * (1 - std::cos(0.5))));
    EXPECT_EQ(graph.At(200, row), OLIVE);
    // The draw command gave the focus to the expression edit when the drawing began, so the
    // calculator the user opened meanwhile keeps it once the drawing ends.
    EXPECT_EQ(GetFocus(), calc_window::State.InputEdit);
    HEADLESS::FocusNative(calc_window::State.Form);
    HEADLESS::PressCloseBox(calc_window::State.Form);
  });
  Then([] {
    Enter(SLOW + " ");
    HEADLESS::PressKey('P', HEADLESS::ALT);
    HEADLESS::PressKey('A', HEADLESS::ALT);
  });
  Then([] {
    EXPECT_FALSE(State.Busy);
    ExpectPoints({{0, 0}}, "0 0 during a redraw");
    EXPECT_EQ(Graph().At(150, 150), WHITE);
    EXPECT_EQ(Table().rfind(SLOW + " \r\n  -1\t0.4596", 0), 0u) << Table();
    EXPECT_TRUE(HEADLESS::MessageBoxes().empty());
  });
  RunProgram();
}

// The close box of a window behind the main window closes that window: the press activates it
// first, so the framework's "close the front form" finds it in front.
TEST_F(MainWindowTest, TheCloseBoxOfTheWindowBehindClosesThatWindow) {
  Then([] { HEADLESS::PressKey('P', HEADLESS::ALT); });
  Then([] {
    ASSERT_TRUE(IsWindowVisible(points_window::State.Form));
    HEADLESS::Click(State.MainForm, 580, 280);  // the graph
  });
  Then([] {
    ASSERT_EQ(GetActiveWindow(), State.MainForm);
    HEADLESS::PressCloseBox(points_window::State.Form);
  });
  Then([] {
    EXPECT_FALSE(IsWindowVisible(points_window::State.Form));
    EXPECT_TRUE(IsWindowVisible(State.MainForm));
    EXPECT_EQ(GetActiveWindow(), State.MainForm);
  });
  RunProgram();
}

}  // namespace
}  // namespace APP_TESTS
