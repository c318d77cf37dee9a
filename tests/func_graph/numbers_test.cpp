/*
 * Checks the conversion of Float_80 values to int32 and to decimal text. Rounding is tested with
 * hand-picked values and then against a slower reference built on std::trunc, which is fed
 * borderline values and a repeatable pseudo-random sequence. The checked and unchecked roundings
 * must agree inside the int32 range and differ outside it, where one returns an empty optional and
 * the other a substitute value. The text tests are a table of exact strings that pins the points
 * where the notation changes.
 */
#include <func_graph/numbers.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

using FUNC_GRAPH::FLOAT_TO_TEXT;
using FUNC_GRAPH::ROUND_TO_INT;
using FUNC_GRAPH::TRY_ROUND_TO_INT;

constexpr Float_80 NAN_80 = std::numeric_limits<Float_80>::quiet_NaN();
constexpr Float_80 INF_80 = std::numeric_limits<Float_80>::infinity();
// The largest Float_80 below 0.5: adding 0.5 to it rounds up to 1.
constexpr Float_80 BELOW_HALF = 0x1p-1L - 0x1p-65L;

struct ROUND_CASE {
  Float_80 Value;
  int32_t Expected;
};

// Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3. The range limit applies to the
// rounded result: 2147483647.4 lies above the largest int32 but still rounds to it. The lowest
// int32 is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
TEST(RoundToInt, RoundsToNearestWithHalvesAwayFromZero) {
  const ROUND_CASE cases[] = {
      {149.5L, 150},  {-0.5L, -1},        {0.49999L, 0},       {2.5L, 3},
      {-2.5L, -3},    {0.5L, 1},          {0.0L, 0},           {-0.0L, 0},
      {1.4999L, 1},   {-1.5001L, -2},     {BELOW_HALF, 0},     {-BELOW_HALF, 0},
      {2147483647.4L, 2147483647},        {-2147483648.4L, -2147483647 - 1},
  };
  for (const ROUND_CASE& c : cases) {
    EXPECT_EQ(ROUND_TO_INT(c.Value), c.Expected) << static_cast<double>(c.Value);
    // An empty optional never equals a number, so this also proves that the value was accepted.
    EXPECT_EQ(TRY_ROUND_TO_INT(c.Value), c.Expected) << static_cast<double>(c.Value);
  }
}

// The rounding as first written, through the library's truncation: the fast routine must
// agree with it bit for bit.
std::optional<int32_t> LibraryRounding(Float_80 v) {
  // NaN has to leave first: it would pass both range comparisons below, and casting it to an
  // integer is undefined.
  if (std::isnan(v)) return std::nullopt;
  // Adding exactly 0.5 would turn BELOW_HALF into 1. With BELOW_HALF added instead, BELOW_HALF
  // gives 1 - 2^-64, which truncates to 0, while 0.5 gives a tie that rounds to 1.
  const Float_80 t = std::trunc(v >= 0 ? v + BELOW_HALF : v - BELOW_HALF);
  // Tested after truncation, so 2147483647.4 passes as 2147483647, while 2147483647.5 has become
  // 2147483648 and is refused.
  if (t < -2147483648.0L || t > 2147483647.0L) return std::nullopt;
  return static_cast<int32_t>(t);
}

void ExpectLibraryRounding(Float_80 v) {
  const std::optional<int32_t> expected = LibraryRounding(v);
  EXPECT_EQ(TRY_ROUND_TO_INT(v), expected) << static_cast<double>(v);
  // Without an expected value only the checked routine is compared; the unchecked one substitutes
  // a number there.
  if (expected) {
    EXPECT_EQ(ROUND_TO_INT(v), *expected) << static_cast<double>(v);
  }
}

TEST(RoundToInt, AgreesWithTheLibraryTruncation) {
  // Halves and their neighbours, both signs, from 0 to the ends of the int32 range.
  for (Float_80 whole : {0.0L, 1.0L, 2.0L, 3.0L, 149.0L, 1023.0L, 1024.0L, 65535.0L, 16777216.0L,
                         1073741823.0L, 1073741824.0L, 2147483646.0L, 2147483647.0L,
                         2147483648.0L, 4294967296.0L}) {
    for (Float_80 fraction : {0.0L, 0.5L, 0.25L, 0.75L}) {
      for (Float_80 sign : {1.0L, -1.0L}) {
        const Float_80 v = sign * (whole + fraction);
        // The adjacent representable values catch an error of a single bit: just below
        // 2147483647.5 the result still fits, at 2147483647.5 it no longer does.
        for (Float_80 near : {v, std::nextafter(v, -INF_80), std::nextafter(v, INF_80)}) {
          ExpectLibraryRounding(near);
        }
      }
    }
  }
  for (Float_80 v : {BELOW_HALF, -BELOW_HALF, 0x1p-16000L, -0x1p-16000L, 1e300L, -1e300L,
                     0x1p62L, -0x1p62L, 0x1p63L, -0x1p64L, -2147483649.0L, -2147483648.5L}) {
    ExpectLibraryRounding(v);
  }
  // Random bit patterns over every exponent that reaches the int32 range.
  std::uint64_t state = 88172645463325252u;
  for (int i = 0; i < 200000; ++i) {
    // A xorshift step: a nonzero state never becomes zero, and the fixed seed gives the same
    // values on each run, so a failure can be repeated.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Ranges from -8 to 31, that is from magnitudes below 1/128, which round to 0, up to those of
    // 2^31 and more.
    const int exponent = int(state % 40) - 8;
    // Setting the top bit puts the integer in 2^63 .. 2^64 - 1, which the 64-bit significand holds
    // exactly. Scaling then gives a magnitude from 2^exponent up to, but not including,
    // 2^(exponent + 1).
    const Float_80 magnitude = std::ldexp(Float_80(state | 0x8000000000000000u), exponent - 63);
    ExpectLibraryRounding(state & 1 ? magnitude : -magnitude);
  }
}

TEST(RoundToInt, CheckedVariantRefusesNaNAndValuesBeyondInt32) {
  // The two finite values ending in .5 are the first on each side to fail, since they round to
  // 2147483648 and -2147483649.
  for (Float_80 v : {NAN_80, INF_80, -INF_80, 2147483647.5L, -2147483648.5L, 1e30L, -1e4000L}) {
    EXPECT_FALSE(TRY_ROUND_TO_INT(v).has_value()) << static_cast<double>(v);
  }
}

TEST(RoundToInt, UncheckedVariantSaturatesAndMapsNaNToZero) {
  EXPECT_EQ(ROUND_TO_INT(NAN_80), 0);
  EXPECT_EQ(ROUND_TO_INT(2147483647.5L), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ROUND_TO_INT(INF_80), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ROUND_TO_INT(-1e30L), std::numeric_limits<int32_t>::min());
}

struct TEXT_CASE {
  Float_80 Value;
  const char* Expected;
};

TEST(FloatToText, WritesTheShortestUsualDecimalText) {
  // Rows sit in pairs on both sides of a limit. 1 + 1e-16 counts as whole, 1 + 1e-14 does not. A
  // third of 1e-12 uses up both 18 digits and 30 decimals; a third of 1e-13 has one more leading
  // zero and keeps only 17 digits. 1.5e-20 stays fixed, 1e-20 turns scientific. Negative zero and
  // negative NaN lose their sign.
  const TEXT_CASE cases[] = {
      // Whole numbers, including those within a relative 1e-15 of one.
      {0.0L, "0"},
      {-0.0L, "0"},
      {5.0L, "5"},
      {-3.0L, "-3"},
      {10.0L, "10"},
      {2147483647.0L, "2147483647"},
      {-2147483647.0L, "-2147483647"},
      {1.0L + 1e-16L, "1"},
      {1000000.0L - 1e-10L, "1000000"},
      // Fixed form: 30 decimals, or 18 significant digits where that keeps fewer.
      {2.5L, "2.5"},
      {-0.5L, "-0.5"},
      {0.1L, "0.1"},
      {1.0L / 3.0L, "0.333333333333333333"},
      {-2.0L / 3.0L, "-0.666666666666666667"},
      {0.2L * 3.0L, "0.6"},
      {1e-5L, "0.00001"},
      {1.0L + 1e-14L, "1.00000000000001"},
      {3.14159265358979323846L, "3.14159265358979324"},
      {123456.789L, "123456.789"},
      {2147483646.5L, "2147483646.5"},
      {1e-12L, "0.000000000001"},
      {1.0L / 3.0L * 1e-12L, "0.000000000000333333333333333333"},
      {1.0L / 3.0L * 1e-13L, "0.000000000000033333333333333333"},
      {1.5e-20L, "0.000000000000000000015"},
      {-1.5e-20L, "-0.000000000000000000015"},
      // Scientific form: beyond the int32 range, at or below 1e-20.
      {1e10L, "1E+10"},
      {3e9L, "3E+09"},
      {2147483648.0L, "2.147483648E+09"},
      {-1e10L / 3.0L, "-3.33333333333333333E+09"},
      {1.5e-21L, "1.5E-21"},
      {-2.5e-21L, "-2.5E-21"},
      {1e-20L, "1E-20"},
      {1e4000L, "1E+4000"},
      {std::numeric_limits<Float_80>::denorm_min(), "3.6451995318824746E-4951"},
      {std::numeric_limits<Float_80>::max(), "1.18973149535723177E+4932"},
      // No number.
      {NAN_80, "NaN********************"},
      {-NAN_80, "NaN********************"},
      {INF_80, "+Inf*******************"},
      {-INF_80, "-Inf*******************"},
  };
  for (const TEXT_CASE& c : cases) {
    EXPECT_EQ(FLOAT_TO_TEXT(c.Value), c.Expected) << static_cast<double>(c.Value);
  }
}

}  // namespace
