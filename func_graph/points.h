// Marked points: a white disc of 9 pixels with a black outline at a plane point.
#pragma once

#include <func_graph/view.h>
#include <platform/win32.h>

namespace FUNC_GRAPH {

// One marked point in plane coordinates (fields in this order).
struct GRAPH_POINT {
  Float_80 X = 0.0L;
  Float_80 Y = 0.0L;
};

// Draws the marker with Ellipse(px - 4, py - 4, px + 5, py + 5) around the rounded pixel
// position, leaving the stock black pen and white brush selected. A point with a NaN
// coordinate, or whose pixel position is not strictly within (-Width, 2 * Width) x
// (-Height, 2 * Height), is not drawn and dc is left unchanged.
void DRAW_POINT(HDC dc, const GRAPH_VIEW& view, const GRAPH_POINT& point);

}  // namespace FUNC_GRAPH
