// The windows while an evaluation runs long: an integrand that costs fake time, on a fake clock
// given to the poll hook, stands for an expression that takes minutes. The user's input is
// injected at chosen fake times from inside the integrand, and what the windows do with it is
// timed on the same clock: messages are handled within 50 ms, what makes the computation
// useless ends it within 100 ms, a new expression is parsed only once nothing evaluates the old
// one, and the keys typed meanwhile reach the expression edit.
#include <tests/app/app_fixture.h>

#include <app/long_work.h>
#include <engine/func_lib.h>
#include <engine/storage_pool.h>
#include <winapi/strings.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace APP_TESTS {
namespace {

using namespace main_window;
using FUNC_LIB::F80_PARSER::FUNC_TREE_VECTORS;
using WINAPI::STRINGS::GetText;

constexpr std::int64_t MS = 1000;  // fake microseconds
// Each call of slow() costs this much: one poll of the engine every 20.5 ms.
constexpr std::int64_t SAMPLE_COST = 20;

std::int64_t FakeNow = 0;
std::int64_t FakeClock() { return FakeNow; }

// A user action at a fake time after the first call of slow().
struct ACTION {
  std::int64_t At;
  std::function<void()> Do;
  bool Done = false;
};
std::vector<ACTION> Schedule;
std::optional<std::int64_t> Start;

// What the integrands saw.
std::int64_t LastSlowCall = 0;
std::optional<std::int64_t> FirstFreshCall;
int FreedUnderEvaluation = 0;
int SlowCallsAfterFresh = 0;
// Watches run after every call of slow(), to time when the windows did something.
std::vector<std::function<void()>> Watches;

Float_80 Slow(const FUNC_TREE_VECTORS& arguments) {
  FakeNow += SAMPLE_COST;
  if (!Start) Start = FakeNow;
  LastSlowCall = FakeNow;
  // A build whose windows never stop the slow evaluation fails here instead of running for
  // hours: every later sample fails at once.
  if (FakeNow - *Start > 5'000 * MS) throw std::runtime_error("slow() ran for 5 s of fake time");
  if (FirstFreshCall) ++SlowCallsAfterFresh;
  for (ACTION& action : Schedule) {
    if (!action.Done && FakeNow >= *Start + action.At) {
      action.Done = true;
      action.Do();
    }
  }
  for (const auto& watch : Watches) watch();
  // The argument polls (it holds an integral), so the windows run inside its evaluation; when
  // that ends with an error, the argument's tree must still be alive.
  const FUNC_LIB::F80_PARSER::FUNC_NODE* argument = arguments.Element(arguments.First());
  try {
    return FUNC_LIB::F80_PARSER::Evaluate(argument);
  } catch (...) {
    if (!storage_pool::IsLive(argument)) ++FreedUnderEvaluation;
    throw;
  }
}

// Cheap: the expression that replaces the slow one.
Float_80 Fresh(const FUNC_TREE_VECTORS& arguments) {
  if (!FirstFreshCall) FirstFreshCall = FakeNow;
  return FUNC_LIB::F80_PARSER::Evaluate(arguments.Element(arguments.First()));
}

// 2^29 samples of slow() per evaluation, far more fake time than any bound below; the inner
// integral's samples make the engine poll inside slow()'s argument.
const std::string SLOW = "integral(slow(intvar+integral(0,0,1,32)),0,x,1e9)";
const std::string FRESH = "integral(fresh(intvar),0,x,2)";

class SlowEvaluationTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (IsSkipped()) return;
    long_work::Install(FakeClock);
    FUNC_LIB::AddFunction(Dictionary(), "slow", "", Slow, 1, 1);
    FUNC_LIB::AddFunction(Dictionary(), "fresh", "", Fresh, 1, 1);
  }
};

// When `happened` first holds after `at`, as seen from the integrand (to 20 us).
struct LATENCY {
  std::optional<std::int64_t> InjectedAt;
  std::optional<std::int64_t> SeenAt;
  std::int64_t Micros() const { return SeenAt && InjectedAt ? *SeenAt - *InjectedAt : -1; }
};

void Inject(std::int64_t at, LATENCY& latency, std::function<void()> input,
            std::function<bool()> happened) {
  Schedule.push_back({at, [&latency, input] {
                        latency.InjectedAt = FakeNow;
                        input();
                      }});
  Watches.push_back([&latency, happened] {
    if (latency.InjectedAt && !latency.SeenAt && happened()) latency.SeenAt = FakeNow;
  });
}

TEST_F(SlowEvaluationTest, WindowsAnswerAndANewViewOrExpressionEndsTheSlowPass) {
  LATENCY keys[3], pan, expression;
  const char typed[] = {'a', 'b', 'c'};
  for (int i = 0; i < 3; ++i) {
    // Typed while the curve is drawn, right after the Enter that started it.
    Inject(100 * MS + i * 133 * MS, keys[i],
           [c = typed[i]] { HEADLESS::TypeText(std::string(1, c)); },
           [c = typed[i]] { return GetText(State.ExpressionEdit).back() == c; });
  }
  FUNC_GRAPH::GRAPH_VIEW before;
  Inject(600 * MS, pan, [&before] {
    before = State.View;
    HEADLESS::MoveMouse(State.MainForm, ClientOf(150, 150).x, ClientOf(150, 150).y);
    HEADLESS::PressButton();
    HEADLESS::MoveMouse(State.MainForm, ClientOf(170, 150).x, ClientOf(170, 150).y);
    HEADLESS::ReleaseButton();
  }, [&before] {
    // The pass that draws the panned view has begun.
    return !FUNC_GRAPH::SameView(State.PassView, before) &&
           FUNC_GRAPH::SameView(State.PassView, State.View);
  });
  Inject(900 * MS, expression, [] { Enter(FRESH); }, [] { return false; });

  Then([] { Enter(SLOW); });
  Then([&] {
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(keys[i].Micros(), 0) << typed[i] << " never reached the edit";
      EXPECT_LE(keys[i].Micros(), 50 * MS) << typed[i];
    }
    EXPECT_GE(pan.Micros(), 0) << "the slow pass never restarted after the pan";
    EXPECT_LE(pan.Micros(), 100 * MS);
    EXPECT_NEAR(double(State.View.CenterX), double(before.CenterX - 20 / before.ScaleX), 1e-12);
    // The new expression: its pass began within 100 ms, and the old list was evaluated until
    // then, never after, and never replaced under an evaluation.
    ASSERT_TRUE(expression.InjectedAt && FirstFreshCall);
    EXPECT_LE(*FirstFreshCall - *expression.InjectedAt, 100 * MS);
    EXPECT_EQ(SlowCallsAfterFresh, 0);
    EXPECT_EQ(FreedUnderEvaluation, 0);
    EXPECT_FALSE(State.Busy);
    EXPECT_EQ(Table().rfind(FRESH + "\r\n", 0), 0u) << Table();
    EXPECT_EQ(GetFocus(), State.ExpressionEdit);
    EXPECT_TRUE(HEADLESS::MessageBoxes().empty());
  });
  RunProgram();
}

// The keys typed after the Enter that started a slow drawing, and a second Enter, reach the
// expression edit: nothing is lost to the draw button that Enter focused.
TEST_F(SlowEvaluationTest, KeysTypedDuringTheDrawingStartedWithEnterReachTheEdit) {
  Schedule.push_back({50 * MS, [] {
                        EXPECT_EQ(GetFocus(), State.ExpressionEdit);
                        HEADLESS::TypeText(" x");
                        HEADLESS::PressKey(VK_RETURN);
                      }});
  Schedule.push_back({150 * MS, [] {
                        EXPECT_EQ(GetText(State.ExpressionEdit), SLOW + " x");
                        Enter(FRESH);
                      }});
  Then([] { Enter(SLOW); });
  Then([] {
    EXPECT_EQ(GetText(State.ExpressionEdit), FRESH);
    EXPECT_EQ(Table().rfind(FRESH + "\r\n", 0), 0u) << Table();
  });
  RunProgram();
}

// "exit" and the close box end the program within 100 ms of a slow evaluation; the fixture
// then finds every block of the storage pool returned.
void ExpectEndsDuringASlowDrawing(std::function<void()> end) {
  std::int64_t endedAt = 0;
  Schedule.push_back({300 * MS, [&endedAt, end] {
                        endedAt = FakeNow;
                        end();
                      }});
  Then([] { Enter(SLOW); });
  Then([] { ADD_FAILURE() << "the program did not end"; });
  RunProgram();
  EXPECT_FALSE(IsWindow(State.MainForm));
  EXPECT_GT(endedAt, 0);
  EXPECT_LE(LastSlowCall - endedAt, 100 * MS);
}

TEST_F(SlowEvaluationTest, ExitEndsTheProgramDuringASlowDrawing) {
  ExpectEndsDuringASlowDrawing([] { Enter("exit"); });
}

TEST_F(SlowEvaluationTest, CloseBoxEndsTheProgramDuringASlowDrawing) {
  ExpectEndsDuringASlowDrawing([] { HEADLESS::PressCloseBox(State.MainForm); });
}

std::string Results() { return GetText(calc_window::State.ResultEdit); }

void Calculate(const std::string& text) {
  HEADLESS::PressKey('A', HEADLESS::CONTROL);
  HEADLESS::TypeText(text);
  HEADLESS::PressKey(VK_RETURN);
}

// Escape stops a calculation and keeps the results shown before; a new Calculate stops the
// running one and calculates the input as it is then.
TEST_F(SlowEvaluationTest, CalculatorStopsOnEscapeAndStartsAgainOnANewCalculate) {
  const std::string slow = "integral(slow(intvar+integral(0,0,1,32)),0,1,1e9)";
  const std::string fresh = "integral(fresh(intvar),0,1,3)";
  std::int64_t escapeAt = 0, recalculateAt = 0;
  Then([] {
    HEADLESS::PressKey('C', HEADLESS::ALT);
    Calculate("6*7");
  });
  Then([&] {
    ASSERT_EQ(Results(), "6*7\t=\t42\r\n");
    Schedule.push_back({200 * MS, [&escapeAt] {
                          escapeAt = FakeNow;
                          HEADLESS::PressKey(VK_ESCAPE);
                        }});
    Calculate(slow);
  });
  Then([&] {
    EXPECT_GT(escapeAt, 0);
    EXPECT_LE(LastSlowCall - escapeAt, 100 * MS);
    EXPECT_EQ(Results(), "6*7\t=\t42\r\n");
    EXPECT_EQ(GetFocus(), calc_window::State.InputEdit);
    EXPECT_FALSE(calc_window::State.Calculation.Running());
    Schedule.clear();
    Start.reset();
    Schedule.push_back({200 * MS, [&recalculateAt, fresh] {
                          recalculateAt = FakeNow;
                          Calculate(fresh);
                        }});
    Calculate(slow);
  });
  Then([&] {
    ASSERT_TRUE(FirstFreshCall);
    EXPECT_LE(*FirstFreshCall - recalculateAt, 100 * MS);
    EXPECT_EQ(SlowCallsAfterFresh, 0);
    EXPECT_EQ(Results(), fresh + "\t=\t0.5\r\n");
    EXPECT_TRUE(HEADLESS::MessageBoxes().empty());
  });
  RunProgram();
}

// A calculation started while the main window draws slowly runs on top of the drawing: the
// drawing's x and integration variable are kept for it, and its result is right.
TEST_F(SlowEvaluationTest, CalculationDuringASlowDrawingKeepsTheDrawingsCells) {
  std::optional<Float_80> xBefore, xAfter;
  Schedule.push_back({100 * MS, [&] {
                        xBefore = State.XCell;
                        HEADLESS::PressKey('C', HEADLESS::ALT);
                        Calculate("integral(intvar*2,0,3,5000) x");
                      }});
  Watches.push_back([&] {
    if (xBefore && !xAfter && GetText(calc_window::State.ResultEdit) != "") xAfter = State.XCell;
  });
  Schedule.push_back({400 * MS, [] {
                        HEADLESS::FocusNative(State.MainForm);
                        Enter(FRESH);
                      }});
  Then([] { Enter(SLOW); });
  Then([&] {
    EXPECT_EQ(Results(), "integral(intvar*2,0,3,5000) \t=\t9\r\nx\t=\t" + NAN_TEXT + "\r\n");
    ASSERT_TRUE(xBefore && xAfter);
    EXPECT_EQ(*xAfter, *xBefore);
    EXPECT_EQ(Table().rfind(FRESH + "\r\n", 0), 0u) << Table();
  });
  RunProgram();
}

}  // namespace
}  // namespace APP_TESTS

namespace APP_TESTS {
namespace {

// A millisecond of real work and 20 ms of fake time a call: a pass of it runs long by the real
// clock that the windows' timers follow, and polls at every call.
Float_80 Laborious(const FUNC_TREE_VECTORS& arguments) {
  FakeNow += 20 * MS;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
  while (std::chrono::steady_clock::now() < until) {
  }
  for (const auto& watch : Watches) watch();
  return FUNC_LIB::F80_PARSER::Evaluate(arguments.Element(arguments.First()));
}

// A pass running for more than half a second shows the arrow with the hourglass over the
// window and its controls; once the drawing is done the shape from before it comes back.
TEST_F(SlowEvaluationTest, ALongPassShowsTheAppStartingCursorUntilItEnds) {
  FUNC_LIB::AddFunction(Dictionary(), "laborious", "", Laborious, 1, 1);
  using CLOCK = std::chrono::steady_clock;
  static CLOCK::time_point started;
  static std::optional<CLOCK::duration> shownAfter;
  static UINT_PTR overTheEdit = 0;
  static POINT moved{};
  shownAfter.reset();
  overTheEdit = 0;
  Watches.push_back([] {
    if (!shownAfter) {
      const bool shown = HEADLESS::ShownCursor() == UINT_PTR(IDC_APPSTARTING);
      if (!shown && CLOCK::now() - started < std::chrono::seconds(20)) return;
      shownAfter = CLOCK::now() - started;
      if (!shown) return Enter(FRESH);
      HEADLESS::MoveMouse(State.ExpressionEdit, 30, 5);  // over a control too
      moved = {30, 5};
      ClientToScreen(State.ExpressionEdit, &moved);
      return;
    }
    POINT at{};
    if (overTheEdit || !GetCursorPos(&at) || at.x != moved.x || at.y != moved.y) return;
    overTheEdit = HEADLESS::ShownCursor();
    Enter(FRESH);
  });
  Then([] { HEADLESS::MoveMouse(State.ExpressionEdit, 10, 5); });
  Then([] {
    EXPECT_EQ(HEADLESS::ShownCursor(), UINT_PTR(IDC_IBEAM));
    started = CLOCK::now();
    Enter("integral(laborious(intvar),0,x,1e9)");
  });
  Then([] {
    ASSERT_TRUE(shownAfter.has_value());
    EXPECT_GE(*shownAfter, std::chrono::milliseconds(500));
    EXPECT_LT(*shownAfter, std::chrono::seconds(20)) << "no busy cursor in 20 s";
    EXPECT_EQ(overTheEdit, UINT_PTR(IDC_APPSTARTING));
    EXPECT_EQ(Table().rfind(FRESH + "\r\n", 0), 0u) << Table();
    EXPECT_EQ(HEADLESS::ShownCursor(), UINT_PTR(IDC_IBEAM));
  });
  RunProgram();
}

}  // namespace
}  // namespace APP_TESTS
