// Ten thousand seeded random user actions on the main window (VENDRIX_SOAK_SEED and
// VENDRIX_SOAK_ACTIONS choose others; the seed used is printed, so a failure can be replayed): typing valid and invalid
// expressions, Enter, drags with either button, wheel steps with and without a button held,
// frame resizes, Enter during a slow redraw and "help". Nothing may crash or hang, no error box
// other than a parse error may come up, the view's invariants hold after every action, and no
// engine block is left at the end (checked by the fixture).
#include <tests/app/app_fixture.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace APP_TESTS {
namespace {

using namespace main_window;

constexpr int DEFAULT_ACTIONS = 10000;
constexpr std::uint32_t DEFAULT_SEED = 20240611;

// The environment's value of `name` as a whole decimal number, else `fallback`.
template <class N>
N FromEnvironment(const char* name, N fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  N value{};
  const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
  if (error != std::errc() || *end != '\0') {
    ADD_FAILURE() << name << " is not a number: " << text;
    return fallback;
  }
  return value;
}

constexpr std::string_view EXPRESSIONS[] = {
    "x", "sin(x)", "x^2", "1/x", "sqrt(x)", "x x^2 1/x", "tg(x)", "ln(x)", "10*x", "1e300*x",
    "exp(x)", "frac(3*x)", "case(x,1,-1)", "poly(x,1,2,3)", "abs(x) -x", "x/0", "0/0",
    "integral(sin(intvar),0,x,50)", "sin(x) cos(x) tg(x) ctg(x) x x^3 -x", "",
    "   ", "(x", "sin(x", "x #", "sin(1,2)", "ln(1,2,3)", "абв", "x)", "2*(", "SIN(x)",
};
constexpr std::string_view SLOW = "integral(sin(intvar),0,x,4000)";

class SOAK {
 public:
  SOAK(std::uint32_t seed, int actions) : Actions(actions), Random(seed) {}
  void Start() { Then([this] { Step(); }); }
  int Done = 0;
  std::string Failure;

 private:
  void Step() {
    if (!Failure.empty()) return;
    if (BoxOpen()) {
      const std::string& text = HEADLESS::MessageBoxes().back().Text;
      if (!IsParseError(text)) Failure = "error box \"" + text + "\" after action " + Trace;
      HEADLESS::PressKey(VK_RETURN);
      Then([this] { Step(); });
      return;
    }
    CheckView();
    if (!Failure.empty() || Done == Actions) return;
    Act();
    ++Done;
    Then([this] { Step(); });
  }

  static bool IsParseError(std::string_view text) {
    return text.starts_with("Неверн") || text.starts_with("Не удаётся");
  }

  void CheckView() {
    const bool scales = std::isfinite(State.View.ScaleX) && State.View.ScaleX > 0 &&
                        std::isfinite(State.View.ScaleY) && State.View.ScaleY > 0;
    const bool centre = std::isfinite(State.View.CenterX) && std::isfinite(State.View.CenterY);
    const bool size = State.View.Width == State.GraphBitmap.Width &&
                      State.View.Height == State.GraphBitmap.Height;
    if (!scales || !centre || !size || State.Busy) Failure = "view invariant broken after " + Trace;
  }

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }

  POINT GraphPoint() {
    return ClientOf(Uniform(0, std::max(State.GraphBitmap.Width - 1, 0)),
                    Uniform(0, std::max(State.GraphBitmap.Height - 1, 0)));
  }

  void Act() {
    const int kind = Uniform(0, 99);
    Trace = std::to_string(Done) + " (kind " + std::to_string(kind) + ")";
    if (kind < 30) return Enter(EXPRESSIONS[std::size_t(Uniform(0, std::size(EXPRESSIONS) - 1))]);
    if (kind < 35) return HEADLESS::PressKey(VK_RETURN);
    if (kind < 55) return Drag(MOUSE_BUTTON::LEFT);
    if (kind < 75) return WheelSteps();
    if (kind < 83) return Drag(MOUSE_BUTTON::RIGHT);
    if (kind < 91) return Resize();
    if (kind < 97) return EnterDuringRedraw();
    Enter("help");
  }

  void Drag(MOUSE_BUTTON button) {
    const POINT from = GraphPoint();
    const POINT to{from.x + Uniform(-250, 250), from.y + Uniform(-200, 200)};
    HEADLESS::Drag(State.MainForm, from, to, button, Uniform(1, 6));
  }

  void WheelSteps() {
    const POINT at = GraphPoint();
    HEADLESS::MoveMouse(State.MainForm, at.x, at.y);
    const int held = Uniform(0, 2);  // none, left, right
    const MOUSE_BUTTON button = held == 1 ? MOUSE_BUTTON::LEFT : MOUSE_BUTTON::RIGHT;
    if (held != 0) HEADLESS::PressButton(button);
    for (int n = Uniform(1, 3); n > 0; --n) HEADLESS::Wheel(Uniform(0, 1) ? 1 : -1);
    if (held != 0) HEADLESS::ReleaseButton(button);
  }

  void Resize() {
    RECT r{};
    GetWindowRect(State.MainForm, &r);
    const int width = Uniform(200, 1300), height = Uniform(150, 900);
    const auto edge = WPARAM(Uniform(WMSZ_LEFT, WMSZ_BOTTOMRIGHT));
    RECT proposed = r;
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) {
      proposed.left = r.right - width;
    } else if (edge != WMSZ_TOP && edge != WMSZ_BOTTOM) {
      proposed.right = r.left + width;
    }
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) {
      proposed.top = r.bottom - height;
    } else if (edge != WMSZ_LEFT && edge != WMSZ_RIGHT) {
      proposed.bottom = r.top + height;
    }
    HEADLESS::ResizeWindow(State.MainForm, edge, proposed);
  }

  void EnterDuringRedraw() {
    Enter(SLOW);
    // Arrives while the slow curve is drawn.
    Enter(EXPRESSIONS[std::size_t(Uniform(0, 5))]);
  }

  int Actions;
  std::mt19937 Random;
  std::string Trace;
};

TEST_F(MainWindowTest, TenThousandRandomUserActions) {
  const auto seed = FromEnvironment<std::uint32_t>("VENDRIX_SOAK_SEED", DEFAULT_SEED);
  const int actions = FromEnvironment<int>("VENDRIX_SOAK_ACTIONS", DEFAULT_ACTIONS);
  std::printf("soak: VENDRIX_SOAK_SEED=%u VENDRIX_SOAK_ACTIONS=%d\n", seed, actions);
  std::fflush(stdout);
  SOAK soak(seed, actions);
  soak.Start();
  RunProgram();
  EXPECT_EQ(soak.Failure, "") << "seed " << seed;
  EXPECT_EQ(soak.Done, actions) << "seed " << seed;
  EXPECT_TRUE(HEADLESS::RanOutOfSteps());
  // The typed input did reach the program: its parse errors came up.
  EXPECT_GT(HEADLESS::MessageBoxes().size(), std::size_t(actions / 100));
  ExpectViewConsistent();
}

}  // namespace
}  // namespace APP_TESTS
