/*
 * Keeps the plane rectangle of a bitmap in step with dragging, zooming and resizing. Each change
 * first maps a pixel to its plane point with the view as it stands, then moves the centre so that
 * this point falls under the pixel again. A resize must store the new size before it zooms,
 * because the mapping reads Width and Height.
 */
#include <func_graph/view.h>

#include <algorithm>

namespace FUNC_GRAPH {

bool SameView(const GRAPH_VIEW& a, const GRAPH_VIEW& b) {
  return a.Width == b.Width && a.Height == b.Height && a.ScaleX == b.ScaleX &&
         a.ScaleY == b.ScaleY && a.CenterX == b.CenterX && a.CenterY == b.CenterY &&
         a.Restart == b.Restart;
}

void PanView(GRAPH_VIEW& view, PLANE_POINT grab, PIXEL_POINT pixel) {
  const PLANE_POINT under = PIXEL_TO_WORLD(view, pixel);
  view.CenterX = view.CenterX + (grab.X - under.X);
  view.CenterY = view.CenterY + (grab.Y - under.Y);
}

namespace {

Float_80 LimitedFactor(Float_80 scale, Float_80 k) {
  // The comparisons are strict and look only at the scale before the step, so a scale exactly at a
  // limit may still cross it.
  if ((scale > ZOOM_SCALE_MAX && k > 1.0L) || (scale < ZOOM_SCALE_MIN && k < 1.0L)) {
    return 1.0L;
  }
  return k;
}

}  // namespace

ZOOM_FACTORS ZoomView(GRAPH_VIEW& view, PIXEL_POINT anchor, Float_80 kx, Float_80 ky) {
  const PLANE_POINT a = PIXEL_TO_WORLD(view, anchor);
  // dx and dy are the centre's distance from the anchor in pixels, taken with the old scales. In
  // the initial view with anchor column 250 and kx 2, a.X is 1 and dx is -100; ScaleX becomes 200
  // and CenterX 1 - 100 / 200 = 0.5, which puts column 250 at 1 again.
  const Float_80 dx = (view.CenterX - a.X) * view.ScaleX;
  const Float_80 dy = (view.CenterY - a.Y) * view.ScaleY;
  const ZOOM_FACTORS applied{LimitedFactor(view.ScaleX, kx), LimitedFactor(view.ScaleY, ky)};
  view.ScaleX = view.ScaleX * applied.KX;
  view.ScaleY = view.ScaleY * applied.KY;
  view.CenterX = a.X + dx / view.ScaleX;
  view.CenterY = a.Y + dy / view.ScaleY;
  return applied;
}

RESIZE_ZOOM ResizeRule(GRAPH_VIEW& view, std::int32_t oldWidth, std::int32_t oldHeight,
                       std::int32_t newWidth, std::int32_t newHeight) {
  view.Width = newWidth;
  view.Height = newHeight;
  const std::int32_t oldMin = std::min(oldWidth, oldHeight);
  const std::int32_t newMin = std::min(newWidth, newHeight);
  // A factor of 0 would leave the scales at 0 and every mapping infinite.
  if (oldMin <= 0 || newMin <= 0) {
    // The new size is already stored here; only the zoom is left out.
    return {};
  }
  return {true,
          {Float_80((view.Width - 1) / 2), Float_80((view.Height - 1) / 2)},
          Float_80(newMin) / Float_80(oldMin)};
}

void ResizeView(GRAPH_VIEW& view, std::int32_t oldWidth, std::int32_t oldHeight,
                std::int32_t newWidth, std::int32_t newHeight) {
  const RESIZE_ZOOM zoom = ResizeRule(view, oldWidth, oldHeight, newWidth, newHeight);
  if (zoom.Apply) {
    ZoomView(view, zoom.Anchor, zoom.Factor, zoom.Factor);
  }
}

}  // namespace FUNC_GRAPH
