// Nanoseconds per evaluation over a sweep of 1920 values of x (one graph width), for the engine
// (its compiled program, as every caller evaluates), for the engine's tree evaluation (pool
// validation of every node included), for the same expressions compiled as long double code,
// and for muparser; then the ratios engine/native and engine/muparser with their geometric
// means, the goals' rows, and the parse cost of each expression (compilation included).
//
// muparser has no integral: its row runs the same trapezoid as the engine in C++ with muparser
// evaluating the integrand, so that the row compares integrand evaluation. muparser computes in
// double, not in the 80-bit format.
#include "native.h"

#include <bench/support/run_times.h>
#include <engine/func_lib.h>
#include <engine/storage_pool.h>

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace FUNC_LIB::F80_PARSER;

constexpr int SWEEP = 1920;

// x from just above 0 to 3: "^" rejects negative bases, so the sweep stays positive and every
// evaluation succeeds.
std::vector<Float_80> Sweep() {
  std::vector<Float_80> xs;
  for (int i = 0; i < SWEEP; ++i) xs.push_back(0.001L + 3.0L * i / SWEEP);
  return xs;
}

// The expression is called directly, so the compiler inlines it into the sweep.
template <Float_80 (*F)(Float_80)>
void NativeEval(benchmark::State& state) {
  const std::vector<Float_80> xs = Sweep();
  for (auto _ : state) {
    for (Float_80 x : xs) benchmark::DoNotOptimize(F(x));
  }
  state.SetItemsProcessed(state.iterations() * SWEEP);
}

struct EXPRESSION {
  const char* Name;
  const char* Engine;
  const char* MuParser;  // the integrand alone for the integral
  void (*Native)(benchmark::State&);
  bool Integral = false;
  // Native code with std::pow where Native multiplies out whole powers.
  void (*NativePow)(benchmark::State&) = nullptr;
};

constexpr const char* SUM32 = "x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x";

const EXPRESSION EXPRESSIONS[] = {
    {"x", "x", "x", NativeEval<bench_eval::NativeX>},
    {"sin", "sin(x)", "sin(x)", NativeEval<bench_eval::NativeSin>},
    // Arguments of 1e16 .. 3e19, all reduced through the bits of 2/pi.
    {"sin_large", "sin(x*1e19)", "sin(x*1e19)", NativeEval<bench_eval::NativeSinLarge>},
    {"quadratic", "x^2+3*x-1", "x^2+3*x-1", NativeEval<bench_eval::NativeQuadratic>},
    {"trig_exp", "sin(x)*cos(x)+exp(0-x*x)", "sin(x)*cos(x)+exp(0-x*x)", NativeEval<bench_eval::NativeTrig>},
    {"root_log", "sqrt(abs(x))*ln(1+x*x)", "sqrt(abs(x))*ln(1+x*x)", NativeEval<bench_eval::NativeRootLog>},
    {"poly8", "1+2*x+3*x^2+4*x^3+5*x^4+6*x^5+7*x^6+8*x^7+9*x^8",
     "1+2*x+3*x^2+4*x^3+5*x^4+6*x^5+7*x^6+8*x^7+9*x^8", NativeEval<bench_eval::NativePolynomial>,
     false, NativeEval<bench_eval::NativePolynomialPow>},
    {"poly8_mul", "1+2*x+3*x*x+4*x*x*x+5*x*x*x*x+6*x*x*x*x*x+7*x*x*x*x*x*x+8*x*x*x*x*x*x*x+9*x*x*x*x*x*x*x*x",
     "1+2*x+3*x*x+4*x*x*x+5*x*x*x*x+6*x*x*x*x*x+7*x*x*x*x*x*x+8*x*x*x*x*x*x*x+9*x*x*x*x*x*x*x*x",
     NativeEval<bench_eval::NativePolynomial>},
    // A chain longer than the links evaluated in place.
    {"sum32", SUM32, SUM32, NativeEval<bench_eval::NativeSum32>},
    {"integral", "integral(sin(intvar),0,x,16)", "sin(x)", NativeEval<bench_eval::NativeIntegral>, true},
};

struct ENGINE {
  ENGINE() {
    storage_pool::Configure();
    FUNC_LIB::FillDictionary(Dictionary, XCell);
  }
  Float_80 XCell = 0;
  FUNC_DICTIONARY Dictionary;
};

// Built and destroyed by main, so that the pool's report at the end shows real leaks only.
std::optional<ENGINE> TheEngine;

ENGINE& Engine() { return *TheEngine; }

// The first expression of `text`, parsed into `list`, which holds it for as long as it is used.
PARSED_FUNCTION FirstParsed(FUNC_LIST& list, std::string_view text,
                            const FUNC_DICTIONARY& dictionary) {
  list.Parse(text, dictionary);
  PARSED_FUNCTION first;
  list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
    first = f;
    return false;
  });
  return first;
}

void EngineEval(benchmark::State& state, const EXPRESSION& e) {
  ENGINE& engine = Engine();
  FUNC_LIST list;
  const PARSED_FUNCTION function = FirstParsed(list, e.Engine, engine.Dictionary);
  const std::vector<Float_80> xs = Sweep();
  for (auto _ : state) {
    for (Float_80 x : xs) {
      engine.XCell = x;
      benchmark::DoNotOptimize(function.Evaluate());
    }
  }
  state.SetItemsProcessed(state.iterations() * SWEEP);
}

// The same through the tree, as the program evaluated before it compiled its trees.
void TreeEval(benchmark::State& state, const EXPRESSION& e) {
  ENGINE& engine = Engine();
  FUNC_LIST list;
  const PARSED_FUNCTION function = FirstParsed(list, e.Engine, engine.Dictionary);
  const std::vector<Float_80> xs = Sweep();
  const COUNTED_ERRORS raised(nullptr);
  for (auto _ : state) {
    for (Float_80 x : xs) {
      engine.XCell = x;
      benchmark::DoNotOptimize(Evaluate(function.Tree()));
    }
  }
  state.SetItemsProcessed(state.iterations() * SWEEP);
}

void MuParserEval(benchmark::State& state, const EXPRESSION& e) {
  double x = 0;
  mu::Parser parser;
  parser.DefineVar("x", &x);
  parser.SetExpr(e.MuParser);
  const std::vector<Float_80> xs = Sweep();
  for (auto _ : state) {
    for (Float_80 sweepX : xs) {
      if (e.Integral) {
        const auto integrand = [&](Float_80 t) {
          x = static_cast<double>(t);
          return static_cast<Float_80>(parser.Eval());
        };
        benchmark::DoNotOptimize(bench_eval::Trapezoid(integrand, 0, sweepX, 16));
      } else {
        x = static_cast<double>(sweepX);
        benchmark::DoNotOptimize(parser.Eval());
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * SWEEP);
}

// One sample as the drawing takes it, at x = -1 (outside the domain of "^") and at x = 1:
// counted errors (the drawing's path) against raised ones caught as NaN (every other caller's).
void DrawingSample(benchmark::State& state, Float_80 x, bool counted) {
  ENGINE& engine = Engine();
  FUNC_LIST list;
  const PARSED_FUNCTION function = FirstParsed(list, "x^2", engine.Dictionary);
  for (auto _ : state) {
    engine.XCell = x;
    Float_80 y;
    try {
      y = counted ? function.EvaluateCounted().Value : function.Evaluate();
    } catch (...) {
      y = std::numeric_limits<Float_80>::quiet_NaN();
    }
    benchmark::DoNotOptimize(y);
  }
}

// Parsing allocates node by node, so its cost depends on the pool's stack traces: measured
// with the program's settings and with traces off.
void EngineParse(benchmark::State& state, const EXPRESSION& e, int traceFrames) {
  ENGINE& engine = Engine();
  storage_pool::Configure({.TraceFrames = traceFrames});
  for (auto _ : state) {
    FUNC_LIST list;
    list.Parse(e.Engine, engine.Dictionary);
    benchmark::DoNotOptimize(list.Count());
  }
  storage_pool::Configure();
}

// Nanoseconds per evaluation (or per parse, or per single sample) by benchmark name.
std::map<std::string, double> Nanoseconds(
    const std::map<std::string, bench_support::RUN_TIME>& times) {
  std::map<std::string, double> ns;
  for (const auto& [name, time] : times) {
    const bool perCall = name.rfind("parse", 0) == 0 || name.rfind("sample", 0) == 0;
    ns[name] = time.Real / (perCall ? 1 : SWEEP);
  }
  return ns;
}

void PrintSummary(const std::map<std::string, double>& ns) {
  std::printf("\n%-10s %10s %10s %10s %11s %14s %16s %12s %14s\n", "expression", "engine ns",
              "tree ns", "native ns", "muparser ns", "engine/native", "engine/muparser",
              "parse ns", "untraced ns");
  double logNative = 0, logMu = 0, logNativePow = 0;
  int count = 0;
  for (const EXPRESSION& e : EXPRESSIONS) {
    const std::string n = e.Name;
    if (!ns.count("engine/" + n) || !ns.count("native/" + n) || !ns.count("muparser/" + n)) continue;
    const double engine = ns.at("engine/" + n), native = ns.at("native/" + n);
    const double mu = ns.at("muparser/" + n);
    const double parse = ns.count("parse/" + n) ? ns.at("parse/" + n) : NAN;
    const double untraced = ns.count("parse_untraced/" + n) ? ns.at("parse_untraced/" + n) : NAN;
    const double tree = ns.count("tree/" + n) ? ns.at("tree/" + n) : NAN;
    std::printf("%-10s %10.2f %10.2f %10.2f %11.2f %14.3f %16.3f %12.0f %14.0f\n", e.Name, engine,
                tree, native, mu, engine / native, engine / mu, parse, untraced);
    logNative += std::log(engine / native);
    const double nativePow = ns.count("native_pow/" + n) ? ns.at("native_pow/" + n) : native;
    if (nativePow != native) {
      std::printf("%-10s %10s %10s %10.2f %11s %14.3f   (native with std::pow)\n", "", "", "",
                  nativePow, "", engine / nativePow);
    }
    logNativePow += std::log(engine / nativePow);
    logMu += std::log(engine / mu);
    ++count;
  }
  for (const char* path : {"sample_counted/", "sample_raised/"}) {
    const std::string outside = std::string(path) + "x2_outside";
    const std::string inside = std::string(path) + "x2_inside";
    if (ns.count(outside) && ns.count(inside)) {
      std::printf("x^2 sample %-15s outside %8.1f ns  inside %6.1f ns  ratio %7.2f%s\n", path,
                  ns.at(outside), ns.at(inside), ns.at(outside) / ns.at(inside),
                  path[7] == 'c' ? "   (goal <= 3)" : "");
    }
  }
  const auto ratio = [&](const std::string& a, const std::string& b) {
    return ns.count(a) && ns.count(b) ? ns.at(a) / ns.at(b) : NAN;
  };
  std::printf("x^2+3*x-1 against native: %.2fx   (goal <= 3)\n",
              ratio("engine/quadratic", "native/quadratic"));
  std::printf("degree-8 polynomial against native: %.2fx   (goal <= 5)\n",
              ratio("engine/poly8", "native/poly8"));
  // poly8_mul has 44 operators; the cost of evaluating "x" alone is taken off both.
  const std::string mul = "poly8_mul";
  if (ns.count("engine/" + mul) && ns.count("muparser/" + mul) && ns.count("engine/x") &&
      ns.count("muparser/x")) {
    const double engine = (ns.at("engine/" + mul) - ns.at("engine/x")) / 44;
    const double mu = (ns.at("muparser/" + mul) - ns.at("muparser/x")) / 44;
    std::printf("arithmetic per node (poly8_mul less x): engine %.2f ns, muparser %.2f ns: "
                "%.2fx   (goal <= 1.5)\n", engine, mu, engine / mu);
  }
  if (ns.count("engine/poly8") && ns.count("engine/poly8_mul")) {
    std::printf("poly8 written with ^ against *: %.2fx   (goal <= 3)\n",
                ns.at("engine/poly8") / ns.at("engine/poly8_mul"));
  }
  if (count == 0) return;
  std::printf("%-10s %10s %10s %10s %11s %14.3f %16.3f\n", "geomean", "", "", "", "",
              std::exp(logNative / count), std::exp(logMu / count));
  std::printf("%-10s %10s %10s %10s %11s %14.3f   (native with std::pow)\n", "geomean", "", "", "",
              "", std::exp(logNativePow / count));
}

void RegisterAll() {
  for (const bool counted : {true, false}) {
    const std::string path = counted ? "sample_counted/" : "sample_raised/";
    benchmark::RegisterBenchmark((path + "x2_outside").c_str(), DrawingSample, -1.0L, counted);
    benchmark::RegisterBenchmark((path + "x2_inside").c_str(), DrawingSample, 1.0L, counted);
  }
  for (const EXPRESSION& e : EXPRESSIONS) {
    const std::string n = e.Name;
    benchmark::RegisterBenchmark(("engine/" + n).c_str(), EngineEval, e);
    benchmark::RegisterBenchmark(("tree/" + n).c_str(), TreeEval, e);
    benchmark::RegisterBenchmark(("native/" + n).c_str(), e.Native);
    if (e.NativePow) benchmark::RegisterBenchmark(("native_pow/" + n).c_str(), e.NativePow);
    benchmark::RegisterBenchmark(("muparser/" + n).c_str(), MuParserEval, e);
    benchmark::RegisterBenchmark(("parse/" + n).c_str(), EngineParse, e,
                                 storage_pool::MAX_TRACE_FRAMES);
    benchmark::RegisterBenchmark(("parse_untraced/" + n).c_str(), EngineParse, e, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  TheEngine.emplace();
  bench_support::TIMES_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(Nanoseconds(reporter.Times));
  benchmark::Shutdown();
  TheEngine.reset();
  storage_pool::PrintReport();
  return 0;
}
