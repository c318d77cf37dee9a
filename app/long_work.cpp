/*
 * Keeps the windows answering during computations and stops those no longer wanted. Poll and Yield
 * both pump messages and share LastPump; running jobs form a stack linked through Below, and its
 * top one decides Poll's answer. COMMAND wraps its work in such a job and repeats it on request.
 * Install must come first, since Clock is called unchecked.
 */
#include <app/long_work.h>

#include <engine/func_lib.h>
#include <winapi/forms.h>

#include <algorithm>
#include <chrono>

namespace long_work {

namespace {

LONG_WORK_STATE Module;

std::int64_t SteadyMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

const LONG_WORK_STATE& State = Module;

void Install(CLOCK clock) {
  Module.Clock = clock != nullptr ? clock : SteadyMicroseconds;
  Module.LastPump = Module.Clock();
  FUNC_LIB::SetPollHook(Poll);
}

bool Poll() {
  const std::int64_t now = Module.Clock();
  if (now - Module.LastPump >= PUMP_INTERVAL_US) {
    // Set before pumping, as a handler may compute and poll too; with the old time it would pump
    // again at once.
    Module.LastPump = now;
    WINAPI::FORMS::ProcessMessages();
  }
  return Module.Top != nullptr && Module.Top->Useless();
}

void Yield() {
  if (--Module.YieldsLeft > 0) return;
  const std::int64_t now = Module.Clock();
  const std::int64_t spent = now - Module.LastPump;
  std::int64_t stride = Module.YieldStride;
  if (spent < YIELD_INTERVAL_US / 2) {
    stride = std::min<std::int64_t>(2 * stride, MAX_YIELD_STRIDE);
  } else if (spent > 2 * YIELD_INTERVAL_US) {
    // A stride of 100 that took 1000 microseconds becomes 100 * 250 / 1000 = 25; the floor of 1
    // keeps it from reaching zero.
    stride = std::max<std::int64_t>(stride * YIELD_INTERVAL_US / spent, 1);
  }
  Module.YieldStride = std::int32_t(stride);
  Module.YieldsLeft = Module.YieldStride;
  Module.LastPump = now;
  WINAPI::FORMS::ProcessMessages();
}

void StartYields() {
  Module.YieldStride = 1;
  Module.YieldsLeft = 1;
}

void EndAll() { Module.Ending = true; }

JOB::JOB(Float_80& xCell, bool (*useless)())
    : XCell(xCell),
      SavedX(xCell),
      SavedIntegrationVariable(FUNC_LIB::IntegrationCell()),
      UselessTest(useless),
      Below(Module.Top) {
  Module.Top = this;
}

JOB::~JOB() {
  Module.Top = Below;
  if (Below == nullptr) return;
  XCell = SavedX;
  FUNC_LIB::IntegrationCell() = SavedIntegrationVariable;
}

bool JOB::Useless() const {
  return Stopped || Module.Ending || (UselessTest != nullptr && UselessTest());
}

bool COMMAND::Run(Float_80& xCell, bool (*work)()) {
  if (Current != nullptr) {
    Again = true;
    Current->Interrupt();
    return false;
  }
  // Also runs when an error leaves the loop, where Current would otherwise point to a destroyed
  // job.
  struct RUN_GUARD {
    COMMAND& Command;
    ~RUN_GUARD() {
      Command.Current = nullptr;
      Command.Again = false;
    }
  } guard{*this};
  bool completed = false;
  do {
    Again = false;
    JOB job(xCell);
    Current = &job;
    try {
      completed = work();
    } catch (const FUNC_LIB::EINTERRUPTED&) {
      completed = false;
    } catch (...) {
      if (!Again) throw;
    }
    Current = nullptr;
  } while (Again && !Module.Ending);
  return completed && !Module.Ending;
}

void COMMAND::Cancel() {
  if (Current == nullptr) return;
  // Drops a rerun already requested as well, so the loop in Run can end.
  Again = false;
  Current->Interrupt();
}

}  // namespace long_work
