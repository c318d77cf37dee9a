#include "canvas.h"

#include <climits>
#include <vector>

namespace GDI_TESTS {
namespace {

std::vector<POINT> InkedPoints(const CANVAS& canvas) {
  std::vector<POINT> points;
  for (int y = 0; y < canvas.Height; ++y) {
    for (int x = 0; x < canvas.Width; ++x) {
      if (canvas.At(x, y) != WHITE) points.push_back({x, y});
    }
  }
  return points;
}

struct LINE_CASE {
  POINT From, To;
  std::vector<POINT> Pixels;  // in the order of `InkedPoints`: rows, then columns
};

TEST(LineTo, DrawsFromTheCurrentPositionAndExcludesTheEndPoint) {
  const LINE_CASE cases[] = {
      {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {{5, 1}, {1, 1}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {{3, 6}, {3, 2}, {{3, 3}, {3, 4}, {3, 5}, {3, 6}}},
      {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {{4, 0}, {0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
      {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {{0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {{2, 2}, {2, 2}, {}},
  };
  for (const LINE_CASE& c : cases) {
    CANVAS canvas(8, 8);
    MoveToEx(canvas.Dc, c.From.x, c.From.y, nullptr);
    ASSERT_TRUE(LineTo(canvas.Dc, c.To.x, c.To.y));
    EXPECT_EQ(InkedPoints(canvas), c.Pixels) << c.From << " -> " << c.To;
  }
}

TEST(LineTo, MovesTheCurrentPositionSoAPolylineSharesItsCorners) {
  CANVAS canvas(6, 6);
  POINT previous{-1, -1};
  MoveToEx(canvas.Dc, 1, 1, nullptr);
  LineTo(canvas.Dc, 4, 1);
  LineTo(canvas.Dc, 4, 4);
  EXPECT_TRUE(MoveToEx(canvas.Dc, 0, 0, &previous));
  EXPECT_EQ(previous, (POINT{4, 4}));
  EXPECT_EQ(InkedPoints(canvas),
            (std::vector<POINT>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
}

// A clipped line must hit exactly the pixels of the same line drawn unclipped.
TEST(LineTo, ClippedLinesKeepThePixelsOfTheWholeLine) {
  const LINE_CASE lines[] = {
      {{-1000, -37}, {1000, 523}, {}}, {{1290, -500}, {-700, 333}, {}},
      {{-20, -900}, {40, 900}, {}},    {{310, 299}, {-10, 0}, {}},
  };
  constexpr int SIZE = 300, BIG_X = 2400, BIG_Y = 2000, SHIFT_X = 1050, SHIFT_Y = 950;
  for (const LINE_CASE& line : lines) {
    CANVAS small(SIZE, SIZE);
    CANVAS big(BIG_X, BIG_Y);
    MoveToEx(small.Dc, line.From.x, line.From.y, nullptr);
    LineTo(small.Dc, line.To.x, line.To.y);
    MoveToEx(big.Dc, line.From.x + SHIFT_X, line.From.y + SHIFT_Y, nullptr);
    LineTo(big.Dc, line.To.x + SHIFT_X, line.To.y + SHIFT_Y);
    int differences = 0, inked = 0;
    for (int y = 0; y < SIZE; ++y) {
      for (int x = 0; x < SIZE; ++x) {
        differences += small.At(x, y) != big.At(x + SHIFT_X, y + SHIFT_Y);
        inked += small.At(x, y) != WHITE;
      }
    }
    EXPECT_EQ(differences, 0) << line.From << " -> " << line.To;
    EXPECT_GT(inked, 0) << line.From << " -> " << line.To;
    TEST_SUPPORT::SavePictureOnFailure(TestName(), small.Dc);
  }
}

TEST(LineTo, HugeCoordinatesDrawOnlyTheVisiblePart) {
  CANVAS canvas(10, 10);
  MoveToEx(canvas.Dc, INT_MIN, INT_MIN, nullptr);
  ASSERT_TRUE(LineTo(canvas.Dc, INT_MAX, INT_MAX));
  MoveToEx(canvas.Dc, INT_MIN, 5, nullptr);
  LineTo(canvas.Dc, INT_MAX, 5);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(canvas.At(i, i), BLACK) << i;
    EXPECT_EQ(canvas.At(i, 5), BLACK) << i;
  }
  EXPECT_EQ(canvas.Ink({0, 0, 10, 10}), 19);
}

TEST(Pens, DottedPenIsThreeOnThreeOffWithGapsPerBackgroundMode) {
  const std::map<COLORREF, char> legend = {{WHITE, '.'}, {RED, 'r'}, {BLUE, 'b'}};
  HPEN dotted = CreatePen(PS_DOT, 1, RED);
  CANVAS canvas(9, 4);
  SelectObject(canvas.Dc, dotted);
  SetBkColor(canvas.Dc, BLUE);
  MoveToEx(canvas.Dc, 0, 0, nullptr);
  LineTo(canvas.Dc, 9, 0);  // OPAQUE (the default): gaps in the background colour
  SetBkMode(canvas.Dc, TRANSPARENT);
  MoveToEx(canvas.Dc, 8, 2, nullptr);
  LineTo(canvas.Dc, -1, 2);  // TRANSPARENT: gaps untouched; the pattern starts at the start
  MoveToEx(canvas.Dc, 0, 3, nullptr);
  LineTo(canvas.Dc, 4, 3);
  LineTo(canvas.Dc, 8, 3);  // each line starts its pattern again
  EXPECT_EQ(canvas.Art({0, 0, 9, 4}, legend),
            "rrrbbbrrr\n"
            ".........\n"
            "rrr...rrr\n"
            "rrr.rrr..\n");
  SelectObject(canvas.Dc, GetStockObject(BLACK_PEN));
  DeleteObject(dotted);
}

TEST(Pens, NullPenDrawsNothingButMovesThePosition) {
  CANVAS canvas(5, 5);
  SelectObject(canvas.Dc, GetStockObject(NULL_PEN));
  MoveToEx(canvas.Dc, 0, 0, nullptr);
  EXPECT_TRUE(LineTo(canvas.Dc, 4, 4));
  POINT previous{};
  MoveToEx(canvas.Dc, 0, 0, &previous);
  EXPECT_EQ(previous, (POINT{4, 4}));
  EXPECT_EQ(canvas.Ink({0, 0, 5, 5}), 0);
}

TEST(Pens, UnsupportedStylesFail) {
  EXPECT_EQ(CreatePen(3, 1, RED), nullptr);
  EXPECT_EQ(CreatePen(-1, 1, RED), nullptr);
}

// A pen of width 2 sweeps a 2-pixel square along the line, the end point included; a dotted
// pen that wide draws solid.
TEST(Pens, WidePensSweepTheirWidthAndAreSolid) {
  const std::map<COLORREF, char> legend = {{WHITE, '.'}, {RED, 'r'}};
  for (const int style : {PS_SOLID, PS_DOT}) {
    HPEN wide = CreatePen(style, 2, RED);
    CANVAS canvas(8, 8);
    SelectObject(canvas.Dc, wide);
    SetBkColor(canvas.Dc, BLUE);
    MoveToEx(canvas.Dc, 1, 1, nullptr);
    LineTo(canvas.Dc, 5, 1);
    MoveToEx(canvas.Dc, 3, 4, nullptr);
    LineTo(canvas.Dc, 6, 7);
    EXPECT_EQ(canvas.Art({0, 0, 8, 8}, legend),
              "rrrrrr..\n"
              "rrrrrr..\n"
              "........\n"
              "..rr....\n"
              "..rrr...\n"
              "..rrrr..\n"
              "...rrrr.\n"
              "....rrr.\n")
        << style;
    SelectObject(canvas.Dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
  }
}

TEST(Pens, WidePensWithHugeCoordinatesDrawOnlyTheVisiblePart) {
  HPEN wide = CreatePen(PS_SOLID, 3, RED);
  CANVAS canvas(10, 10);
  SelectObject(canvas.Dc, wide);
  MoveToEx(canvas.Dc, INT_MIN, 5, nullptr);
  ASSERT_TRUE(LineTo(canvas.Dc, INT_MAX, 5));
  MoveToEx(canvas.Dc, INT_MIN, INT_MIN, nullptr);
  LineTo(canvas.Dc, INT_MAX, INT_MAX);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(canvas.At(i, i), RED) << i;
    EXPECT_EQ(canvas.At(i, 5), RED) << i;
    EXPECT_EQ(canvas.At(i, 4), RED) << i;  // 3 pixels high
    EXPECT_EQ(canvas.At(i, 6), RED) << i;
  }
  for (const int x : {6, 9}) {
    EXPECT_EQ(canvas.At(x, 2), WHITE) << x;  // away from the diagonal and above the line
    EXPECT_EQ(canvas.At(x - 6, 8), WHITE) << x;
  }
  SelectObject(canvas.Dc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
}

}  // namespace
}  // namespace GDI_TESTS
