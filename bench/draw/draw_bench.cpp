// The cost of drawing a 1920 x 1080 graph against the floor of touching every pixel once (one
// memcpy of the frame). Goals: DRAW_FUNC's own cost (its time less that of the evaluations it
// makes) within 6x of the memcpy, DRAW_AXES within 2x.
#include <func_graph/axes.h>
#include <func_graph/curves.h>
#include <winapi/bitmaps.h>
#include <winapi/strings.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace FUNC_GRAPH;

constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;

// Recording, drawing and axes all use this one view, which keeps their times comparable.
GRAPH_VIEW FrameView() { return GRAPH_VIEW{WIDTH, HEIGHT, 100, 100, 0, 0, false}; }

struct FRAME {
  FRAME() {
    Start();
    WINAPI::BITMAPS::SetSize(Bitmap, WIDTH, HEIGHT, 32);
  }
  WINAPI::BITMAPS::TBITMAP Bitmap;
};

// Built on the first call and kept until exit, so the benchmarks that draw share one bitmap.
FRAME& Frame() {
  static FRAME frame;
  return frame;
}

Float_80 Identity(Float_80 x) { return x; }
Float_80 Sine(Float_80 x) { return std::sin(x); }

// The abscissas DRAW_FUNC evaluates for a function in the frame view, in order.
std::vector<Float_80> Abscissas(Float_80 (*f)(Float_80)) {
  std::vector<Float_80> xs;
  // The recorder still returns f(x), so the drawing receives the same values as in a timed run.
  const EVAL_CALLBACK record = [&](Float_80 x) {
    xs.push_back(x);
    return f(x);
  };
  // These arguments have to match those in DrawFunc, or the recorded abscissas would not be the
  // ones whose cost PrintRatios subtracts.
  DRAW_FUNC(Frame().Bitmap.DC, FrameView(), record, 0x008888, true, [] {}, DASH_PATTERNS[1]);
  return xs;
}

void BM_FrameMemcpy(benchmark::State& state) {
  // One 32-bit word per pixel, as in the bitmap: 1920 * 1080 * 4 = 8,294,400 bytes are copied per
  // iteration.
  std::vector<std::uint32_t> source(WIDTH * HEIGHT, 0xCCEEEE);
  std::vector<std::uint32_t> target(WIDTH * HEIGHT);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size() * sizeof(std::uint32_t));
    // Nothing reads the target, so without these two calls the compiler could drop the copy.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}

void Evaluations(benchmark::State& state, Float_80 (*f)(Float_80)) {
  // Recorded before the timed loop, so the drawing that yields the abscissas is not counted.
  const std::vector<Float_80> xs = Abscissas(f);
  // Called through the callback type DRAW_FUNC takes, so the cost of the indirect call is
  // subtracted along with that of f.
  const EVAL_CALLBACK eval = f;
  for (auto _ : state) {
    for (const Float_80 x : xs) {
      benchmark::DoNotOptimize(eval(x));
    }
  }
  state.counters["evaluations"] = double(xs.size());
}

void DrawFunc(benchmark::State& state, Float_80 (*f)(Float_80)) {
  const GRAPH_VIEW view = FrameView();
  const EVAL_CALLBACK eval = f;
  const YIELD_CALLBACK yield = [] {};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        DRAW_FUNC(Frame().Bitmap.DC, view, eval, 0x008888, true, yield, DASH_PATTERNS[1]));
  }
}

// The column clearing alone, as DRAW_FUNC does it: one FillRect of 16 columns, all rows, per
// 16 columns of the frame.
void BM_ClearColumns(benchmark::State& state) {
  const HDC dc = Frame().Bitmap.DC;
  const HBRUSH brush = CreateSolidBrush(BACKGROUND_COLOR);
  for (auto _ : state) {
    // 1920 / 16 gives exactly 120 bands; FillRect leaves out the right and bottom edges, so
    // neighbouring bands do not overlap.
    for (int column = 0; column < WIDTH; column += 16) {
      const RECT band{column, 0, column + 16, HEIGHT};
      FillRect(dc, &band, brush);
    }
  }
  DeleteObject(brush);
}

void BM_DrawAxes(benchmark::State& state) {
  const GRAPH_VIEW view = FrameView();
  for (auto _ : state) {
    DRAW_AXES(Frame().Bitmap.DC, view);
  }
}

void BM_TextOutLabel(benchmark::State& state) {
  const HDC dc = Frame().Bitmap.DC;
  // Font and background are set once, outside the loop, which leaves only the text output in the
  // time.
  SelectObject(dc, LABEL_FONTS[15]);
  SetBkColor(dc, BACKGROUND_COLOR);
  const std::u16string label = u"-0.25";
  for (auto _ : state) {
    TextOutW(dc, 100, 100, label.data(), int(label.size()));
  }
}

// PrintRatios looks results up by these names, so a renamed benchmark silently loses its ratio.
// The shared unit matters too, since times are divided by one another as they are.
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Evaluations, x, Identity)->Name("BM_EvalX")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Evaluations, sin, Sine)->Name("BM_EvalSin")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawFunc, x, Identity)->Name("BM_DrawFuncX")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawFunc, sin, Sine)->Name("BM_DrawFuncSin")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearColumns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawAxes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextOutLabel)->Unit(benchmark::kMicrosecond);

// Console output as usual, and the mean time per iteration of every run kept for the ratios.
class RATIO_REPORTER : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // A later run with the same name replaces the earlier one.
      Seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  // The values are in microseconds, the unit each benchmark above is registered with.
  std::map<std::string, double> Seconds;
};

void PrintRatios(const std::map<std::string, double>& t) {
  const auto has = [&](const char* name) { return t.count(name) != 0; };
  // A command-line filter can leave benchmarks out; without the memcpy time there is nothing to
  // divide by.
  if (!has("BM_FrameMemcpy")) {
    return;
  }
  const double floor = t.at("BM_FrameMemcpy");
  std::printf("\nRatios to one frame memcpy (%.1f us):\n", floor);
  for (const auto& [draw, eval] : {std::pair{"BM_DrawFuncX", "BM_EvalX"},
                                   std::pair{"BM_DrawFuncSin", "BM_EvalSin"}}) {
    if (has(draw) && has(eval)) {
      // A drawing of 5000 us with 3000 us of evaluations and a memcpy of 500 us gives (5000 -
      // 3000) / 500 = 4.00x.
      std::printf("  %-16s own cost (less evaluations) %6.2fx   (goal <= 6)\n", draw,
                  (t.at(draw) - t.at(eval)) / floor);
    }
  }
  if (has("BM_DrawAxes")) {
    std::printf("  %-16s %6.2fx   (goal <= 2)\n", "BM_DrawAxes", t.at("BM_DrawAxes") / floor);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Owned here rather than by the library, so its times can still be read after the run.
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatios(reporter.Seconds);
  return 0;
}
