/*
 * Checks the arithmetic that ties pixels to plane coordinates and the operations that change a
 * view: comparing, panning, zooming and resizing. The two mappings are tested first, because the
 * later tests use PIXEL_TO_WORLD to show that a chosen point stays in place. Panning, zooming and
 * resizing modify the view passed to them, so a plane point to compare with is taken from the view
 * before the change or from a separate unzoomed one.
 */
#include <func_graph/view.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace FUNC_GRAPH;

constexpr Float_80 NaN = std::numeric_limits<Float_80>::quiet_NaN();

TEST(ViewMapping, InitialViewExamplesAndRoundTrip) {
  const GRAPH_VIEW view;
  struct CASE {
    PIXEL_POINT Pixel;
    PLANE_POINT Plane;
  };
  // Pixel rows grow downwards and plane Y upwards: pixel (250, 50) gives X = (250 - 150) / 100 = 1
  // and Y = (150 - 50) / 100 = 1.
  const CASE cases[] = {
      {{0, 0}, {-1.5L, 1.5L}},
      {{300, 300}, {1.5L, -1.5L}},
      {{150, 150}, {0, 0}},
      {{250, 50}, {1, 1}},
  };
  for (const CASE& c : cases) {
    const PLANE_POINT plane = PIXEL_TO_WORLD(view, c.Pixel);
    EXPECT_EQ(plane.X, c.Plane.X);
    EXPECT_EQ(plane.Y, c.Plane.Y);
    const PIXEL_POINT pixel = WORLD_TO_PIXEL(view, c.Plane);
    EXPECT_EQ(pixel.X, c.Pixel.X);
    EXPECT_EQ(pixel.Y, c.Pixel.Y);
  }

  // Uneven sizes and scales make the round trip inexact, hence tolerances here and exact equality
  // above.
  GRAPH_VIEW odd{613, 277, 3.7L, 0.0123L, -42.25L, 1e6L, false};
  for (const PIXEL_POINT p : {PIXEL_POINT{0, 0}, PIXEL_POINT{17.5L, 250}, PIXEL_POINT{612, 1}}) {
    const PIXEL_POINT back = WORLD_TO_PIXEL(odd, PIXEL_TO_WORLD(odd, p));
    EXPECT_NEAR(double(back.X), double(p.X), 1e-9);
    EXPECT_NEAR(double(back.Y), double(p.Y), 1e-6);
  }
}

TEST(SameView, ComparesEveryFieldAndNaNDiffers) {
  const GRAPH_VIEW view;
  EXPECT_TRUE(SameView(view, view));
  GRAPH_VIEW changed = view;
  changed.Restart = true;
  EXPECT_FALSE(SameView(view, changed));
  changed = view;
  changed.Width = 301;
  EXPECT_FALSE(SameView(view, changed));
  changed = view;
  // Even a tiny shift counts as a change; the comparison has no tolerance.
  changed.CenterY = 1e-30L;
  EXPECT_FALSE(SameView(view, changed));
  changed = view;
  // NaN is unequal to itself, so a view holding one does not even match itself.
  changed.ScaleX = NaN;
  EXPECT_FALSE(SameView(changed, changed));
}

TEST(PanView, KeepsTheGrabbedPointUnderTheCursor) {
  GRAPH_VIEW view;
  // The grabbed point is kept in plane coordinates, here (-0.5, 0.3), and must be taken before the
  // pan. Pixel (130, 80) lies (-0.2, 0.7) from the centre, so the new centre is (-0.3, -0.4).
  const PLANE_POINT grab = PIXEL_TO_WORLD(view, {100, 120});
  PanView(view, grab, {130, 80});
  EXPECT_NEAR(double(view.CenterX), -0.3, 1e-18);
  EXPECT_NEAR(double(view.CenterY), -0.4, 1e-18);
  const PLANE_POINT under = PIXEL_TO_WORLD(view, {130, 80});
  EXPECT_NEAR(double(under.X), double(grab.X), 1e-18);
  EXPECT_NEAR(double(under.Y), double(grab.Y), 1e-18);
}

TEST(ZoomView, KeepsTheAnchorAndScalesTheChosenAxes) {
  GRAPH_VIEW view;
  const PLANE_POINT before = PIXEL_TO_WORLD(view, {40, 210});
  const ZOOM_FACTORS applied = ZoomView(view, {40, 210}, 1.2L, 1.2L);
  EXPECT_EQ(applied.KX, 1.2L);
  EXPECT_EQ(view.ScaleX, 100.0L * 1.2L);
  EXPECT_EQ(view.ScaleY, 100.0L * 1.2L);
  const PLANE_POINT after = PIXEL_TO_WORLD(view, {40, 210});
  EXPECT_NEAR(double(after.X), double(before.X), 1e-15);
  EXPECT_NEAR(double(after.Y), double(before.Y), 1e-15);

  // A factor of 1 must leave its axis exactly as it was, centre included, with no rounding
  // residue.
  GRAPH_VIEW xOnly;
  ZoomView(xOnly, {40, 210}, 1.2L, 1.0L);
  EXPECT_EQ(xOnly.ScaleX, 100.0L * 1.2L);
  EXPECT_NE(xOnly.CenterX, 0.0L);
  EXPECT_EQ(xOnly.ScaleY, 100.0L);
  EXPECT_EQ(xOnly.CenterY, 0.0L);
}

TEST(ZoomView, StopsMovingFurtherBeyondTheScaleLimits) {
  struct CASE {
    Float_80 Scale;
    Float_80 K;
    Float_80 Expected;
  };
  // The scale before the step decides, not the result. At 2e1000 zooming in is ignored but zooming
  // out works, and 1e-1001 mirrors this, so a view beyond a limit can still come back.
  const CASE cases[] = {
      {2e1000L, 1.2L, 2e1000L},
      {2e1000L, 1 / 1.2L, 2e1000L * (1 / 1.2L)},
      {1e-1001L, 1 / 1.2L, 1e-1001L},
      {1e-1001L, 1.2L, 1e-1001L * 1.2L},
      {1e1000L, 1.2L, 1e1000L * 1.2L},  // at the limit, not beyond it: one more step
  };
  for (const CASE& c : cases) {
    GRAPH_VIEW view;
    view.ScaleX = c.Scale;
    view.ScaleY = c.Scale;
    ZoomView(view, {10, 10}, c.K, c.K);
    EXPECT_EQ(view.ScaleX, c.Expected) << double(c.K);
    EXPECT_EQ(view.ScaleY, c.Expected) << double(c.K);
  }
}

TEST(ResizeView, KeepsTheExtentOfTheSmallerSide) {
  struct CASE {
    std::int32_t OldW, OldH, NewW, NewH;
    Float_80 Scale;
  };
  // The factor is the new smaller side over the old one: 300 x 300 to 150 x 400 gives 150 / 300,
  // so scale 100 becomes 50. A smaller side of 0, old or new, leaves the scale alone, yet the new
  // size is stored. In the row with old width 0 the view itself still says 300, so the old size
  // must come from the arguments.
  const CASE cases[] = {
      {300, 300, 600, 300, 100},
      {300, 300, 600, 600, 200},
      {300, 300, 150, 400, 50},
      {0, 300, 600, 600, 100},
      {300, 300, 0, 0, 100},
  };
  for (const CASE& c : cases) {
    GRAPH_VIEW view;
    ResizeView(view, c.OldW, c.OldH, c.NewW, c.NewH);
    EXPECT_EQ(view.Width, c.NewW);
    EXPECT_EQ(view.Height, c.NewH);
    EXPECT_EQ(view.ScaleX, c.Scale) << c.NewW << "x" << c.NewH;
    EXPECT_EQ(view.ScaleY, c.Scale) << c.NewW << "x" << c.NewH;
    // The zoom is about the centre pixel of the new bitmap, in the view of the new size.
    GRAPH_VIEW unzoomed;
    unzoomed.Width = c.NewW;
    unzoomed.Height = c.NewH;
    // Integer division picks a whole pixel: width 600 gives 299, and width 0 gives 0 because -1 /
    // 2 truncates towards zero.
    const PIXEL_POINT anchor{Float_80((c.NewW - 1) / 2), Float_80((c.NewH - 1) / 2)};
    const PLANE_POINT before = PIXEL_TO_WORLD(unzoomed, anchor);
    const PLANE_POINT after = PIXEL_TO_WORLD(view, anchor);
    EXPECT_NEAR(double(after.X), double(before.X), 1e-15);
    EXPECT_NEAR(double(after.Y), double(before.Y), 1e-15);
  }
  GRAPH_VIEW view;
  // The smaller side grows from 300 to 600, hence factor 2; the odd height 601 puts the anchor row
  // at 600 / 2 = 300.
  const RESIZE_ZOOM zoom = ResizeRule(view, 300, 300, 600, 601);
  EXPECT_TRUE(zoom.Apply);
  EXPECT_EQ(zoom.Anchor.X, 299);
  EXPECT_EQ(zoom.Anchor.Y, 300);
  EXPECT_EQ(zoom.Factor, 2);
}

}  // namespace
