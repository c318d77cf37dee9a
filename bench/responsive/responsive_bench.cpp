// Input during a slow redraw on the headless display, with the real clock: the main window
// draws integral(sin(intvar),0,x,1e8) (about a second per sample), a key is typed into the
// expression edit 100 ms into the drawing, and the time is taken from the moment the key is
// handed to the desktop to the first frame presented after the edit shows it. Each iteration
// then ends the drawing with a new expression, as a user would.
#include <app/long_work.h>
#include <app/main_window.h>
#include <bench/support/graph_window.h>
#include <engine/func_lib.h>
#include <platform/headless/headless.h>
#include <winapi/strings.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace {

using namespace main_window;

const std::string SLOW = "integral(sin(intvar),0,x,1e8)";
constexpr std::int64_t TYPE_AFTER_US = 100'000;

std::int64_t Now() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int Presents() { return HEADLESS::Native(State.MainForm)->Presents; }

// One measurement, driven from the engine's polls of the slow drawing.
struct PROBE {
  enum { WAITING, TYPED, SHOWN, ENDING } Phase = WAITING;
  std::int64_t Started = 0;
  std::int64_t Typed = 0;
  std::int64_t Presented = 0;
  int PresentsWhenShown = 0;
} Probe;

bool MeasuringPoll() {
  const int presentsBefore = Presents();
  const bool interrupt = long_work::Poll();
  const std::int64_t now = Now();
  switch (Probe.Phase) {
    case PROBE::WAITING:
      if (now - Probe.Started >= TYPE_AFTER_US) {
        Probe.Typed = Now();
        HEADLESS::TypeText("1");
        Probe.Phase = PROBE::TYPED;
      }
      break;
    case PROBE::TYPED:
      if (WINAPI::STRINGS::GetText(State.ExpressionEdit) == SLOW) break;
      // A frame presented in the same round of messages came after the edit painted the key.
      Probe.PresentsWhenShown = presentsBefore;
      Probe.Phase = PROBE::SHOWN;
      [[fallthrough]];
    case PROBE::SHOWN:
      if (Presents() > Probe.PresentsWhenShown) {
        Probe.Presented = now;
        Probe.Phase = PROBE::ENDING;
        HEADLESS::PressKey('A', HEADLESS::CONTROL);
        HEADLESS::TypeText("x\n");
      }
      break;
    case PROBE::ENDING:
      break;
  }
  return interrupt;
}

void EnsureWindows() {
  static const bool made = [] {
    bench_support::EnsureProgramWindows();
    HEADLESS::PumpMessages();
    FUNC_LIB::SetPollHook(MeasuringPoll);
    return true;
  }();
  (void)made;
}

void BM_KeyToFrameDuringSlowRedraw(benchmark::State& state) {
  EnsureWindows();
  for (auto _ : state) {
    WINAPI::STRINGS::SetText(State.ExpressionEdit, SLOW);
    Probe = PROBE{};
    Probe.Started = Now();
    DrawCommand();
    HEADLESS::PumpMessages();
    if (Probe.Phase != PROBE::ENDING) {
      state.SkipWithError("the drawing ended before the key was shown");
      break;
    }
    state.SetIterationTime(double(Probe.Presented - Probe.Typed) / 1e6);
  }
}
BENCHMARK(BM_KeyToFrameDuringSlowRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
