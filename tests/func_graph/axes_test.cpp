#include <engine/func_lib.h>
#include <func_graph/axes.h>
#include <tests/func_graph/canvas.h>
#include <winapi/strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace FUNC_GRAPH;
using FUNC_GRAPH_TESTS::CANVAS;
using FUNC_GRAPH_TESTS::WHITE;

TEST(NICE_STEP, TakesTheLargestOneTwoOrFiveTimesAPowerOfTen) {
  struct CASE {
    Float_80 Raw;
    Float_80 Step;
  };
  const CASE cases[] = {
      {1.5L, 1},       {2, 2},         {3, 2},          {4.99L, 2},       {5, 5},
      {7, 5},          {0.15L, 0.1L},  {0.3L, 0.2L},    {150, 100},       {0.0015L, 0.001L},
      {1, 1},          {100, 100},     {1000, 1000},    {1e20L, 1e20L},   {9.99L, 5},
      {1.5e-300L, 1e-300L},            {3e1003L, 2e1003L},
  };
  for (const CASE& c : cases) {
    const Float_80 step = NICE_STEP(c.Raw);
    EXPECT_LE(std::fabs(step - c.Step), c.Step * 1e-18L) << double(c.Raw) << " -> " << double(step);
  }
  EXPECT_TRUE(std::isnan(NICE_STEP(0)));
  EXPECT_TRUE(std::isnan(NICE_STEP(-1)));
  EXPECT_TRUE(std::isnan(NICE_STEP(HUGE_VALL)));
}

TEST(GRID_STEPS, FollowTheScales) {
  GRAPH_VIEW view;
  EXPECT_EQ(GRID_STEPS(view).StepX, 1);
  EXPECT_EQ(GRID_STEPS(view).StepY, 1);
  view.ScaleX = 1000;  // 150 / 1000 = 0.15
  view.ScaleY = 0.5L;  // 300
  EXPECT_LE(std::fabs(GRID_STEPS(view).StepX - 0.1L), 1e-19L);
  EXPECT_EQ(GRID_STEPS(view).StepY, 200);
}

// Draws `text` as a label with LABEL_FONTS[k] on a scratch bitmap and compares its cell with
// the same cell of `canvas`.
void ExpectLabel(const CANVAS& canvas, int x, int y, const std::string& text, int k) {
  CANVAS scratch("label_scratch", canvas.Bitmap.Width, canvas.Bitmap.Height);
  SelectObject(scratch.Dc(), LABEL_FONTS[k]);
  SetBkColor(scratch.Dc(), BACKGROUND_COLOR);
  SetTextColor(scratch.Dc(), 0x000000);
  WINAPI::STRINGS::PutText(scratch.Dc(), x, y, text);
  const WINAPI::STRINGS::AWIDE wide = WINAPI::STRINGS::ToWide(text);
  SIZE cell{};
  ASSERT_TRUE(GetTextExtentPoint32W(scratch.Dc(), wide.Text, wide.Length, &cell));
  ASSERT_GT(cell.cx, 0);
  int differing = 0;
  for (int row = y; row < y + cell.cy && row < canvas.Bitmap.Height; ++row) {
    for (int column = x; column < x + cell.cx && column < canvas.Bitmap.Width; ++column) {
      differing += canvas.At(column, row) != scratch.At(column, row) ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0) << "label '" << text << "' at (" << x << ", " << y << ") font " << k;
  // The cell's top-left corner is the label position: nothing of it lies left or above.
  EXPECT_NE(canvas.At(x, y), WHITE) << text;
  EXPECT_EQ(canvas.At(x - 1, y), WHITE) << text;
  EXPECT_EQ(canvas.At(x, y - 1), WHITE) << text;
}

// The labels the last DRAW_AXES drew, as "text@x,y" in drawing order.
std::vector<std::string> Drawn() {
  std::vector<std::string> drawn;
  for (const LABEL& label : DRAWN_LABELS) {
    drawn.push_back(label.Text + "@" + std::to_string(label.X) + "," + std::to_string(label.Y));
  }
  return drawn;
}

bool Meet(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every drawn label shows in full: within its box the canvas holds exactly what the label
// drawn alone holds there, and no two boxes, nor a box and a kept-clear one, share a pixel.
void ExpectLabelsIntact(const CANVAS& canvas, const std::vector<RECT>& keepClear) {
  for (std::size_t n = 0; n < DRAWN_LABELS.size(); ++n) {
    const LABEL& label = DRAWN_LABELS[n];
    CANVAS alone("label_alone", canvas.Bitmap.Width, canvas.Bitmap.Height);
    SelectObject(alone.Dc(), LABEL_FONTS[label.Font]);
    SetBkColor(alone.Dc(), BACKGROUND_COLOR);
    WINAPI::STRINGS::PutText(alone.Dc(), label.X, label.Y, label.Text);
    int differing = 0;
    for (int row = label.Box.top; row < label.Box.bottom; ++row) {
      for (int column = label.Box.left; column < label.Box.right; ++column) {
        differing += canvas.At(column, row) != alone.At(column, row) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0) << "label '" << label.Text << "' at (" << label.X << ", " << label.Y
                            << ")";
    for (std::size_t m = n + 1; m < DRAWN_LABELS.size(); ++m) {
      EXPECT_FALSE(Meet(label.Box, DRAWN_LABELS[m].Box))
          << label.Text << " and " << DRAWN_LABELS[m].Text;
    }
    for (const RECT& clear : keepClear) EXPECT_FALSE(Meet(label.Box, clear)) << label.Text;
  }
}

TEST(DRAW_AXES, InitialViewGridAxesAndLabels) {
  CANVAS canvas("axes_initial", 300, 300);
  DRAW_AXES(canvas.Dc(), GRAPH_VIEW{});

  // Dotted grey grid lines at columns and rows 50 and 250, clear of the labels here. Beside a
  // line the only grey pixels are those of the lines that cross it.
  const auto besideColumn = [&](int column) {
    return canvas.Count(GRID_COLOR, column, 0, column, 299) -
           canvas.Count(GRID_COLOR, column, 50, column, 50) -
           canvas.Count(GRID_COLOR, column, 250, column, 250);
  };
  const auto besideRow = [&](int row) {
    return canvas.Count(GRID_COLOR, 0, row, 299, row) - canvas.Count(GRID_COLOR, 50, row, 50, row) -
           canvas.Count(GRID_COLOR, 250, row, 250, row);
  };
  for (const int line : {50, 250}) {
    EXPECT_GT(canvas.Count(GRID_COLOR, line, 0, line, 240), 60) << line;
    EXPECT_EQ(besideColumn(line - 1), 0) << line;
    EXPECT_EQ(besideColumn(line + 1), 0) << line;
    EXPECT_GT(canvas.Count(GRID_COLOR, 110, line, 240, line), 30) << line;
    EXPECT_EQ(besideRow(line - 1), 0) << line;
    EXPECT_EQ(besideRow(line + 1), 0) << line;
  }
  // Solid black axes at column 150 and row 150, and no other grey line through the middle.
  EXPECT_EQ(canvas.Count(AXIS_COLOR, 150, 0, 150, 299), 300);
  EXPECT_EQ(canvas.Count(AXIS_COLOR, 0, 150, 299, 150), 300);
  EXPECT_EQ(canvas.Count(GRID_COLOR, 100, 100, 200, 200), 0);

  // maxLen 2 ("-1"), 100 / 2 = 50 clamped to 40: the 44-pixel font.
  ExpectLabel(canvas, 52, 13, "-1", 40);
  ExpectLabel(canvas, 152, 2, "0", 40);
  ExpectLabel(canvas, 252, 13, "1", 40);
  ExpectLabel(canvas, 2, 52, "1", 40);
  ExpectLabel(canvas, 2, 152, "0", 40);
  ExpectLabel(canvas, 2, 252, "-1", 40);
  // Nothing collides here: every label is drawn, x labels first.
  const std::vector<std::string> all{"-1@52,13", "0@152,2", "1@252,13",
                                     "1@2,52",   "0@2,152", "-1@2,252"};
  EXPECT_EQ(Drawn(), all);
}

TEST(DRAW_AXES, LabelsThatWouldCoverOneAnotherOrTheLegendAreLeftOut) {
  struct CASE {
    const char* Name;
    GRAPH_VIEW View;
    std::vector<RECT> KeepClear;
    std::vector<std::string> Drawn;
  };
  const CASE cases[] = {
      // "2" at the top-left would stand on "-2" and make it read "22".
      {"labels_y_over_x",
       {400, 400, 100, 100, 0, 0, false},
       {},
       {"-2@2,2", "-1@102,13", "0@202,2", "1@302,13", "1@2,102", "0@2,202", "-1@2,302"}},
      // "1" at the top-left would hide the minus of "-1.5".
      {"labels_y_over_x_fraction",
       {600, 400, 200, 200, 0, 0, false},
       {},
       {"-1.5@2,13", "-1@102,2", "-0.5@202,13", "0@302,2", "0.5@402,13", "1@502,2", "0.5@2,102",
        "0@2,202", "-0.5@2,302"}},
      // Labels 84 pixels wide 60 pixels apart, in cells 13 pixels high on rows 11 apart: each
      // one drawn leaves out the next; the last would be cut by the right edge.
      {"labels_x_over_x",
       {600, 300, 3006, 100, 123456789.5L, 0, false},
       {},
       {"123456789.42@62,13", "123456789.46@182,13", "123456789.5@302,13",
        "123456789.54@422,13", "1@2,52", "0@2,152", "-1@2,252"}},
      // Three legend lines at the bottom left (x, x^2, sin(x)): "-1" would lie under them.
      {"labels_under_legend",
       {},
       {{0, 267, 7, 280}, {0, 278, 21, 291}, {0, 289, 42, 302}},
       {"-1@52,13", "0@152,2", "1@252,13", "1@2,52", "0@2,152"}},
      // Whatever is kept clear wins over x labels too.
      {"labels_x_under_kept_clear",
       {},
       {{150, 0, 160, 5}},
       {"-1@52,13", "1@252,13", "1@2,52", "0@2,152", "-1@2,252"}},
  };
  for (const CASE& c : cases) {
    CANVAS canvas(c.Name, c.View.Width, c.View.Height);
    DRAW_AXES(canvas.Dc(), c.View, c.KeepClear);
    EXPECT_EQ(Drawn(), c.Drawn) << c.Name;
    ExpectLabelsIntact(canvas, c.KeepClear);
  }
}

// The pixels of the label drawn alone, in its font, that lie outside a `width` x `height` bitmap.
int InkOutside(const LABEL& label, int width, int height) {
  constexpr int MARGIN = 8;  // for ink beyond the cell
  CANVAS measure("label_measure", 1, 1);
  SelectObject(measure.Dc(), LABEL_FONTS[label.Font]);
  const RECT cell = TEXT_BOX(measure.Dc(), label.X, label.Y, label.Text);
  const int right = std::max<int>(width, cell.right) + MARGIN;
  const int bottom = std::max<int>(height, cell.bottom) + MARGIN;
  CANVAS alone("label_ink", right, bottom);
  SelectObject(alone.Dc(), LABEL_FONTS[label.Font]);
  SetBkMode(alone.Dc(), TRANSPARENT);
  SetTextColor(alone.Dc(), 0x000000);
  WINAPI::STRINGS::PutText(alone.Dc(), label.X, label.Y, label.Text);
  int outside = 0;
  for (int y = std::max<int>(cell.top - MARGIN, 0); y < bottom; ++y) {
    for (int x = std::max<int>(cell.left - MARGIN, 0); x < right; ++x) {
      outside += (x >= width || y >= height) && alone.At(x, y) != WHITE ? 1 : 0;
    }
  }
  return outside;
}

// What is left of a label cut by the edge reads as another number: it is left out like one
// that would cover another.
TEST(DRAW_AXES, LabelsCutByTheEdgeAreLeftOut) {
  struct CASE {
    const char* Name;
    GRAPH_VIEW View;
    const char* Label;  // text@x,y, which the edge would cut
  };
  const CASE cases[] = {
      {"cut_10000_right", {300, 300, 0.01L, 100, -3000, 0, false}, "10000@282,13"},  // "100"
      {"cut_minus_half_right", {300, 300, 200, 100, -1.1L, 0, false}, "-0.5@272,13"},  // "-0"
      {"cut_10_right", {300, 300, 10, 100, -3.5L, 0, false}, "10@287,13"},             // "1"
      {"cut_minus_1_bottom", {300, 300, 100, 100, 0, 0.4L, false}, "-1@2,292"},        // "-"
  };
  for (const CASE& c : cases) {
    CANVAS canvas(c.Name, c.View.Width, c.View.Height);
    DRAW_AXES(canvas.Dc(), c.View);
    const std::vector<std::string> drawn = Drawn();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), c.Label), 0) << c.Name;
    EXPECT_FALSE(drawn.empty()) << c.Name;
    ExpectLabelsIntact(canvas, {});
  }
}

// Whatever the view, every label drawn shows all of its characters.
TEST(DRAW_AXES, NoLabelIsCutInAnyView) {
  std::mt19937 random(20261221);
  std::uniform_real_distribution<double> exponent(-6, 6), unit(-1, 1);
  std::uniform_int_distribution<int> size(40, 900);
  for (int n = 0; n < 200; ++n) {
    GRAPH_VIEW view;
    view.Width = size(random);
    view.Height = size(random);
    view.ScaleX = Float_80(std::pow(10.0, exponent(random) / 2 + 2));
    view.ScaleY = Float_80(std::pow(10.0, exponent(random) / 2 + 2));
    view.CenterX = Float_80(unit(random) * std::pow(10.0, exponent(random)));
    view.CenterY = Float_80(unit(random) * std::pow(10.0, exponent(random)));
    CANVAS canvas("random_view", view.Width, view.Height);
    DRAW_AXES(canvas.Dc(), view);
    for (const LABEL& label : DRAWN_LABELS) {
      EXPECT_EQ(InkOutside(label, view.Width, view.Height), 0)
          << n << ": '" << label.Text << "' at " << label.X << "," << label.Y << " in "
          << view.Width << "x" << view.Height;
    }
  }
}

TEST(DRAW_AXES, LabelFontFollowsSpacingPerCharacter) {
  struct CASE {
    const char* Name;
    GRAPH_VIEW View;
    int LabelX, LabelY;
    const char* Text;
    int Font;
  };
  const CASE cases[] = {
      // Lines at columns 0, 100, 200 labelled 999, 1000, 1001: 100 / 4 = 25.
      {"axes_long_labels", {300, 300, 100, 100, 1000.5L, 0, false}, 102, 2, "1000", 25},
      // No vertical grid line within 40 columns: nothing to measure, the smallest font.
      {"axes_no_vertical_line", {40, 300, 100, 100, 0.5L, 0, false}, 2, 52, "1", 7},
      // Step 0.2 and labels such as "-0.4": 80 / 4 = 20.
      {"axes_fractions", {300, 300, 400, 400, 0, 0, false}, 2, 72, "0.2", 20},
  };
  for (const CASE& c : cases) {
    CANVAS canvas(c.Name, c.View.Width, c.View.Height);
    DRAW_AXES(canvas.Dc(), c.View);
    ExpectLabel(canvas, c.LabelX, c.LabelY, c.Text, c.Font);
  }
}

TEST(DRAW_AXES, LeavesFontPenBrushAndColoursForTheLegend) {
  CANVAS canvas("axes_state", 120, 90);
  DRAW_AXES(canvas.Dc(), GRAPH_VIEW{120, 90, 37, 55, 0.3L, -0.2L, false});
  EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_FONT), LABEL_FONTS[7]);
  EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_PEN), AXIS_PEN);
  EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_BRUSH), GetStockObject(NULL_BRUSH));
  EXPECT_EQ(SetTextColor(canvas.Dc(), WHITE), COLORREF(0x000000));
  EXPECT_EQ(SetBkColor(canvas.Dc(), WHITE), BACKGROUND_COLOR);
}

TEST(DRAW_AXES, AxesOutsideTheBitmapAreNotSeen) {
  for (const Float_80 centre : {Float_80(2), Float_80(10), Float_80(-2.2L)}) {
    CANVAS canvas("axes_off_bitmap", 300, 300);
    DRAW_AXES(canvas.Dc(), GRAPH_VIEW{300, 300, 100, 100, centre, centre, false});
    // Label glyphs are black too, but no black line crosses the bitmap.
    for (int n = 0; n < 300; ++n) {
      EXPECT_LT(canvas.Count(AXIS_COLOR, n, 0, n, 299), 150) << double(centre) << " column " << n;
      EXPECT_LT(canvas.Count(AXIS_COLOR, 0, n, 299, n), 150) << double(centre) << " row " << n;
    }
    // The labels still show the grid values.
    EXPECT_GT(canvas.Count(BACKGROUND_COLOR, 0, 0, 299, 60), 0) << double(centre);
  }
}

TEST(DRAW_AXES, FarOutCentreStillEnds) {
  // The step is lost in the rounding of the centre: the first vertical line lands about 5e14
  // pixels left of the bitmap, and walking from there line by line would never end.
  CANVAS canvas("axes_far_out", 300, 200);
  const GRAPH_VIEW view{300, 200, 500, 500, 1.848271358282403534591e+31L, 0, false};
  DRAW_AXES(canvas.Dc(), view);
  int gridColumns = 0;
  for (int column = 0; column < 300; ++column) {
    gridColumns += canvas.Count(GRID_COLOR, column, 120, column, 199) > 20 ? 1 : 0;
  }
  EXPECT_GE(gridColumns, 2);
  EXPECT_LE(gridColumns, 3);
}

}  // namespace
