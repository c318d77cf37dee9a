// Nanoseconds of one allocate/free pair (checksums, guard words, hold-back and traces included)
// and of parsing a 12-node expression, each with the pool's 20-frame traces on and off; then
// the traced/untraced ratios (of CPU time, which a loaded machine disturbs least) and the bytes
// one live block takes beyond its own, for a few sizes.
#include <bench/support/run_times.h>
#include <engine/func_lib.h>
#include <engine/storage_pool.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace FUNC_LIB::F80_PARSER;

// sin, x, *, 2, +, cos, x, /, 3, -, tg, x
constexpr const char* TWELVE_NODES = "sin(x)*2+cos(x)/3-tg(x)";
constexpr std::size_t NODE_BYTES = sizeof(FUNC_NODE);

struct ENGINE {
  ENGINE() { FUNC_LIB::FillDictionary(Dictionary, XCell); }
  Float_80 XCell = std::numeric_limits<Float_80>::quiet_NaN();
  FUNC_DICTIONARY Dictionary;
};

ENGINE& Engine() {
  static ENGINE engine;
  return engine;
}

void Pair(benchmark::State& state, int traceFrames) {
  storage_pool::Configure({.TraceFrames = traceFrames});
  for (auto _ : state) {
    void* p = storage_pool::Allocate(NODE_BYTES, 16);
    benchmark::DoNotOptimize(p);
    storage_pool::Deallocate(p, NODE_BYTES, 16);
  }
  storage_pool::Configure();
}

void Parse(benchmark::State& state, int traceFrames) {
  ENGINE& engine = Engine();
  storage_pool::Configure({.TraceFrames = traceFrames});
  for (auto _ : state) {
    FUNC_LIST list;
    list.Parse(std::string_view(TWELVE_NODES), engine.Dictionary);
    benchmark::DoNotOptimize(list.Count());
  }
  storage_pool::Configure();
}

// Address space between consecutive live blocks of a size, less the block itself: header,
// guard and rounding (the traces are kept once, apart from the blocks).
double OverheadPerBlock(std::size_t size) {
  constexpr int COUNT = 1000;
  std::vector<void*> blocks;
  for (int i = 0; i < COUNT; ++i) blocks.push_back(storage_pool::Allocate(size, 16));
  const auto first = reinterpret_cast<std::uintptr_t>(blocks.front());
  const auto last = reinterpret_cast<std::uintptr_t>(blocks.back());
  for (void* p : blocks) storage_pool::Deallocate(p, size, 16);
  return static_cast<double>(last - first) / (COUNT - 1) - static_cast<double>(size);
}

void PrintRatio(const std::map<std::string, bench_support::RUN_TIME>& times,
                const std::string& name) {
  const std::string on = name + "/traced", off = name + "/untraced";
  if (!times.count(on) || !times.count(off)) return;
  const double traced = times.at(on).Cpu, untraced = times.at(off).Cpu;
  std::printf("%-6s traced %10.1f ns  untraced %10.1f ns  ratio %6.2f\n", name.c_str(), traced,
              untraced, traced / untraced);
}

}  // namespace

int main(int argc, char** argv) {
  storage_pool::Configure();
  benchmark::RegisterBenchmark("pair/traced", Pair, storage_pool::MAX_TRACE_FRAMES);
  benchmark::RegisterBenchmark("pair/untraced", Pair, 0);
  benchmark::RegisterBenchmark("parse/traced", Parse, storage_pool::MAX_TRACE_FRAMES);
  benchmark::RegisterBenchmark("parse/untraced", Parse, 0);
  benchmark::Initialize(&argc, argv);
  bench_support::TIMES_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  PrintRatio(reporter.Times, "pair");
  PrintRatio(reporter.Times, "parse");
  for (const std::size_t size : {std::size_t{1}, std::size_t{8}, std::size_t{48}, NODE_BYTES}) {
    std::printf("bytes per live %3zu-byte block beyond its own: %.0f\n", size, OverheadPerBlock(size));
  }
  benchmark::Shutdown();
  return 0;
}
