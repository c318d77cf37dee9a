#include "canvas.h"

namespace GDI_TESTS {
namespace {

// Rectangles 16 pixels wide, filled past the caches where each row is a whole cache line (a
// bitmap of 2 MB or more starts on a page, and 1024 pixels make a row of whole lines) and as
// usual elsewhere: exactly their pixels change, in either case.
TEST(FillRect, SixteenPixelWideBandsFillExactlyTheirPixels) {
  struct CASE {
    int Width, Height;
    RECT Band;
  };
  const CASE cases[] = {
      {1024, 600, {16, 10, 32, 500}},   // whole lines
      {1024, 600, {8, 0, 24, 600}},     // across two lines a row
      {1000, 600, {16, 10, 32, 500}},   // rows that do not start on a line
      {1024, 600, {1008, 590, 1040, 640}},  // clipped to the last 16 columns and 10 rows
      {1024, 600, {48, 100, 64, 120}},  // short
  };
  HBRUSH brush = CreateSolidBrush(RED);
  for (const CASE& c : cases) {
    CANVAS canvas(c.Width, c.Height);
    ASSERT_TRUE(FillRect(canvas.Dc, &c.Band, brush));
    int wrong = 0;
    for (int y = 0; y < c.Height; ++y) {
      for (int x = 0; x < c.Width; ++x) {
        const bool inside = x >= c.Band.left && x < c.Band.right && y >= c.Band.top &&
                            y < c.Band.bottom;
        wrong += canvas.At(x, y) != (inside ? RED : WHITE) ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0) << c.Width << " " << c.Band;
  }
  DeleteObject(brush);
}

}  // namespace
}  // namespace GDI_TESTS
