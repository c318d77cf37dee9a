#include "canvas.h"

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace GDI_TESTS {
namespace {

// Every pixel a colour of its own, so that any misplaced copy shows.
void Number(CANVAS& canvas) {
  for (int y = 0; y < canvas.Height; ++y) {
    for (int x = 0; x < canvas.Width; ++x) SetPixel(canvas.Dc, x, y, RGB(x * 16, y * 16, 7));
  }
}

std::vector<COLORREF> Snapshot(const CANVAS& canvas) {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < canvas.Height; ++y) {
    for (int x = 0; x < canvas.Width; ++x) pixels.push_back(canvas.At(x, y));
  }
  return pixels;
}

struct OVERLAP_CASE {
  int X, Y, Width, Height, SourceX, SourceY;
};

TEST(BitBlt, OverlappingCopiesWithinOneDcBehaveLikeMemmove) {
  const OVERLAP_CASE cases[] = {
      {2, 1, 6, 6, 0, 0}, {0, 0, 6, 6, 2, 3}, {1, 0, 7, 8, 0, 0}, {0, 2, 8, 6, 0, 0},
      {0, 0, 8, 6, 0, 2}, {3, 3, -3, -3, 5, 5},
  };
  for (const OVERLAP_CASE& c : cases) {
    CANVAS canvas(8, 8);
    Number(canvas);
    std::vector<COLORREF> before = Snapshot(canvas);
    ASSERT_TRUE(BitBlt(canvas.Dc, c.X, c.Y, c.Width, c.Height, canvas.Dc, c.SourceX, c.SourceY,
                       SRCCOPY));
    int x0 = c.Width < 0 ? c.X + c.Width : c.X, y0 = c.Height < 0 ? c.Y + c.Height : c.Y;
    int sx0 = c.Width < 0 ? c.SourceX + c.Width : c.SourceX;
    int sy0 = c.Height < 0 ? c.SourceY + c.Height : c.SourceY;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        int sx = x - x0 + sx0, sy = y - y0 + sy0;
        bool copied = x >= x0 && x < x0 + std::abs(c.Width) && y >= y0 &&
                      y < y0 + std::abs(c.Height) && sx >= 0 && sx < 8 && sy >= 0 && sy < 8;
        COLORREF expected = copied ? before[sy * 8 + sx] : before[y * 8 + x];
        ASSERT_EQ(canvas.At(x, y), expected) << "case " << (&c - cases) << " at " << x << "," << y;
      }
    }
  }
}

TEST(BitBlt, ClipsAtTheSourceEdgesAndLeavesTheRestOfTheTarget) {
  CANVAS source(4, 4, RED);
  CANVAS target(10, 10);
  ASSERT_TRUE(BitBlt(target.Dc, 0, 0, 10, 10, source.Dc, -3, -2, SRCCOPY));
  EXPECT_EQ(target.Ink({0, 0, 10, 10}), 16);
  EXPECT_EQ(target.Ink({3, 2, 7, 6}), 16);
  // The target's clip rectangle and its edges limit the copy too.
  IntersectClipRect(target.Dc, 0, 0, 2, 10);
  BitBlt(target.Dc, -2, 8, 10, 10, source.Dc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.Ink({0, 0, 10, 10}), 16 + 4);
  EXPECT_EQ(target.At(1, 9), RED);
  EXPECT_EQ(target.At(2, 9), WHITE);
}

TEST(BitBlt, FailsForStaleDcsAndOtherRasterOperations) {
  CANVAS canvas(4, 4);
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_FALSE(BitBlt(canvas.Dc, 0, 0, 4, 4, gone, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(gone, 0, 0, 4, 4, canvas.Dc, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(canvas.Dc, 0, 0, 4, 4, canvas.Dc, 0, 0, 0x00EE0086));
  EXPECT_FALSE(StretchBlt(canvas.Dc, 0, 0, 4, 4, gone, 0, 0, 2, 2, SRCCOPY));
}

TEST(StretchBlt, ScalesByNearestNeighbourAndMirrorsOnNegativeExtents) {
  const std::map<COLORREF, char> legend = {{WHITE, '.'}, {RED, 'r'}, {BLUE, 'b'}, {BLACK, 'X'}};
  CANVAS source(2, 2);
  SetPixel(source.Dc, 0, 0, RED);
  SetPixel(source.Dc, 1, 0, BLUE);
  SetPixel(source.Dc, 0, 1, BLACK);
  CANVAS target(9, 4);
  ASSERT_TRUE(StretchBlt(target.Dc, 0, 0, 4, 4, source.Dc, 0, 0, 2, 2, SRCCOPY));
  ASSERT_TRUE(StretchBlt(target.Dc, 9, 0, -4, 4, source.Dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(target.Art({0, 0, 9, 4}, legend),
            "rrbb.bbrr\n"
            "rrbb.bbrr\n"
            "XX.....XX\n"
            "XX.....XX\n");
  // Shrinking in a deleting mode picks the source pixel under each target pixel's centre.
  CANVAS small(2, 1);
  ASSERT_EQ(SetStretchBltMode(small.Dc, COLORONCOLOR), BLACKONWHITE);
  StretchBlt(small.Dc, 0, 0, 2, 1, target.Dc, 0, 0, 9, 2, SRCCOPY);
  EXPECT_EQ(small.Art({0, 0, 2, 1}, legend), "bb\n");
  StretchBlt(small.Dc, 0, 1, 2, -1, target.Dc, 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(small.Art({0, 0, 2, 1}, legend), "X.\n");
}

// Each target pixel of a 4 x 2 to 2 x 1 shrink stands for a 2 x 2 block of the source.
TEST(StretchBlt, ShrinkingCombinesTheEliminatedPixelsAsTheModeSays) {
  constexpr COLORREF MAGENTA = RGB(255, 0, 255);
  const std::map<COLORREF, char> legend = {
      {WHITE, '.'}, {RED, 'r'}, {BLACK, 'X'}, {MAGENTA, 'm'}};
  CANVAS source(4, 2);
  for (const auto& [x, y, colour] : {std::tuple{0, 0, RED}, {1, 0, BLUE}, {0, 1, RED},
                                     {1, 1, RED}, {3, 0, RED}, {2, 1, RED}}) {
    SetPixel(source.Dc, x, y, colour);
  }
  const std::pair<int, const char*> cases[] = {
      {BLACKONWHITE, "Xr\n"}, {WHITEONBLACK, "m.\n"}, {COLORONCOLOR, "r.\n"}, {HALFTONE, "r.\n"}};
  for (const auto& [mode, expected] : cases) {
    CANVAS target(2, 1);
    SetStretchBltMode(target.Dc, mode);
    ASSERT_TRUE(StretchBlt(target.Dc, 0, 0, 2, 1, source.Dc, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(target.Art({0, 0, 2, 1}, legend), expected) << mode;
  }
  // The default is BLACKONWHITE; bad modes and DCs fail and change nothing.
  CANVAS target(2, 1);
  EXPECT_EQ(GetStretchBltMode(target.Dc), BLACKONWHITE);
  EXPECT_EQ(SetStretchBltMode(target.Dc, 0), 0);
  EXPECT_EQ(SetStretchBltMode(target.Dc, HALFTONE + 1), 0);
  EXPECT_EQ(GetStretchBltMode(target.Dc), BLACKONWHITE);
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_EQ(SetStretchBltMode(gone, COLORONCOLOR), 0);
  EXPECT_EQ(GetStretchBltMode(gone), 0);
}

TEST(StretchBlt, WithinOneDcReadsThePictureAsItWasBefore) {
  CANVAS canvas(8, 8);
  Number(canvas);
  std::vector<COLORREF> before = Snapshot(canvas);
  ASSERT_TRUE(StretchBlt(canvas.Dc, 0, 0, 8, 8, canvas.Dc, 2, 2, 4, 4, SRCCOPY));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(canvas.At(x, y), before[(2 + y / 2) * 8 + 2 + x / 2]);
  }
}

// A window DC as the window manager makes it: its (0, 0) at an origin of a shared surface,
// clipped to the window's visible part.
struct WINDOW_SURFACE {
  WINDOW_SURFACE(int width, int height)
      : Pixels(std::size_t(width) * height, 0xFFFFFF), Surface{Pixels.data(), width, height, width} {}
  std::uint32_t At(int x, int y) const { return Pixels[std::size_t(y) * Surface.Width + x]; }
  std::vector<std::uint32_t> Pixels;
  PLATFORM::GDI::PIXEL_SURFACE Surface;
};

TEST(SurfaceDc, DrawsAtItsOriginClippedAndRecordsWhatChanged) {
  WINDOW_SURFACE window(20, 10);
  HDC dc = PLATFORM::GDI::CreateSurfaceDC(&window.Surface, {5, 2}, {5, 2, 15, 8});
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(PLATFORM::GDI::SurfaceOf(dc), &window.Surface);
  RECT r{-100, -100, 100, 3};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(window.At(5, 2), 0u);
  EXPECT_EQ(window.At(14, 4), 0u);
  EXPECT_EQ(window.At(4, 2), 0xFFFFFFu);
  EXPECT_EQ(window.At(15, 2), 0xFFFFFFu);
  EXPECT_EQ(window.At(5, 5), 0xFFFFFFu);
  ASSERT_TRUE(window.Surface.HasDirty);
  EXPECT_EQ(window.Surface.Dirty, (RECT{5, 2, 15, 5}));
  EXPECT_EQ(GetPixel(dc, 0, 0), BLACK);
  EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID);

  ASSERT_TRUE(PLATFORM::GDI::RetargetSurfaceDC(dc, &window.Surface, {0, 0}, {0, 0, 20, 10}));
  SetPixel(dc, 19, 9, RED);
  EXPECT_EQ(window.At(19, 9), PLATFORM::GDI::ToPixel(RED));
  EXPECT_EQ(window.Surface.Dirty, (RECT{5, 2, 20, 10}));

  // As a source it reads its surface.
  CANVAS canvas(3, 3);
  BitBlt(canvas.Dc, 0, 0, 3, 3, dc, 18, 8, SRCCOPY);
  EXPECT_EQ(canvas.At(1, 1), RED);
  EXPECT_EQ(canvas.At(0, 0), WHITE);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(PLATFORM::GDI::SurfaceOf(dc), nullptr);
  EXPECT_FALSE(PLATFORM::GDI::RetargetSurfaceDC(dc, &window.Surface, {0, 0}, {0, 0, 20, 10}));
}

TEST(SurfaceDc, CannotHoldABitmapAndAMemoryDcCannotBeRetargeted) {
  WINDOW_SURFACE window(4, 4);
  HDC dc = PLATFORM::GDI::CreateSurfaceDC(&window.Surface, {0, 0}, {0, 0, 4, 4});
  CANVAS canvas(2, 2);
  HDC memory = CreateCompatibleDC(dc);
  ASSERT_NE(memory, nullptr);
  SelectObject(canvas.Dc, GetCurrentObject(memory, OBJ_BITMAP));  // so canvas' bitmap is free
  EXPECT_EQ(SelectObject(dc, canvas.Bitmap), nullptr);
  EXPECT_FALSE(PLATFORM::GDI::RetargetSurfaceDC(memory, &window.Surface, {0, 0}, {0, 0, 4, 4}));
  SelectObject(canvas.Dc, canvas.Bitmap);
  DeleteDC(memory);
  DeleteDC(dc);
}

}  // namespace
}  // namespace GDI_TESTS
