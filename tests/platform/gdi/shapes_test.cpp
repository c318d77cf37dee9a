/*
 * Pins down which pixels rectangles, ellipses, fills, frames and single points touch. Tests draw
 * on a small CANVAS and compare it with a character map from Art, where LEGEND turns colours into
 * letters, or with pixel counts from Ink. The recurring subject is the edges: right and bottom
 * bounds are left out, corners may come in either order, and clipping cuts a shape without
 * changing the part that stays visible.
 */
#include "canvas.h"

#include <climits>

namespace GDI_TESTS {
namespace {

const std::map<COLORREF, char> LEGEND = {{WHITE, '.'}, {BLACK, 'X'}, {RED, 'r'}, {BLUE, 'b'}};

TEST(Rectangle, NullPenFillsOnePixelLessThanTheBounds) {
  CANVAS canvas(10, 10);
  SelectObject(canvas.Dc, GetStockObject(NULL_PEN));
  HBRUSH brush = CreateSolidBrush(RED);
  SelectObject(canvas.Dc, brush);
  // The graph's 3 x 3 dot at (5, 5): Rectangle(x - 1, y - 1, x + 3, y + 3).
  ASSERT_TRUE(Rectangle(canvas.Dc, 4, 4, 8, 8));
  TEST_SUPPORT::PIXEL_PICTURE picture(TestName(), canvas.Dc);
  // The map starts at (2, 2), so its columns 2 to 4 are x 4 to 6. Bounds of 4 to 8 leave out 8,
  // and the missing pen takes away one more pixel, which gives 3 x 3.
  EXPECT_EQ(canvas.Art({2, 2, 9, 9}, LEGEND),
            ".......\n"
            ".......\n"
            "..rrr..\n"
            "..rrr..\n"
            "..rrr..\n"
            ".......\n"
            ".......\n");
  // Swaps the brush out, so that no DC holds it when it is deleted.
  SelectObject(canvas.Dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST(Rectangle, PenOutlinesTheBoundsAndTheBrushFillsInside) {
  CANVAS canvas(10, 10);
  HBRUSH brush = CreateSolidBrush(RED);
  SelectObject(canvas.Dc, brush);
  // In order, the bounds are x 1 to 6 and y 1 to 5 with the far edges left out: five by four
  // pixels, of which the pen takes the outer ring and the brush the 3 x 2 inside.
  ASSERT_TRUE(Rectangle(canvas.Dc, 6, 5, 1, 1));  // corners in either order
  SelectObject(canvas.Dc, GetStockObject(NULL_BRUSH));
  // Bounds of 10 reach the last row and column, 9. The null brush leaves the two pixels inside
  // white.
  Rectangle(canvas.Dc, 7, 6, 10, 10);
  TEST_SUPPORT::PIXEL_PICTURE picture(TestName(), canvas.Dc);
  EXPECT_EQ(canvas.Art({0, 0, 10, 10}, LEGEND),
            "..........\n"
            ".XXXXX....\n"
            ".XrrrX....\n"
            ".XrrrX....\n"
            ".XXXXX....\n"
            "..........\n"
            ".......XXX\n"
            ".......X.X\n"
            ".......X.X\n"
            ".......XXX\n");
  DeleteObject(brush);
}

// Eleven cells and a line break make 12 characters a row, and the NullBrush test counts on that
// width.
const char* const NINE_BY_NINE_DISC =
    "bbbbbbbbbbb\n"
    "bbbbXXXbbbb\n"
    "bbXX...XXbb\n"
    "bbX.....Xbb\n"
    "bX.......Xb\n"
    "bX.......Xb\n"
    "bX.......Xb\n"
    "bbX.....Xbb\n"
    "bbXX...XXbb\n"
    "bbbbXXXbbbb\n"
    "bbbbbbbbbbb\n";

TEST(Ellipse, NineByNineIsARoundDiscWithAOnePixelOutline) {
  CANVAS canvas(11, 11, BLUE);
  SelectObject(canvas.Dc, GetStockObject(BLACK_PEN));
  SelectObject(canvas.Dc, GetStockObject(WHITE_BRUSH));
  ASSERT_TRUE(Ellipse(canvas.Dc, 1, 1, 10, 10));
  TEST_SUPPORT::PIXEL_PICTURE picture(TestName(), canvas.Dc);
  EXPECT_EQ(canvas.Art({0, 0, 11, 11}, LEGEND), NINE_BY_NINE_DISC);
}

TEST(Ellipse, ClippedAtTheBitmapEdgeKeepsTheVisiblePart) {
  CANVAS whole(11, 11, BLUE);
  CANVAS corner(6, 6, BLUE);
  for (CANVAS* canvas : {&whole, &corner}) {
    SelectObject(canvas->Dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas->Dc, GetStockObject(WHITE_BRUSH));
  }
  Ellipse(whole.Dc, 1, 1, 10, 10);
  // The same 9 x 9 disc moved by -5 on both axes, so (0, 0) here matches (5, 5) of the whole one
  // and the two 6 x 6 maps must agree.
  Ellipse(corner.Dc, -4, -4, 5, 5);  // centre at (0, 0): only the lower right quarter shows
  TEST_SUPPORT::PIXEL_PICTURE picture(TestName(), corner.Dc);
  EXPECT_EQ(corner.Art({0, 0, 6, 6}, LEGEND), whole.Art({5, 5, 11, 11}, LEGEND));
}

TEST(Ellipse, NullBrushDrawsOnlyTheOutline) {
  CANVAS canvas(11, 11, BLUE);
  SelectObject(canvas.Dc, GetStockObject(NULL_BRUSH));
  Ellipse(canvas.Dc, 1, 1, 10, 10);
  std::string expected = NINE_BY_NINE_DISC;
  // Without a brush the inside keeps the blue background, so the dots become b. The first and last
  // rows, 12 characters each, hold no dots and are skipped.
  for (std::size_t i = 12; i < expected.size() - 12; ++i) {
    if (expected[i] == '.') expected[i] = 'b';
  }
  EXPECT_EQ(canvas.Art({0, 0, 11, 11}, LEGEND), expected);
}

TEST(Fill, ShapesFarOutsideOrAcrossTheWholeRangeAreClipped) {
  CANVAS canvas(10, 10);
  // This rectangle is 2^32 - 1 wide, more than an int can hold, so taking right - left in int
  // would overflow.
  RECT everything{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  EXPECT_TRUE(FillRect(canvas.Dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  // Ink counts the pixels that differ from the given colour, so zero means the canvas is black all
  // over.
  EXPECT_EQ(canvas.Ink({0, 0, 10, 10}, BLACK), 0);
  SelectObject(canvas.Dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(Ellipse(canvas.Dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX));
  EXPECT_TRUE(Rectangle(canvas.Dc, INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX));
  EXPECT_TRUE(Rectangle(canvas.Dc, 8, 8, 20, 20));
  EXPECT_EQ(canvas.At(8, 8), BLACK);
  EXPECT_EQ(canvas.At(9, 9), WHITE);
  // The huge ellipse turned all 100 pixels white. Of the last rectangle's outline only (8, 8), (9,
  // 8) and (8, 9) are on the canvas, hence three black ones.
  EXPECT_EQ(canvas.Ink({0, 0, 10, 10}, BLACK), 100 - 3);
}

TEST(FillRect, TakesASystemColourIndexPlusOneAsBrush) {
  CANVAS canvas(4, 4, BLACK);
  RECT r{1, 1, 3, 3};
  // Win32 accepts a system colour index in place of a brush handle. The added one keeps index 0
  // from looking like a null handle.
  EXPECT_TRUE(FillRect(canvas.Dc, &r, reinterpret_cast<HBRUSH>(UINT_PTR(COLOR_BTNFACE + 1))));
  EXPECT_EQ(canvas.At(1, 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(canvas.At(2, 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(canvas.At(3, 3), BLACK);
}

// Still with the left and top edges and without the right and bottom ones.
TEST(FillRect, FillsAnInvertedRectangleToo) {
  // Inverted across, down and both ways, all for the same 2 x 2 block. In RECT{2, 1, 0, 3} the
  // left edge 2 is kept and the right edge 0 dropped, which gives x 1 and 2.
  for (const RECT r : {RECT{2, 1, 0, 3}, RECT{1, 2, 3, 0}, RECT{2, 2, 0, 0}}) {
    CANVAS canvas(4, 4);
    EXPECT_TRUE(FillRect(canvas.Dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(canvas.Art({0, 0, 4, 4}, {{WHITE, '.'}, {BLACK, 'k'}}),
              "....\n"
              ".kk.\n"
              ".kk.\n"
              "....\n")
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(FrameRect, DrawsTheOnePixelBorderOfTheRectangle) {
  CANVAS canvas(6, 5);
  RECT r{1, 1, 5, 4};
  HBRUSH brush = CreateSolidBrush(RED);
  EXPECT_TRUE(FrameRect(canvas.Dc, &r, brush));
  EXPECT_EQ(canvas.Art({0, 0, 6, 5}, LEGEND),
            "......\n"
            ".rrrr.\n"
            ".r..r.\n"
            ".rrrr.\n"
            "......\n");
  DeleteObject(brush);
}

TEST(DrawFocusRect, IsADottedInvertedFrameThatASecondCallRemoves) {
  CANVAS canvas(7, 6);
  RECT r{1, 1, 6, 5};
  // In this frame the dots are the border pixels where x + y is even, such as (1, 1), (3, 1) and
  // (2, 4). Drawing inverts, so white turns black and the same call again turns it back.
  EXPECT_TRUE(DrawFocusRect(canvas.Dc, &r));
  EXPECT_EQ(canvas.Art({0, 0, 7, 6}, LEGEND),
            ".......\n"
            ".X.X.X.\n"
            ".......\n"
            ".X...X.\n"
            "..X.X..\n"
            ".......\n");
  DrawFocusRect(canvas.Dc, &r);
  EXPECT_EQ(canvas.Ink({0, 0, 7, 6}), 0);
}

TEST(Pixels, SetAndGetInsideTheClipOnly) {
  CANVAS canvas(10, 10);
  EXPECT_EQ(SetPixel(canvas.Dc, 3, 4, RED), RED);
  EXPECT_EQ(GetPixel(canvas.Dc, 3, 4), RED);
  EXPECT_EQ(canvas.At(3, 4), RED);
  for (POINT outside : {POINT{-1, 0}, POINT{10, 0}, POINT{0, 10}, POINT{INT_MIN, INT_MAX}}) {
    EXPECT_EQ(SetPixel(canvas.Dc, outside.x, outside.y, RED), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.Dc, outside.x, outside.y), CLR_INVALID);
  }
  EXPECT_EQ(IntersectClipRect(canvas.Dc, 2, 2, 5, 5), SIMPLEREGION);
  EXPECT_EQ(SetPixel(canvas.Dc, 5, 5, RED), CLR_INVALID);
  EXPECT_EQ(SetPixel(canvas.Dc, 4, 4, RED), RED);
  // A clip can only shrink: 2 to 5 and 6 to 8 share nothing, so the region is empty and the fill
  // below draws nothing. The two pixels counted at the end are (3, 4) and (4, 4).
  EXPECT_EQ(IntersectClipRect(canvas.Dc, 6, 6, 8, 8), NULLREGION);
  RECT all{0, 0, 10, 10};
  FillRect(canvas.Dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.Ink({0, 0, 10, 10}), 2);
}

}  // namespace
}  // namespace GDI_TESTS
