// The main window's redraw on the headless display: a complete redraw pass and one pan step
// (a 10-pixel mouse move during a left drag: the pixels shifted, then a complete redraw) at
// 600 x 300 and 1920 x 1080 for three texts, each beside one memcpy of a frame of that size.
// The ratios to that floor are printed at the end, with their goals.
#include <app/main_window.h>
#include <bench/support/graph_window.h>
#include <bench/support/run_times.h>
#include <platform/headless/headless.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace main_window;
using bench_support::GRAPH_SIZE;

struct TEXT_CASE {
  const char* Name;
  const char* Text;
};
// Name becomes the last part of the benchmark's name, which GOALS must match; Text is the
// expression drawn.
constexpr TEXT_CASE TEXTS[] = {{"x", "x"}, {"sin", "sin(x)"}, {"three", "sin(x) x^2 1/x"}};

void BM_Redraw(benchmark::State& state, GRAPH_SIZE size, TEXT_CASE text) {
  if (!bench_support::DrawAt(size, text.Text)) {
    state.SkipWithError("the graph did not take the size");
    return;
  }
  for (auto _ : state) Redraw();
}

// The button goes down once before the loop and stays down, so an iteration times only a move and
// the messages it causes. The library may call this function several times while it settles the
// iteration count, so each call has to end its own drag.
void BM_PanStep(benchmark::State& state, GRAPH_SIZE size, TEXT_CASE text) {
  if (!bench_support::DrawAt(size, text.Text)) {
    state.SkipWithError("the graph did not take the size");
    return;
  }
  // The graph lies to the right of the panel, so its middle is PanelWidth further along: at 600 x
  // 300 the drag starts at (PanelWidth + 300, 150).
  POINT at{State.PanelWidth + size.Width / 2, size.Height / 2};
  HEADLESS::MoveMouse(State.MainForm, at.x, at.y);
  HEADLESS::PressButton();
  HEADLESS::PumpMessages();
  int direction = 10;
  for (auto _ : state) {
    at.x += direction;
    // The moves alternate +10 and -10, so the pointer stays within 10 pixels of the middle however
    // many iterations run.
    direction = -direction;
    HEADLESS::MoveMouse(State.MainForm, at.x, at.y);
    HEADLESS::PumpMessages();
  }
  HEADLESS::ReleaseButton();
  HEADLESS::PumpMessages();
}

void BM_FrameMemcpy(benchmark::State& state, GRAPH_SIZE size) {
  const std::size_t bytes = std::size_t(size.Width) * size.Height * 4;
  // Filling both buffers touches their pages before the timing starts.
  std::vector<char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    // Without these two barriers the compiler could drop a copy whose result is not read.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void RegisterAll() {
  for (const GRAPH_SIZE& size : bench_support::GRAPH_SIZES) {
    const std::string at = std::string("/") + size.Name;
    benchmark::RegisterBenchmark(("BM_FrameMemcpy" + at).c_str(), BM_FrameMemcpy, size)
        ->Unit(benchmark::kMicrosecond);
    for (const TEXT_CASE& text : TEXTS) {
      const std::string suffix = at + "/" + text.Name;
      benchmark::RegisterBenchmark(("BM_Redraw" + suffix).c_str(), BM_Redraw, size, text)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("BM_PanStep" + suffix).c_str(), BM_PanStep, size, text)
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

struct GOAL {
  const char* Name;
  double Limit;
};
// A name here must equal a registered one exactly; otherwise its goal is silently not printed.
constexpr GOAL GOALS[] = {{"BM_PanStep/1920x1080/sin", 12}, {"BM_Redraw/1920x1080/three", 20}};

void PrintRatios(const std::map<std::string, bench_support::RUN_TIME>& times) {
  std::printf("\nRatios to one frame memcpy of the same size:\n");
  std::map<std::string, double> t;
  for (const auto& [name, time] : times) t[name] = time.Real;
  for (const auto& [name, time] : t) {
    const std::size_t slash = name.find('/');
    if (name.starts_with("BM_FrameMemcpy") || slash == std::string::npos) continue;
    const std::size_t next = name.find('/', slash + 1);
    // For "BM_PanStep/1920x1080/sin" slash is 10 and next is 20, which gives
    // "BM_FrameMemcpy/1920x1080". With no second slash, substr stops at the end of the name.
    const std::string floor = "BM_FrameMemcpy" + name.substr(slash, next - slash);
    // A benchmark filter can leave the memcpy run out, and then there is nothing to divide by.
    if (!t.count(floor)) continue;
    std::printf("  %-30s %8.2fx", name.c_str(), time / t.at(floor));
    for (const GOAL& goal : GOALS) {
      if (name == goal.Name) {
        // A missed goal is only printed; the exit status stays 0.
        std::printf("   (goal <= %g: %s)", goal.Limit,
                    time / t.at(floor) <= goal.Limit ? "met" : "MISSED");
      }
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  // The reporter collects the times during the run, so the ratios can only be printed afterwards.
  bench_support::TIMES_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatios(reporter.Times);
  return 0;
}
