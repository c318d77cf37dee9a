/*
 * Checks the marker drawn for a single point, first by its pixels and then by the pen and brush
 * left selected in the device context. The second way is needed because a point may be drawn
 * wholly outside the bitmap and leave no pixel to look at. Both tests use the default 300 x 300
 * view, where a unit is 100 pixels and the origin is at pixel (150, 150).
 */
#include <func_graph/points.h>
#include <tests/func_graph/canvas.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace FUNC_GRAPH;
using FUNC_GRAPH_TESTS::CANVAS;
using FUNC_GRAPH_TESTS::WHITE;

constexpr COLORREF BLACK = 0x000000;
// Differs from the black outline and the white inside, so untouched pixels can be told apart; the
// default white canvas would hide the inside.
constexpr COLORREF MARK = 0x123456;

TEST(DRAW_POINT, DrawsANinePixelDiscAroundThePoint) {
  struct CASE {
    GRAPH_POINT Point;
    int X, Y;  // centre pixel
  };
  for (const CASE c : {CASE{{0, 0}, 150, 150}, CASE{{1, 1}, 250, 50}}) {
    CANVAS canvas("point_disc", 300, 300, MARK);
    DRAW_POINT(canvas.Dc(), GRAPH_VIEW{}, c.Point);
    EXPECT_EQ(canvas.At(c.X, c.Y), WHITE);
    // Bounds (x - 4, y - 4, x + 5, y + 5): the outline reaches 4 pixels each way.
    for (const POINT edge : {POINT{-4, 0}, POINT{4, 0}, POINT{0, -4}, POINT{0, 4}}) {
      EXPECT_EQ(canvas.At(c.X + edge.x, c.Y + edge.y), BLACK) << edge.x << "," << edge.y;
    }
    for (const POINT out : {POINT{-5, 0}, POINT{5, 0}, POINT{0, -5}, POINT{0, 5}}) {
      EXPECT_EQ(canvas.At(c.X + out.x, c.Y + out.y), MARK) << out.x << "," << out.y;
    }
    // The 9 x 9 box holds 81 pixels, so no fourth colour, such as a blended edge, can occur in it.
    EXPECT_EQ(canvas.Count(MARK, c.X - 4, c.Y - 4, c.X + 4, c.Y + 4) +
                  canvas.Count(BLACK, c.X - 4, c.Y - 4, c.X + 4, c.Y + 4) +
                  canvas.Count(WHITE, c.X - 4, c.Y - 4, c.X + 4, c.Y + 4),
              81);
    EXPECT_EQ(canvas.Count(MARK, 0, 0, 299, 299) + canvas.Count(BLACK, 0, 0, 299, 299) +
                  canvas.Count(WHITE, 0, 0, 299, 299),
              300 * 300);
    // Fewer than 81 pixels are painted, so the box is not filled completely: the corners of a disc
    // stay free.
    EXPECT_GT(canvas.Count(MARK, 0, 0, 299, 299), 300 * 300 - 81);
  }
}

TEST(DRAW_POINT, PointsOutsideTheBandOrWithoutValueAreNotDrawn) {
  constexpr Float_80 NaN = std::numeric_limits<Float_80>::quiet_NaN();
  struct CASE {
    GRAPH_POINT Point;
    bool Drawn;
  };
  const CASE cases[] = {
      {{4.49L, 0}, true},  // px 599: drawn, outside the bitmap
      {{4.5L, 0}, false},  // px 600 = 2 * Width, excluded
      {{-3, 0}, true},     // px -150: drawn, outside the bitmap
      {{-4.5L, 0}, false},  // px -300 = -Width, excluded
      {{0, 4.5L}, false},
      {{NaN, 0}, false},
      {{0, NaN}, false},
  };
  for (const CASE& c : cases) {
    CANVAS canvas("point_band", 300, 300, MARK);
    // A new device context already holds the black pen and white brush that the test looks for.
    // Selecting the null objects first makes their return proof that DRAW_POINT got as far as
    // drawing.
    SelectObject(canvas.Dc(), GetStockObject(NULL_PEN));
    SelectObject(canvas.Dc(), GetStockObject(NULL_BRUSH));
    const HGDIOBJ pen = GetCurrentObject(canvas.Dc(), OBJ_PEN);
    DRAW_POINT(canvas.Dc(), GRAPH_VIEW{}, c.Point);
    const bool selected = GetCurrentObject(canvas.Dc(), OBJ_PEN) == GetStockObject(BLACK_PEN) &&
                          GetCurrentObject(canvas.Dc(), OBJ_BRUSH) == GetStockObject(WHITE_BRUSH);
    EXPECT_EQ(selected, c.Drawn) << double(c.Point.X) << "," << double(c.Point.Y);
    if (!c.Drawn) {
      EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_PEN), pen);
    }
    // Holds for the drawn cases too: pixel columns 599 and -150 are too far out for a radius of 4
    // to reach the bitmap.
    EXPECT_EQ(canvas.Count(MARK, 0, 0, 299, 299), 300 * 300);
  }
}

}  // namespace
