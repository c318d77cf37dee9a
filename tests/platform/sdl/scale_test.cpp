// The desktop scale from VENDRIX_SCALE, the X resources and the screen's dpi, and how program
// pixels map to native ones at it.
#include <platform/sdl/scale.h>

#include <gtest/gtest.h>

namespace {

using namespace PLATFORM::SDL;

TEST(DesktopScale, VariableIsANumberInRangeInQuarterSteps) {
  struct CASE {
    const char* Text;
    int Quarters;
  };
  for (const CASE& c : {CASE{"1", 4}, CASE{"2", 8}, CASE{"8", 32}, CASE{"1.5", 6},
                        CASE{"2.25", 9}, CASE{"1.75", 7}, CASE{"0", 0}, CASE{"0.5", 0},
                        CASE{"9", 0}, CASE{"8.25", 0}, CASE{"-2", 0}, CASE{"1.3", 0},
                        CASE{"2x", 0}, CASE{"", 0}, CASE{" 2", 0}, CASE{"two", 0},
                        CASE{"nan", 0}, CASE{"inf", 0}, CASE{"99999999999999999999", 0}}) {
    EXPECT_EQ(ParseScale(c.Text), c.Quarters) << '"' << c.Text << '"';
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

TEST(DesktopScale, TwentyFourDpiAQuarterFromOneAndAQuarter) {
  struct CASE {
    double Dpi;
    int Quarters;
  };
  for (const CASE& c : {CASE{0, 4}, CASE{96, 4}, CASE{119.9, 4}, CASE{120, 5}, CASE{144, 6},
                        CASE{167.9, 6}, CASE{192, 8}, CASE{288, 12}, CASE{100000, 32}}) {
    EXPECT_EQ(ScaleForDpi(c.Dpi), c.Quarters) << c.Dpi;
  }
}

// Native(v) is the first native pixel of program pixel v; Program maps every native pixel of
// it back to v, rounding towards minus infinity for pointers left of or above a window.
TEST(DesktopScale, ProgramAndNativePixelsMapBothWays) {
  for (int quarters : {4, 5, 6, 8, 9, 12}) {
    const SCALE scale{quarters};
    for (int v = -20; v <= 20; ++v) {
      EXPECT_EQ(scale.Program(scale.Native(v)), v) << quarters << " " << v;
      EXPECT_EQ(scale.Program(scale.Native(v + 1) - 1), v) << quarters << " " << v;
    }
  }
  const SCALE half{6};
  EXPECT_EQ(half.Native(600), 900);
  EXPECT_EQ(half.Native(301), 452);
  EXPECT_EQ(half.Program(-1), -1);
  EXPECT_EQ(SCALE{8}.Program(-3), -2);
  EXPECT_EQ(half.Text(), "1.5");
  EXPECT_EQ(SCALE{9}.Text(), "2.25");
  EXPECT_EQ(SCALE{12}.Text(), "3");
}

// At 1.5 two program pixels make three native ones: the first all of the one, the second half
// of each, the third all of the other; the weights of a span always add up to the whole.
TEST(DesktopScale, ANativePixelIsSpannedByAtMostTwoProgramPixels) {
  struct CASE {
    int Quarters, Native, First, Weight;
  };
  for (const CASE& c : {CASE{6, 0, 0, 4}, CASE{6, 1, 0, 2}, CASE{6, 2, 1, 4}, CASE{6, 3, 2, 4},
                        CASE{5, 0, 0, 4}, CASE{5, 1, 0, 1}, CASE{5, 4, 3, 4}, CASE{7, 1, 0, 3},
                        CASE{7, 2, 1, 4}, CASE{7, 3, 1, 2}}) {
    const SPAN span = SCALE{c.Quarters}.Span(c.Native);
    EXPECT_EQ(span.First, c.First) << c.Quarters << " " << c.Native;
    EXPECT_EQ(span.Weight, c.Weight) << c.Quarters << " " << c.Native;
  }
}

// A window of 600 x 300 with a frame of 16 x 39 on a 1920 x 1080 screen: 3 is the largest
// whole scale it fits at; a scale that fits is kept, a fraction that does not goes to a whole
// one, and 1 when nothing fits.
TEST(DesktopScale, TheScaleIsLoweredUntilTheWindowFits) {
  struct CASE {
    int Asked, Width, Height, Expected;
  };
  for (const CASE& c : {CASE{16, 1920, 1080, 12}, CASE{12, 1920, 1080, 12},
                        CASE{13, 1920, 1080, 12}, CASE{6, 1920, 1080, 6}, CASE{14, 1920, 1080, 12},
                        CASE{8, 1280, 1024, 8}, CASE{10, 1280, 1024, 8}, CASE{8, 1200, 600, 4},
                        CASE{4, 400, 300, 4}, CASE{32, 3840, 2160, 24}}) {
    EXPECT_EQ(FittingScale({c.Asked}, 600, 300, 16, 39, c.Width, c.Height).Quarters, c.Expected)
        << c.Asked << " on " << c.Width << "x" << c.Height;
  }
  EXPECT_EQ(FittingScale({16}, 0, 0, 16, 39, 100, 100).Quarters, 16);
}

}  // namespace
