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

inline std::chrono::steady_clock::time_point Deadline;
inline FUNC_LIB::POLL_HOOK ProgramHook = nullptr;  // the program's own hook, asked after ours

// Once the input's time is up the evaluation is interrupted (EINTERRUPTED), as the program
// interrupts one that has become useless; until then the program's hook has its say.
inline bool PollDeadline() {
  if (std::chrono::steady_clock::now() > Deadline) return true;
  return ProgramHook != nullptr && ProgramHook();
}

// Integrals of this input may run for `budget` from now on.
inline void StartBudget(std::chrono::milliseconds budget) {
  Deadline = std::chrono::steady_clock::now() + budget;
  const FUNC_LIB::POLL_HOOK replaced = FUNC_LIB::SetPollHook(PollDeadline);
  if (replaced != PollDeadline) ProgramHook = replaced;
}

[[noreturn]] inline void Finding(const char* target, const char* what) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

}  // namespace FUZZ
