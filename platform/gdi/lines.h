// Pen lines, shared by LineTo and the outline of Rectangle.
#pragma once

#include <platform/gdi/device_context.h>

#include <cstdint>

namespace PLATFORM::GDI {

// Draws the Bresenham line from (x0, y0) towards (x1, y1), surface coordinates, end point
// excluded, with the pen, background colour and mode of `state`. Styled pens count their
// pattern afresh from the start point of each line, as Windows does for every LineTo: PS_DOT
// is three pixels on, three off (the first pixels on); PS_DASH is 18 on, 6 off. Gap pixels get the background colour in OPAQUE mode and are
// left alone in TRANSPARENT mode. Only the pixels inside the clip are visited.
void DrawLine(const TARGET& target, const DC_STATE& state, std::int64_t x0, std::int64_t y0,
              std::int64_t x1, std::int64_t y1);

}  // namespace PLATFORM::GDI
