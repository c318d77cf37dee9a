#include <func_graph/numbers.h>
#include <func_graph/points.h>

#include <limits>
#include <optional>

namespace FUNC_GRAPH {

namespace {

bool StrictlyWithin(Float_80 v, std::int32_t size) {
  return v > -Float_80(size) && v < 2.0L * Float_80(size);
}

// The marker's box reaches 4 pixels before and 5 after the centre; a centre too close to the
// ends of the int32 range has no box GDI could take.
std::optional<std::int32_t> MarkerCentre(Float_80 v) {
  const std::optional<std::int32_t> c = TRY_ROUND_TO_INT(v);
  if (!c || *c < std::numeric_limits<std::int32_t>::min() + 4 ||
      *c > std::numeric_limits<std::int32_t>::max() - 5) {
    return std::nullopt;
  }
  return c;
}

}  // namespace

void DRAW_POINT(HDC dc, const GRAPH_VIEW& view, const GRAPH_POINT& point) {
  const PIXEL_POINT p = WORLD_TO_PIXEL(view, {point.X, point.Y});
  if (!StrictlyWithin(p.X, view.Width) || !StrictlyWithin(p.Y, view.Height)) {
    return;
  }
  const std::optional<std::int32_t> column = MarkerCentre(p.X);
  const std::optional<std::int32_t> row = MarkerCentre(p.Y);
  if (!column || !row) {
    return;
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Ellipse(dc, *column - 4, *row - 4, *column + 5, *row + 5);
}

}  // namespace FUNC_GRAPH
