// A drawing's yields on a fake clock whose every read is noted: the clock is read only where a
// yield hands control to the windows, which happens about every YIELD_INTERVAL_US of work
// whatever a step of the drawing costs, and at once at the start of a drawing.
#include <tests/app/app_fixture.h>

#include <app/long_work.h>
#include <winapi/strings.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace APP_TESTS {
namespace {

using long_work::YIELD_INTERVAL_US;
using main_window::State;

std::int64_t FakeNanoseconds = 0;
std::vector<std::int64_t> Reads;  // the fake time of each read, in microseconds

std::int64_t NotedClock() {
  Reads.push_back(FakeNanoseconds / 1000);
  return Reads.back();
}

// `steps` steps of `cost` nanoseconds each, a yield after every one.
void Work(std::int64_t steps, std::int64_t cost) {
  for (std::int64_t n = 0; n < steps; ++n) {
    FakeNanoseconds += cost;
    long_work::Yield();
  }
}

class YieldTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (IsSkipped()) return;
    long_work::Install(NotedClock);
    Reads.clear();
  }
};

TEST_F(YieldTest, ClockIsReadAboutEveryQuarterMillisecondOfWork) {
  constexpr std::int64_t WORK_NS = 200'000'000;  // 200 ms of drawing
  for (const std::int64_t cost : {100, 1'000, 40'000, 1'000'000}) {
    long_work::StartYields();
    Reads.clear();
    Work(WORK_NS / cost, cost);
    ASSERT_GT(Reads.size(), 20u) << cost;
    // The stride is learnt within the first dozen hand-overs; from then on they are spaced
    // by half to twice the interval, or by one step where a step takes longer.
    for (std::size_t n = 16; n < Reads.size(); ++n) {
      const std::int64_t gap = Reads[n] - Reads[n - 1];
      EXPECT_GE(gap, YIELD_INTERVAL_US / 2) << cost << " ns a step, read " << n;
      EXPECT_LE(gap, std::max<std::int64_t>(2 * YIELD_INTERVAL_US, cost / 1000))
          << cost << " ns a step, read " << n;
    }
  }
}

// After a cheap drawing has made the stride long, a costly one hands over at its first step,
// and the windows answer then: a character posted to the expression edit is typed.
TEST_F(YieldTest, NewDrawingHandsOverAtItsFirstStep) {
  Work(1'000'000, 100);
  const std::string before = WINAPI::STRINGS::GetText(State.ExpressionEdit);
  PostMessageW(State.ExpressionEdit, WM_CHAR, 'q', 0);
  long_work::StartYields();
  const std::size_t reads = Reads.size();
  Work(1, 1'000'000);
  EXPECT_EQ(Reads.size(), reads + 1);
  const std::string after = WINAPI::STRINGS::GetText(State.ExpressionEdit);
  EXPECT_EQ(after.size(), before.size() + 1) << after;
  EXPECT_NE(after.find('q'), std::string::npos) << after;
}

}  // namespace
}  // namespace APP_TESTS
