#include <engine/func_lib.h>
#include <engine/parser.h>
#include <func_graph/axes.h>
#include <func_graph/curves.h>
#include <platform/handles.h>
#include <tests/func_graph/canvas.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace FUNC_GRAPH;
using FUNC_GRAPH_TESTS::CANVAS;
using FUNC_GRAPH_TESTS::WHITE;

constexpr COLORREF OLIVE = 0x008888;
constexpr Float_80 NaN = std::numeric_limits<Float_80>::quiet_NaN();

struct COUNTED {
  EVAL_CALLBACK Function;
  int Calls = 0;
  EVAL_CALLBACK Callback() {
    return [this](Float_80 x) {
      ++Calls;
      return Function(x);
    };
  }
};

// A typed expression of x, evaluated the way the main window does: x into the cell, then the
// tree. Evaluation errors (sqrt of a negative number, 1/0) escape as the engine raises them.
class EXPRESSION {
 public:
  explicit EXPRESSION(std::string_view text) {
    FUNC_LIB::FillDictionary(Dictionary, XCell);
    List.Parse(text, Dictionary);
    List.ForEach([this](FUNC_LIB::F80_PARSER::PARSED_FUNCTION& function, std::int32_t) {
      Function = &function;
      return false;
    });
  }
  EXPRESSION(const EXPRESSION&) = delete;
  EXPRESSION& operator=(const EXPRESSION&) = delete;

  EVAL_CALLBACK Callback() {
    return [this](Float_80 x) {
      XCell = x;
      return Function->Evaluate();
    };
  }

 private:
  Float_80 XCell = 0;
  FUNC_LIB::FUNC_DICTIONARY Dictionary;
  FUNC_LIB::F80_PARSER::FUNC_LIST List;
  FUNC_LIB::F80_PARSER::PARSED_FUNCTION* Function = nullptr;
};

bool Draw(CANVAS& canvas, const GRAPH_VIEW& view, const EVAL_CALLBACK& f,
          const DOT_PATTERN& pattern = DASH_PATTERNS[1], const YIELD_CALLBACK& yield = {}) {
  return DRAW_FUNC(canvas.Dc(), view, f, OLIVE, true, yield, pattern);
}

TEST(DRAW_FUNC, IdentityPutsOneDotPerColumn) {
  CANVAS canvas("curve_x", 300, 300);
  EXPRESSION x("x");
  COUNTED f{x.Callback()};
  EXPECT_TRUE(Draw(canvas, GRAPH_VIEW{}, f.Callback()));
  EXPECT_EQ(f.Calls, 300);  // no refinement: neighbouring rows differ by exactly one
  for (int i = 0; i < 300; ++i) {
    const int row = 300 - i;
    if (row < 300) {
      EXPECT_EQ(canvas.At(i, row), OLIVE) << i;
    }
    // Neighbouring dots reach two rows up and down, never three.
    if (row + 3 < 300) {
      EXPECT_NE(canvas.At(i, row + 3), OLIVE) << i;
    }
    if (row - 3 >= 0) {
      EXPECT_NE(canvas.At(i, row - 3), OLIVE) << i;
    }
  }
  // Everything else was cleared ahead of the curve.
  EXPECT_EQ(canvas.Count(WHITE, 0, 0, 299, 299), 0);
  EXPECT_EQ(canvas.Count(BACKGROUND_COLOR, 0, 0, 299, 299) + canvas.Count(OLIVE, 0, 0, 299, 299),
            300 * 300);
}

TEST(DRAW_FUNC, SteepLineIsRefinedIntoAContinuousChain) {
  CANVAS canvas("curve_10x", 300, 300);
  EXPRESSION tenX("10*x");
  COUNTED f{tenX.Callback()};
  EXPECT_TRUE(Draw(canvas, GRAPH_VIEW{}, f.Callback()));
  EXPECT_GT(f.Calls, 300);
  // Every row is reached, within one dot of the exact line x = (150 - row) / 1000.
  for (int row = 0; row < 300; ++row) {
    const int column = 150 + (150 - row) / 10;
    EXPECT_GT(canvas.Count(OLIVE, column - 2, row, column + 2, row), 0) << row;
    EXPECT_EQ(canvas.Count(OLIVE, 0, row, column - 4, row), 0) << row;
    EXPECT_EQ(canvas.Count(OLIVE, column + 4, row, 299, row), 0) << row;
  }
}

TEST(DRAW_FUNC, BreaksAtPolesJumpsAndMissingValues) {
  struct CASE {
    const char* Name;
    EVAL_CALLBACK Function;
    int GapX0, GapY0, GapX1, GapY1;  // nothing is painted here
    int DotX, DotY;                  // but here
  };
  EXPRESSION reciprocal("1/x");
  EXPRESSION root("sqrt(x)");
  const CASE cases[] = {
      // 1/x: rows beyond the band around the pole break the curve; no dots join the branches.
      {"curve_reciprocal", reciprocal.Callback(), 131, 0, 169, 299, 250, 50},
      // A jump from row 250 to row 50: the thirds never shrink it, so it stays a gap.
      {"curve_jump", [](Float_80 x) { return x < 0 ? Float_80(-1) : Float_80(1); }, 140, 53,
       160, 247, 150, 50},
      // sqrt: nothing left of the y axis; the first sample right of it is a single dot.
      {"curve_sqrt", root.Callback(), 0, 0, 148, 299, 150, 150},
      // No value anywhere.
      {"curve_nan", [](Float_80) { return NaN; }, 0, 0, 299, 299, 0, 0},
  };
  for (const CASE& c : cases) {
    CANVAS canvas(c.Name, 300, 300);
    EXPECT_TRUE(Draw(canvas, GRAPH_VIEW{}, c.Function)) << c.Name;
    EXPECT_EQ(canvas.Count(OLIVE, c.GapX0, c.GapY0, c.GapX1, c.GapY1), 0) << c.Name;
    if (c.Name != std::string("curve_nan")) {
      EXPECT_EQ(canvas.At(c.DotX, c.DotY), OLIVE) << c.Name;
    }
  }
}

TEST(DRAW_FUNC, DashPatternCountsEveryDotPosition) {
  CANVAS canvas("curve_one_in_five", 300, 300);
  EXPECT_TRUE(Draw(canvas, GRAPH_VIEW{}, [](Float_80 x) { return x; }, DASH_PATTERNS[2]));
  for (int i = 1; i < 298; ++i) {
    const bool painted = canvas.At(i, 300 - i) == OLIVE;
    if (i % 5 == 0) {
      EXPECT_TRUE(painted) << i;
    } else if (i % 5 == 2 || i % 5 == 3) {
      EXPECT_FALSE(painted) << i;
    }
  }
}

TEST(DRAW_FUNC, RowBandIncludesMinusHeightAndCountsItsDots) {
  // Left of the y axis the rows lie at py = 150 - 100 * high, right of it on row 150. Rows in
  // the band put (invisible) dots and so advance the pattern; rows beyond it do not.
  struct CASE {
    Float_80 High;
    bool Painted;  // the dot at column 150 is dot position 151 (in band) or 2 (beyond)
  };
  for (const CASE c : {CASE{4.5L, true}, CASE{4.51L, false}}) {
    CANVAS canvas("curve_band", 300, 300);
    const auto f = [&](Float_80 x) { return x < 0 ? c.High : Float_80(0); };
    EXPECT_TRUE(Draw(canvas, GRAPH_VIEW{}, f, DASH_PATTERNS[2]));
    EXPECT_EQ(canvas.At(150, 150) == OLIVE, c.Painted) << double(c.High);
    EXPECT_EQ(canvas.Count(OLIVE, 0, 0, 148, 299), 0) << double(c.High);
  }
}

// While the curve is drawn, the cleared columns are a prefix that reaches past the curve's dots
// and at most 16 columns past the column drawn; at the end they are columns 0 .. Width, the
// one just right of the view included, whatever is left of the bitmap untouched.
TEST(DRAW_FUNC, ClearingRunsAheadOfTheCurveByAtMostSixteenColumns) {
  CANVAS canvas("curve_clear_band", 120, 40);
  GRAPH_VIEW view;
  view.Width = 100;
  view.Height = 40;
  // The last column whose every pixel is cleared or curve, when all further ones are white.
  const auto clearedThrough = [&] {
    int last = -1;
    while (last + 1 < 120 && canvas.Count(WHITE, last + 1, 0, last + 1, 39) == 0) ++last;
    EXPECT_EQ(canvas.Count(WHITE, last + 1, 0, 119, 39), (119 - last) * 40) << last;
    return last;
  };
  int column = 0;  // a horizontal line yields once per column, after its dot
  const auto yield = [&] {
    ++column;
    const int cleared = clearedThrough();
    EXPECT_GE(cleared, column + 1) << column;
    EXPECT_LE(cleared, column + 16) << column;
  };
  EXPECT_TRUE(DRAW_FUNC(canvas.Dc(), view, [](Float_80) { return Float_80(0); }, OLIVE, true,
                        yield, DASH_PATTERNS[1]));
  EXPECT_EQ(column, 99);
  EXPECT_EQ(clearedThrough(), 100);
}

TEST(DRAW_FUNC, WithoutClearAheadOnlyTheCurveIsPainted) {
  CANVAS canvas("curve_no_clear", 300, 300);
  EXPECT_TRUE(DRAW_FUNC(canvas.Dc(), GRAPH_VIEW{}, [](Float_80 x) { return x; }, OLIVE, false,
                        {}, DASH_PATTERNS[1]));
  EXPECT_EQ(canvas.Count(BACKGROUND_COLOR, 0, 0, 299, 299), 0);
  EXPECT_EQ(canvas.Count(WHITE, 0, 0, 299, 299) + canvas.Count(OLIVE, 0, 0, 299, 299),
            300 * 300);
}

TEST(DRAW_FUNC, AViewChangeDuringAYieldStopsTheDrawing) {
  struct CASE {
    const char* Name;
    void (*Change)(GRAPH_VIEW&, BITMAP_GENERATION&);
    bool Completes;
  };
  const CASE cases[] = {
      {"nothing", [](GRAPH_VIEW&, BITMAP_GENERATION&) {}, true},
      {"pan", [](GRAPH_VIEW& v, BITMAP_GENERATION&) { v.CenterX = v.CenterX + 0.01L; }, false},
      {"restart", [](GRAPH_VIEW& v, BITMAP_GENERATION&) { v.Restart = true; }, false},
      {"resize", [](GRAPH_VIEW& v, BITMAP_GENERATION&) { v.Width = 200; }, false},
      {"bitmap replaced", [](GRAPH_VIEW&, BITMAP_GENERATION& g) { ++g; }, false},
  };
  for (const CASE& c : cases) {
    CANVAS canvas("curve_yield", 300, 300);
    GRAPH_VIEW view;
    BITMAP_GENERATION generation = 7;
    int yields = 0;
    int callsAfterChange = 0;
    bool changed = false;
    const auto f = [&](Float_80 x) {
      callsAfterChange += changed ? 1 : 0;
      return 10 * x;
    };
    const auto yield = [&] {
      if (++yields == 40) {
        c.Change(view, generation);
        changed = true;
      }
    };
    const bool result =
        DRAW_FUNC(canvas.Dc(), view, f, OLIVE, true, yield, DASH_PATTERNS[1], &generation);
    EXPECT_EQ(result, c.Completes) << c.Name;
    if (c.Completes) {
      EXPECT_GT(yields, 299) << c.Name;
    } else {
      EXPECT_EQ(yields, 40) << c.Name;
      EXPECT_EQ(callsAfterChange, 0) << c.Name;
    }
  }
}

TEST(DRAW_FUNC, ErrorFromYieldRestoresTheBrushAndDeletesTheCurveBrush) {
  CANVAS canvas("curve_yield_error", 50, 50);
  const HGDIOBJ before = GetCurrentObject(canvas.Dc(), OBJ_BRUSH);
  HGDIOBJ curveBrush = nullptr;
  const auto yield = [&] {
    curveBrush = GetCurrentObject(canvas.Dc(), OBJ_BRUSH);
    throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(DRAW_FUNC(canvas.Dc(), GRAPH_VIEW{50, 50, 10, 10, 0, 0, false},
                         [](Float_80 x) { return x; }, OLIVE, false, yield, DASH_PATTERNS[1]),
               std::runtime_error);
  ASSERT_NE(curveBrush, nullptr);
  EXPECT_NE(curveBrush, before);
  EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_BRUSH), before);
  EXPECT_EQ(PLATFORM::KindOfHandle(reinterpret_cast<std::uintptr_t>(curveBrush)),
            PLATFORM::HANDLE_KIND::FREE);
}

// An interrupted sample ends the drawing like a view change: not drawn, not a gap that the
// drawing goes on past, and the brush put back.
TEST(DRAW_FUNC, AnInterruptedSampleEndsTheDrawingWithoutADot) {
  for (const int interruptedCall : {1, 100}) {
    CANVAS canvas("curve_interrupted", 300, 300);
    const HGDIOBJ before = GetCurrentObject(canvas.Dc(), OBJ_BRUSH);
    int calls = 0;
    const auto f = [&](Float_80 x) {
      if (++calls == interruptedCall) throw FUNC_LIB::EINTERRUPTED();
      return x;
    };
    EXPECT_FALSE(Draw(canvas, GRAPH_VIEW{}, f)) << interruptedCall;
    EXPECT_EQ(calls, interruptedCall);
    // y = x puts one dot per column, so the dots end at the column before the interrupted one.
    const int lastDrawn = interruptedCall - 2;
    EXPECT_EQ(canvas.Count(OLIVE, 0, 0, 299, 299) > 0, lastDrawn >= 0) << interruptedCall;
    if (lastDrawn >= 0) {
      EXPECT_EQ(canvas.At(lastDrawn, 300 - lastDrawn), OLIVE);
    }
    EXPECT_EQ(canvas.Count(OLIVE, lastDrawn + 2, 0, 299, 299), 0) << interruptedCall;
    EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_BRUSH), before);
  }
}

TEST(DRAW_FUNC, EmptyBitmapDrawsNothing) {
  CANVAS canvas("curve_width_0", 10, 10);
  GRAPH_VIEW view;
  view.Width = 0;
  COUNTED f{[](Float_80 x) { return x; }};
  EXPECT_TRUE(Draw(canvas, view, f.Callback()));
  EXPECT_EQ(f.Calls, 0);
  EXPECT_EQ(canvas.Count(WHITE, 0, 0, 9, 9), 100);
}

TEST(DRAW_FUNC, RejectsAPatternWithoutDots) {
  CANVAS canvas("curve_bad_pattern", 10, 10);
  EXPECT_THROW(Draw(canvas, GRAPH_VIEW{}, [](Float_80 x) { return x; }, DOT_PATTERN{1, {}}),
               std::invalid_argument);
}

TEST(CurveStyles, RepeatAfterTwentyFunctions) {
  EXPECT_EQ(CurveColor(1), 0x008888u);
  EXPECT_EQ(CurveColor(6), 0x008888u);
  EXPECT_EQ(CurveColor(3), 0x662200u);
  EXPECT_EQ(DashPattern(5).Dots.data(), DASH_PATTERNS[1].Dots.data());
  EXPECT_EQ(DashPattern(2).Dots.data(), DASH_PATTERNS[2].Dots.data());
  for (int k = 1; k <= 20; ++k) {
    for (int other = k + 1; other <= 20; ++other) {
      EXPECT_FALSE(CurveColor(k) == CurveColor(other) &&
                   DashPattern(k).Dots.data() == DashPattern(other).Dots.data())
          << k << " " << other;
    }
  }
}

}  // namespace
