// PLATFORM::Start: the driver VENDRIX_DRIVER names, without case, and the refusal of a name no
// driver has. The SDL driver's own start is tested on a real display (tests/platform/sdl).
#include <platform/driver.h>
#include <platform/drivers/drivers.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class DriversTest : public ::testing::Test {
 protected:
  void TearDown() override {
    PLATFORM::Stop();
    unsetenv(PLATFORM::DRIVER_VARIABLE);
  }
  static void Ask(const char* name) { setenv(PLATFORM::DRIVER_VARIABLE, name, 1); }
};

TEST_F(DriversTest, TheDesktopComesFirstAndTheHeadlessDisplayOnlyWhenAskedFor) {
  ASSERT_GE(PLATFORM::Drivers().size(), 2u);
  EXPECT_EQ(PLATFORM::Drivers()[0].Name, "sdl");
  EXPECT_FALSE(PLATFORM::Drivers()[0].OnRequestOnly);
  bool headless = false;
  for (const PLATFORM::DRIVER_BOOTSTRAP& driver : PLATFORM::Drivers()) {
    if (driver.Name == "headless") headless = driver.OnRequestOnly;
  }
  EXPECT_TRUE(headless) << "the headless display is chosen only by name";
}

TEST_F(DriversTest, TheNamedDriverIsStartedAndStopped) {
  for (const char* name : {"headless", "HEADLESS", "HeadLess"}) {
    Ask(name);
    std::string reason;
    ASSERT_TRUE(PLATFORM::Start(reason)) << name << ": " << reason;
    EXPECT_EQ(PLATFORM::StartedDriver(), "headless") << name;
    EXPECT_EQ(PLATFORM::Driver().ScreenSize().cx, 1920) << name;
    // The system classes are registered: a (top-level) button can be made.
    const HWND button = CreateWindowExW(0, u"button", u"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                        nullptr, nullptr, nullptr);
    EXPECT_NE(button, nullptr) << name;
    std::string again;
    EXPECT_TRUE(PLATFORM::Start(again)) << "starting again while started does nothing";
    PLATFORM::Stop();
    EXPECT_EQ(PLATFORM::StartedDriver(), "") << name;
  }
}

TEST_F(DriversTest, ANameOfNoDriverIsRefusedWithTheNames) {
  Ask("x11");
  std::string reason;
  EXPECT_FALSE(PLATFORM::Start(reason));
  EXPECT_EQ(reason, "VENDRIX_DRIVER=x11 names no display driver (there are sdl, headless)");
  EXPECT_EQ(PLATFORM::StartedDriver(), "");
  PLATFORM::CloseFromAnyThread(nullptr);  // nothing started: nothing to do
}

}  // namespace
