// The desktop scale from VENDRIX_SCALE, the X resources and the screen's dpi.
#include <platform/sdl/scale.h>

#include <gtest/gtest.h>

namespace {

using namespace PLATFORM::SDL;

TEST(DesktopScale, VariableIsAWholeNumberInRange) {
  struct CASE {
    const char* Text;
    int Scale;
  };
  for (const CASE& c : {CASE{"1", 1}, CASE{"2", 2}, CASE{"8", 8}, CASE{"0", 0}, CASE{"9", 0},
                        CASE{"-2", 0}, CASE{"2.5", 0}, CASE{"2x", 0}, CASE{"", 0},
                        CASE{"two", 0}, CASE{"99999999999999999999", 0}}) {
    EXPECT_EQ(ParseScale(c.Text), c.Scale) << '"' << c.Text << '"';
  }
  EXPECT_EQ(ParseScale(nullptr), 0);
}

TEST(DesktopScale, XftDpiIsFoundOnItsOwnLine) {
  struct CASE {
    const char* Resources;
    double Dpi;
  };
  for (const CASE& c : {CASE{"Xft.dpi:\t192\n", 192}, CASE{"Xft.dpi: 144.5", 144.5},
                        CASE{"*background:\tgrey\nXft.dpi:\t288\nXft.hinting:\t1\n", 288},
                        CASE{"Xft.hinting:\t1\n", 0}, CASE{"Xft.dpi:\tbig\n", 0},
                        CASE{"MyXft.dpi:\t192\n", 0}, CASE{"", 0}}) {
    EXPECT_EQ(XftDpi(c.Resources), c.Dpi) << c.Resources;
  }
  EXPECT_EQ(XftDpi(nullptr), 0);
}

TEST(DesktopScale, NinetySixDpiAStepFromTwoTimes) {
  struct CASE {
    double Dpi;
    int Scale;
  };
  for (const CASE& c : {CASE{0, 1}, CASE{96, 1}, CASE{191.9, 1}, CASE{192, 2}, CASE{287, 2},
                        CASE{288, 3}, CASE{100000, MAX_SCALE}}) {
    EXPECT_EQ(ScaleForDpi(c.Dpi), c.Scale) << c.Dpi;
  }
}

TEST(DesktopScale, UnscaledRoundsTowardsMinusInfinity) {
  EXPECT_EQ(Unscaled(5, 2), 2);
  EXPECT_EQ(Unscaled(4, 2), 2);
  EXPECT_EQ(Unscaled(0, 3), 0);
  EXPECT_EQ(Unscaled(-1, 2), -1);
  EXPECT_EQ(Unscaled(-2, 2), -1);
  EXPECT_EQ(Unscaled(-3, 2), -2);
}

}  // namespace
