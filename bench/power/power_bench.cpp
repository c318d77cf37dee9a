// Whole powers x^n, 2 <= n <= 64: Power (squaring with the products' errors kept) against the
// library's powl, in nanoseconds per call and in ulps from a quadruple-precision reference over
// millions of bases (--bases=N, default 4,000,000), spread over [2^-40, 2^40) and a narrow
// band about 1, each raised to every exponent in turn.
#include <engine/func_lib.h>
#include <tests/support/quad_reference.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using quad_reference::QuadPower;
using quad_reference::UlpError;

// Deterministic bases: a random 64-bit significand and a binary exponent from -40 to 39, every
// eighth within 2^-20 of 1.
std::vector<Float_80> Bases(std::size_t count) {
  std::vector<Float_80> bases;
  std::uint64_t state = 0x2545F4914F6CDD1Du;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const Float_80 significand = Float_80(state | 0x8000000000000000u) * 0x1p-63L;
    bases.push_back(i % 8 == 0 ? 1 + (significand - 1) * 0x1p-20L
                               : std::ldexp(significand, int(state % 80) - 40));
  }
  return bases;
}

struct ERRORS {
  double Worst = 0;
  double Sum = 0;
  std::size_t Count = 0, Exact = 0, AboveHalf = 0;
  void Add(double e) {
    Worst = std::max(Worst, e);
    Sum += e;
    ++Count;
    Exact += e < 0.5000001;
    AboveHalf += e > 0.5000001;
  }
};

void Measure(std::size_t count) {
  const std::vector<Float_80> bases = Bases(count);
  ERRORS squaring, library;
  for (std::size_t i = 0; i < bases.size(); ++i) {
    const int n = 2 + int(i % 63);
    const Float_80 ours = FUNC_LIB::Power(bases[i], n);
    const Float_80 theirs = std::pow(bases[i], Float_80(n));
    if (std::fpclassify(ours) != FP_NORMAL || std::fpclassify(theirs) != FP_NORMAL) continue;
    const __float128 reference = QuadPower(bases[i], n);
    squaring.Add(UlpError(ours, reference));
    library.Add(UlpError(theirs, reference));
  }
  std::printf("\nulp error from the quadruple-precision reference, %zu bases, n = 2 .. 64:\n",
              squaring.Count);
  for (const auto& [name, e] : {std::pair{"Power", squaring}, std::pair{"powl", library}}) {
    std::printf("  %-6s worst %.6f  mean %.6f  beyond half an ulp: %zu (%.3f%%)\n", name, e.Worst,
                e.Sum / double(e.Count), e.AboveHalf, 100.0 * double(e.AboveHalf) / double(e.Count));
  }
}

template <Float_80 (*F)(Float_80, Float_80)>
void Time(benchmark::State& state) {
  const std::vector<Float_80> bases = Bases(1024);
  const Float_80 n = Float_80(state.range(0));
  for (auto _ : state) {
    for (Float_80 base : bases) benchmark::DoNotOptimize(F(base, n));
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(bases.size()));
}

Float_80 Squaring(Float_80 base, Float_80 n) { return FUNC_LIB::Power(base, n); }
Float_80 Library(Float_80 base, Float_80 n) { return std::pow(base, n); }

}  // namespace

BENCHMARK(Time<Squaring>)->Name("Power")->Arg(3)->Arg(8)->Arg(63);
BENCHMARK(Time<Library>)->Name("powl")->Arg(3)->Arg(8)->Arg(63);

int main(int argc, char** argv) {
  std::size_t count = 4000000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--bases=", 8) == 0) count = std::strtoull(argv[i] + 8, nullptr, 10);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Measure(count);
  return 0;
}
