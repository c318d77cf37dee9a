// Long computations of the windows: the engine's poll hook, which lets the windows answer while
// an evaluation runs and interrupts the evaluation once what it computes has become useless.
//
// Every computation that evaluates trees is a JOB on the stack while it runs. There is one
// thread, so a handler that runs inside a poll and starts a computation of its own runs it on
// top of the one that polled: the lower one resumes when that has ended. A job is interrupted
// (EINTERRUPTED raised at its next poll) when it has been asked to stop or when its own test
// says it has become useless, and every job once the program is ending. Jobs interrupt only
// themselves: one that is not on top is interrupted when it polls again.
//
//   long_work::Install();                     // once, before the first evaluation
//   long_work::JOB job(xCell, StillUseful);   // around one computation
#pragma once

#include <engine/float_80.h>

#include <cstdint>

namespace long_work {

// Microseconds of a monotonic clock.
using CLOCK = std::int64_t (*)();

// While a computation runs, queued messages are handled at least this often.
inline constexpr std::int64_t PUMP_INTERVAL_US = 5'000;

// A drawing's yields hand control to the windows about this often, and read the clock only
// then; at most MAX_YIELD_STRIDE yields pass between two hand-overs, however cheap they are.
inline constexpr std::int64_t YIELD_INTERVAL_US = 250;
inline constexpr std::int32_t MAX_YIELD_STRIDE = 4096;

class JOB;

struct LONG_WORK_STATE {
  CLOCK Clock = nullptr;         // the steady clock unless a test gave another
  std::int64_t LastPump = 0;     // when the queued messages were last handled
  std::int32_t YieldStride = 1;  // yields from one hand-over to the next
  std::int32_t YieldsLeft = 1;   // before the next hand-over
  JOB* Top = nullptr;            // the innermost computation running
  bool Ending = false;           // the program ends: every computation is useless
};

// The module's state, for reading; only this module writes it.
extern const LONG_WORK_STATE& State;

// Installs the poll hook in the engine, with the steady clock or the one given.
void Install(CLOCK clock = nullptr);

// The poll hook: handles the queued messages when PUMP_INTERVAL_US has passed since it last
// did, then answers whether the innermost job is to be interrupted.
bool Poll();

// The yield of a drawing, called after each of its small steps: every YieldStride calls it
// reads the clock and handles the queued messages. The stride doubles while less than half of
// YIELD_INTERVAL_US passes from one hand-over to the next and shrinks in proportion when more
// than twice that does, so that a step costs no clock read and the windows still answer within
// a fraction of a millisecond of work. StartYields begins a drawing whose steps may cost more
// than the last one's: its first call hands over, and the stride is learnt again.
void Yield();
void StartYields();

// The program is ending: every job, running or started from now on, is interrupted.
void EndAll();

// One computation. One that runs on top of another puts the x cell and the integration
// variable back as they were when it began, whether it completed or was interrupted, so the
// one below goes on with its own values; the outermost leaves them as its work left them.
class JOB {
 public:
  // useless (or none) is asked at every poll of this job; true interrupts it.
  explicit JOB(Float_80& xCell, bool (*useless)() = nullptr);
  JOB(const JOB&) = delete;
  JOB& operator=(const JOB&) = delete;
  ~JOB();

  void Interrupt() { Stopped = true; }
  bool Useless() const;

 private:
  Float_80& XCell;
  Float_80 SavedX;
  Float_80 SavedIntegrationVariable;
  bool (*UselessTest)();
  bool Stopped = false;
  JOB* Below;
};

// A command whose running computation a new request makes useless (the calculator's Calculate,
// the points window's Accept). Run runs the work at once; when the command is already running
// further down the stack, it interrupts that run instead and has the work run again, from the
// start, once the interrupted run has unwound. Cancel interrupts a run without another.
class COMMAND {
 public:
  COMMAND() = default;
  COMMAND(const COMMAND&) = delete;
  COMMAND& operator=(const COMMAND&) = delete;

  // Each run is a JOB keeping xCell. The result is the work's when it ran to its end in this
  // call, else false. Errors of the work other than EINTERRUPTED pass to the caller, unless a
  // newer request is waiting: that one runs instead.
  bool Run(Float_80& xCell, bool (*work)());
  void Cancel();
  bool Running() const { return Current != nullptr; }

 private:
  JOB* Current = nullptr;
  bool Again = false;
};

}  // namespace long_work
