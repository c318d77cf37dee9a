// Inputs of a million characters (blanks before "1", digits, a flat sum, a mixed expression):
// the parse in the engine with the program's pool traces and without them, the blocks and
// bytes the parsed list holds, the whole run of vendrix-calc on each as its standard input
// (wall time and the tool's peak memory), and the text set into the main window's expression
// edit followed by the Enter command on the headless display (parse and first drawing).
#include <app/calculation.h>
#include <app/main_window.h>
#include <engine/storage_pool.h>
#include <func_graph/axes.h>
#include <platform/headless/headless.h>
#include <winapi/strings.h>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t LENGTH = 1'000'000;

std::string Blanks() { return std::string(LENGTH, ' ') + "1"; }
std::string Digits() { return std::string(LENGTH, '7'); }
std::string FlatSum() {
  std::string s = "1";
  while (s.size() < LENGTH) s += "+1";
  return s;
}
std::string Mixed() {
  static const char* const PARTS[] = {"*1.5", "-x", "+sin(x)", "/2", "+(x-1)", "*3^2"};
  std::string s = "x";
  for (std::size_t i = 0; s.size() < LENGTH; ++i) s += PARTS[(i * 7 + i / 3) % std::size(PARTS)];
  return s;
}

struct INPUT {
  const char* Name;
  std::string (*Make)();
};
constexpr INPUT INPUTS[] = {
    {"blanks", Blanks}, {"digits", Digits}, {"flat_sum", FlatSum}, {"mixed", Mixed}};

void Parse(benchmark::State& state, const INPUT& input, int traceFrames) {
  Float_80 x = 1;
  calculation::FUNC_DICTIONARY dictionary;
  FUNC_LIB::FillDictionary(dictionary, x);
  const std::string text = input.Make();
  const std::size_t baseBlocks = storage_pool::LiveBlocks();
  const std::size_t baseBytes = storage_pool::LiveBytes();
  storage_pool::Configure({.TraceFrames = traceFrames});
  for (auto _ : state) {
    calculation::FUNC_LIST list;
    if (calculation::ParseText(list, text, dictionary)) state.SkipWithError("parse error");
    state.counters["blocks"] = double(storage_pool::LiveBlocks() - baseBlocks);
    state.counters["MB"] = double(storage_pool::LiveBytes() - baseBytes) / 1e6;
    state.PauseTiming();
    list = calculation::FUNC_LIST();
    state.ResumeTiming();
  }
  storage_pool::Configure();
}

// vendrix-calc with the text as its one line of standard input, output discarded.
void Tool(benchmark::State& state, const INPUT& input) {
  char path[] = "/tmp/bench_long_inputs_XXXXXX";
  const int fd = mkstemp(path);
  const std::string line = input.Make() + "\n";
  if (fd < 0 || write(fd, line.data(), line.size()) != ssize_t(line.size())) {
    state.SkipWithError("cannot write the input file");
    return;
  }
  close(fd);
  long peakKb = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, path, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>(VENDRIX_CALC), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, VENDRIX_CALC, &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start vendrix-calc");
      break;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("vendrix-calc failed");
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.counters["peak_MB"] = double(peakKb) / 1024;
  unlink(path);
}

bool WindowsMade = false;

// The main window at 600 x 300, made once for the process (the framework keeps it until exit).
void EnsureWindows() {
  static const bool made = [] {
    WindowsMade = true;
    HEADLESS::Install();
    FUNC_GRAPH::Start();
    main_window::CreateMainWindow();
    WINAPI::FORMS::SetClientSize(main_window::State.MainForm, 600 + main_window::State.PanelWidth, 300);
    HEADLESS::PumpMessages();
    return true;
  }();
  (void)made;
}

// What a paste or SetWindowText and Enter cost: the edit takes the text, the command parses it
// and draws its curve. The drawing samples the expression once per column, so a long sum is
// measured at the edit's own limit of 32767 characters.
void Edit(benchmark::State& state, std::string text) {
  EnsureWindows();
  for (auto _ : state) {
    WINAPI::STRINGS::SetText(main_window::State.ExpressionEdit, text);
    main_window::DrawCommand();
    HEADLESS::PumpMessages();
    state.PauseTiming();
    if (!HEADLESS::MessageBoxes().empty()) state.SkipWithError("an error box came up");
    WINAPI::STRINGS::SetText(main_window::State.ExpressionEdit, "x");
    main_window::DrawCommand();
    HEADLESS::PumpMessages();
    state.ResumeTiming();
  }
}

void RegisterAll() {
  for (const INPUT& input : INPUTS) {
    const std::string name = input.Name;
    benchmark::RegisterBenchmark(("parse/" + name).c_str(), Parse, input, storage_pool::MAX_TRACE_FRAMES)
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark(("parse_untraced/" + name).c_str(), Parse, input, 0)
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark(("vendrix_calc/" + name).c_str(), Tool, input)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
  }
  benchmark::RegisterBenchmark("edit/blanks", Edit, Blanks())->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("edit/digits", Edit, Digits())->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("edit/flat_sum_32767", Edit, FlatSum().substr(0, 32767))
      ->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (WindowsMade) {
    main_window::DestroyEngineObjects();
    main_window::Finish();
  }
  storage_pool::PrintReport();
  return 0;
}
