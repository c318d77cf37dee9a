// The time of every run a benchmark program made, kept by the run's name for the ratios that it
// prints after its table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench_support {

// Per iteration, in the benchmark's own time unit.
struct RUN_TIME {
  double Real = 0;
  double Cpu = 0;
};

// Console output as usual, and the times of each run: of the run itself or, with
// --benchmark_repetitions, of the median, which then stands for the name. Runs that failed
// are left out.
class TIMES_REPORTER : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      Times[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
  }
  std::map<std::string, RUN_TIME> Times;
};

}  // namespace bench_support
