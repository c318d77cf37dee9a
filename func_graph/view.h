// The rectangle of the plane that the graph bitmap shows, and the mappings between bitmap
// pixels and plane coordinates that every drawing routine of FUNC_GRAPH uses: no other file
// spells the formulas out.
//
// The plane has x to the right and y upwards; pixel rows grow downwards. Pixel column i is the
// value i, so pixel (0, 0) is the top-left pixel and the centre of a 300-pixel-wide bitmap is
// column 150.0. All arithmetic is Float_80, in the operand order written below: the grid and
// curve code compare results of these expressions for equality.
#pragma once

#include <engine/float_80.h>

#include <cstdint>

namespace FUNC_GRAPH {

// The one live view is `View` of the main window; routines take it by reference and read it
// afresh at every use. Default construction gives the initial view: a 300 x 300 bitmap showing
// -1.5 .. 1.5 on both axes. Scales stay positive and finite, centres finite.
struct GRAPH_VIEW {
  std::int32_t Width = 300;
  std::int32_t Height = 300;
  Float_80 ScaleX = 100.0L;  // pixels per plane unit
  Float_80 ScaleY = 100.0L;
  Float_80 CenterX = 0.0L;  // plane point shown at pixel (Width / 2, Height / 2)
  Float_80 CenterY = 0.0L;
  bool Restart = false;  // no geometry: set by the draw command to restart a running redraw
};

struct PIXEL_POINT {
  Float_80 X = 0.0L;  // column
  Float_80 Y = 0.0L;  // row
};

struct PLANE_POINT {
  Float_80 X = 0.0L;
  Float_80 Y = 0.0L;
};

// x = (px - Width * 0.5) / ScaleX + CenterX;  y = CenterY - (py - Height * 0.5) / ScaleY
inline Float_80 PlaneX(const GRAPH_VIEW& view, Float_80 column) {
  return (column - Float_80(view.Width) * 0.5L) / view.ScaleX + view.CenterX;
}
inline Float_80 PlaneY(const GRAPH_VIEW& view, Float_80 row) {
  return view.CenterY - (row - Float_80(view.Height) * 0.5L) / view.ScaleY;
}
inline PLANE_POINT PIXEL_TO_WORLD(const GRAPH_VIEW& view, PIXEL_POINT pixel) {
  return {PlaneX(view, pixel.X), PlaneY(view, pixel.Y)};
}

// px = (x - CenterX) * ScaleX + Width * 0.5;  py = Height * 0.5 - (y - CenterY) * ScaleY
inline Float_80 PixelX(const GRAPH_VIEW& view, Float_80 x) {
  return (x - view.CenterX) * view.ScaleX + Float_80(view.Width) * 0.5L;
}
inline Float_80 PixelY(const GRAPH_VIEW& view, Float_80 y) {
  return Float_80(view.Height) * 0.5L - (y - view.CenterY) * view.ScaleY;
}
inline PIXEL_POINT WORLD_TO_PIXEL(const GRAPH_VIEW& view, PLANE_POINT point) {
  return {PixelX(view, point.X), PixelY(view, point.Y)};
}

// Equal sizes, scales and centres (compared as floating point: a NaN differs) and equal
// Restart flags. A running drawing compares its snapshot with the live view by this test.
bool SameView(const GRAPH_VIEW& a, const GRAPH_VIEW& b);

// Moves the centre so that the plane point `grab` lies under `pixel` again.
void PanView(GRAPH_VIEW& view, PLANE_POINT grab, PIXEL_POINT pixel);

// The factors a zoom actually applied (a factor is replaced by 1 at a scale limit).
struct ZOOM_FACTORS {
  Float_80 KX = 1.0L;
  Float_80 KY = 1.0L;
};

// The largest and smallest scale a zoom may move further away from: a scale above
// ZOOM_SCALE_MAX only shrinks, one below ZOOM_SCALE_MIN only grows. The test comes before the
// multiplication, so one step may end at most one factor beyond a limit.
inline constexpr Float_80 ZOOM_SCALE_MAX = 1e1000L;
inline constexpr Float_80 ZOOM_SCALE_MIN = 1e-1000L;

// Multiplies the scales by kx and ky (within the limits) about the anchor pixel: the plane
// point under the anchor stays under it. A factor above 1 zooms in.
ZOOM_FACTORS ZoomView(GRAPH_VIEW& view, PIXEL_POINT anchor, Float_80 kx, Float_80 ky);

// The zoom that follows a bitmap resize, for callers that apply it themselves (the main window
// stretches its old picture with the same factor). `Apply` is false when the old or the new
// size has a zero side (the scales are kept); otherwise zoom about `Anchor` by `Factor` on both
// axes.
struct RESIZE_ZOOM {
  bool Apply = false;
  PIXEL_POINT Anchor;
  Float_80 Factor = 1.0L;
};

// Sets Width and Height to the new size and returns the zoom that keeps the plane extent along
// the smaller bitmap side: factor min(newW, newH) / min(oldW, oldH) about the centre pixel
// ((newW - 1) div 2, (newH - 1) div 2) of the new bitmap. The zoom is not applied here.
RESIZE_ZOOM ResizeRule(GRAPH_VIEW& view, std::int32_t oldWidth, std::int32_t oldHeight,
                       std::int32_t newWidth, std::int32_t newHeight);

// ResizeRule followed by the zoom it returns.
void ResizeView(GRAPH_VIEW& view, std::int32_t oldWidth, std::int32_t oldHeight,
                std::int32_t newWidth, std::int32_t newHeight);

}  // namespace FUNC_GRAPH
