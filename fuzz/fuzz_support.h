// What the fuzz targets share: a time budget for each input, enforced through the integral's
// poll, and the report of a finding.
#pragma once

#include <engine/func_lib.h>
#include <engine/named_error.h>
#include <engine/storage_pool.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace FUZZ {

// Raised by the poll once the input's time is up; the target catches it like an expected error.
struct ETIME_UP : NAMED<"ETIME_UP"> {};

inline std::chrono::steady_clock::time_point Deadline;
inline unsigned PollCount = 0;

// The clock is read every 64 samples: a sample of a small integrand costs well under a
// microsecond.
inline void PollDeadline() {
  if (++PollCount % 64 != 0) return;
  if (std::chrono::steady_clock::now() > Deadline) throw ETIME_UP();
}

// Integrals of this input may run for `budget` from now on.
inline void StartBudget(std::chrono::milliseconds budget) {
  Deadline = std::chrono::steady_clock::now() + budget;
  FUNC_LIB::IntegralPoll = PollDeadline;
}

[[noreturn]] inline void Finding(const char* target, const char* what) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

}  // namespace FUZZ
