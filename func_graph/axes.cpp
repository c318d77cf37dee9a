#include <engine/arithmetic.h>
#include <func_graph/axes.h>
#include <func_graph/numbers.h>
#include <winapi/strings.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace FUNC_GRAPH {

namespace {

// The module's state: the shared pens and fonts Start() makes, and the labels of the last
// DRAW_AXES.
struct AXES_STATE {
  HPEN BackPen = nullptr;
  HPEN AxisPen = nullptr;
  HPEN GridPen = nullptr;
  LABEL_FONT_TABLE LabelFonts;
  std::vector<LABEL> DrawnLabels;
  bool Started = false;
};

AXES_STATE Module;

// One grid line: its pixel position (accumulated step by step) and its multiple index.
struct GRID_LINE {
  Float_80 Position;
  Float_80 Index;
};

// The lines from `first` while the position is below `limit`, each `spacing` pixels on and
// `indexStep` further in index. A start more than one spacing before 0 (reachable only when
// the centre is so far out that the step is lost in its rounding) is moved forward to the
// bitmap first, so the walk stays as short as the bitmap is wide.
std::vector<GRID_LINE> WalkLines(GRID_LINE first, Float_80 spacing, Float_80 limit,
                                 Float_80 indexStep) {
  std::vector<GRID_LINE> lines;
  if (!(spacing > 0.0L) || !std::isfinite(spacing)) {
    return lines;
  }
  if (first.Position < -spacing) {
    const Float_80 skipped = std::floor(-first.Position / spacing);
    first = {first.Position + skipped * spacing, first.Index + skipped * indexStep};
  }
  for (GRID_LINE line = first; line.Position < limit;) {
    lines.push_back(line);
    const Float_80 next = spacing + line.Position;
    if (!(next > line.Position)) {
      break;
    }
    line = {next, line.Index + indexStep};
  }
  return lines;
}

void VerticalLine(HDC dc, std::int32_t column, std::int32_t height) {
  MoveToEx(dc, column, 0, nullptr);
  LineTo(dc, column, height);
}

void HorizontalLine(HDC dc, std::int32_t row, std::int32_t width) {
  MoveToEx(dc, 0, row, nullptr);
  LineTo(dc, width, row);
}

void DrawAxisLines(HDC dc, const GRAPH_VIEW& view) {
  SelectObject(dc, AXIS_PEN);
  const PIXEL_POINT origin = WORLD_TO_PIXEL(view, {0.0L, 0.0L});
  if (std::fabs(origin.X) < Float_80(view.Width)) {
    VerticalLine(dc, ROUND_TO_INT(origin.X), view.Height);
  }
  if (std::fabs(origin.Y) < Float_80(view.Height)) {
    HorizontalLine(dc, ROUND_TO_INT(origin.Y), view.Width);
  }
}

// Pixels of vertical grid spacing per character of the longest x label, within 7 .. 40.
int LabelFontIndex(const std::vector<std::string>& xTexts, Float_80 spacing) {
  std::size_t maxLen = 0;
  for (const std::string& text : xTexts) {
    maxLen = std::max(maxLen, text.size());
  }
  if (maxLen == 0) {
    return LABEL_FONT_TABLE::First;
  }
  const std::int64_t k = std::int64_t(ROUND_TO_INT(spacing)) / std::int64_t(maxLen);
  return int(std::clamp<std::int64_t>(k, LABEL_FONT_TABLE::First, LABEL_FONT_TABLE::Last));
}

// 2 for even multiples and 13 for odd ones, so neighbouring labels do not overlap.
std::int32_t XLabelRow(Float_80 index) {
  const Float_80 half = index * 0.5L;
  return ROUND_TO_INT((half - std::floor(half)) * 22.0L) + 2;
}

// The lines of x = 0 and y = 0 are left out: they are the axes.
void DrawGridLines(HDC dc, const GRAPH_VIEW& view, const std::vector<GRID_LINE>& columns,
                   const std::vector<GRID_LINE>& rows) {
  SelectObject(dc, GRID_PEN);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (const GRID_LINE& line : columns) {
    if (line.Index != 0.0L) {
      VerticalLine(dc, ROUND_TO_INT(line.Position), view.Height);
    }
  }
  for (const GRID_LINE& line : rows) {
    if (line.Index != 0.0L) {
      HorizontalLine(dc, ROUND_TO_INT(line.Position), view.Width);
    }
  }
}

bool Meet(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT ClippedTo(RECT box, const GRAPH_VIEW& view) {
  box.right = std::min<LONG>(box.right, view.Width);
  box.bottom = std::min<LONG>(box.bottom, view.Height);
  return box;
}

// Whether the characters show whole: the cell's width and, downwards, its ascent (numbers
// have nothing below the baseline; the blank rest of the cell may be cut).
bool Whole(HDC dc, const RECT& box, const GRAPH_VIEW& view) {
  TEXTMETRICW metrics{};
  const LONG ink = GetTextMetricsW(dc, &metrics) ? metrics.tmAscent : box.bottom - box.top;
  return box.left >= 0 && box.top >= 0 && box.right <= view.Width &&
         std::int64_t(box.top) + ink <= view.Height;
}

// Draws the label unless the bitmap's edge would cut its characters (the part left would read
// as another number: "100" for 10000, "-0" for -0.5) or its box (within the bitmap) would meet
// a label already drawn or a box kept clear.
void PlaceLabel(HDC dc, const GRAPH_VIEW& view, std::int32_t font, std::int32_t x,
                std::int32_t y, std::string text, std::span<const RECT> keepClear) {
  RECT box = TEXT_BOX(dc, x, y, text);
  if (!Whole(dc, box, view)) return;
  box = ClippedTo(box, view);
  const auto meets = [&box](const RECT& other) { return Meet(box, other); };
  if (std::any_of(keepClear.begin(), keepClear.end(), meets) ||
      std::any_of(Module.DrawnLabels.begin(), Module.DrawnLabels.end(),
                  [&meets](const LABEL& label) { return meets(label.Box); })) {
    return;
  }
  WINAPI::STRINGS::PutText(dc, x, y, text);
  Module.DrawnLabels.push_back({x, y, font, std::move(text), box});
}

// x labels along the top edge two pixels right of their line, y labels down the left edge two
// pixels below theirs, "0" included. Label values come from the index, never accumulated.
void DrawLabels(HDC dc, const GRAPH_VIEW& view, std::int32_t font,
                const std::vector<GRID_LINE>& columns, std::vector<std::string>& xTexts,
                const std::vector<GRID_LINE>& rows, Float_80 stepY,
                std::span<const RECT> keepClear) {
  Module.DrawnLabels.clear();
  for (std::size_t n = 0; n < columns.size(); ++n) {
    PlaceLabel(dc, view, font, ROUND_TO_INT(columns[n].Position) + 2,
               XLabelRow(columns[n].Index), std::move(xTexts[n]), keepClear);
  }
  for (const GRID_LINE& line : rows) {
    PlaceLabel(dc, view, font, 2, ROUND_TO_INT(line.Position) + 2,
               FLOAT_TO_TEXT(stepY * line.Index), keepClear);
  }
}

}  // namespace

const HPEN& BACK_PEN = Module.BackPen;
const HPEN& AXIS_PEN = Module.AxisPen;
const HPEN& GRID_PEN = Module.GridPen;
const LABEL_FONT_TABLE& LABEL_FONTS = Module.LabelFonts;
const std::vector<LABEL>& DRAWN_LABELS = Module.DrawnLabels;

void Start() {
  if (Module.Started) {
    return;
  }
  Module.Started = true;
  Module.BackPen = CreatePen(PS_SOLID, 1, BACKGROUND_COLOR);
  Module.AxisPen = CreatePen(PS_SOLID, 1, AXIS_COLOR);
  Module.GridPen = CreatePen(PS_DOT, 1, GRID_COLOR);
  for (int k = LABEL_FONT_TABLE::First; k <= LABEL_FONT_TABLE::Last; ++k) {
    Module.LabelFonts[k] = WINAPI::STRINGS::MakeFont(LABEL_FACE, k + 4, false, false, false);
  }
}

bool LabelFontsFound() {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ saved = SelectObject(dc, Module.LabelFonts[LABEL_FONT_TABLE::First]);
  TEXTMETRICW metrics{};
  const bool found = GetTextMetricsW(dc, &metrics) != FALSE;
  SelectObject(dc, saved);
  DeleteDC(dc);
  return found;
}

Float_80 NICE_STEP(Float_80 raw) {
  if (!(raw > 0.0L) || !std::isfinite(raw)) {
    return std::numeric_limits<Float_80>::quiet_NaN();
  }
  Float_80 n = std::floor(std::log(raw) / std::log(10.0L));
  Float_80 p = FUNC_LIB::Power(10.0L, n);
  // The logarithm of an exact power of ten may round to just below the whole exponent.
  if (raw / p >= 10.0L) {
    n = n + 1.0L;
    p = FUNC_LIB::Power(10.0L, n);
  } else if (raw / p < 1.0L) {
    n = n - 1.0L;
    p = FUNC_LIB::Power(10.0L, n);
  }
  const Float_80 r = raw / p;
  if (r < 2.0L) {
    return p;
  }
  return r < 5.0L ? 2.0L * p : 5.0L * p;
}

GRID_STEP_PAIR GRID_STEPS(const GRAPH_VIEW& view) {
  return {NICE_STEP(150.0L / view.ScaleX), NICE_STEP(150.0L / view.ScaleY)};
}

RECT TEXT_BOX(HDC dc, std::int32_t x, std::int32_t y, std::string_view text) {
  const WINAPI::STRINGS::AWIDE wide = WINAPI::STRINGS::ToWide(text);
  SIZE cell{};
  if (wide.Length == 0 || !GetTextExtentPoint32W(dc, wide.Text, wide.Length, &cell)) {
    return {x, y, x, y};
  }
  const auto end = [](std::int32_t from, LONG extent) {
    return LONG(std::min<std::int64_t>(std::int64_t(from) + extent, INT32_MAX));
  };
  return {x, y, end(x, cell.cx), end(y, cell.cy)};
}

void DRAW_AXES(HDC dc, const GRAPH_VIEW& view, std::span<const RECT> keepClear) {
  Start();
  const auto [stepX, stepY] = GRID_STEPS(view);
  const Float_80 w = view.Width;
  const Float_80 h = view.Height;
  // The first grid lines at or after the top-left pixel, as multiples of the steps.
  const PLANE_POINT topLeft = PIXEL_TO_WORLD(view, {0.0L, 0.0L});
  const Float_80 i0 = -std::floor(-(topLeft.X / stepX));
  const Float_80 j0 = std::floor(topLeft.Y / stepY);
  const PIXEL_POINT first = WORLD_TO_PIXEL(view, {stepX * i0, stepY * j0});
  const std::vector<GRID_LINE> columns = WalkLines({first.X, i0}, stepX * view.ScaleX, w, 1.0L);
  const std::vector<GRID_LINE> rows = WalkLines({first.Y, j0}, stepY * view.ScaleY, h, -1.0L);

  DrawGridLines(dc, view, columns, rows);
  DrawAxisLines(dc, view);
  std::vector<std::string> xTexts;
  for (const GRID_LINE& line : columns) {
    xTexts.push_back(FLOAT_TO_TEXT(stepX * line.Index));
  }
  const std::int32_t font = LabelFontIndex(xTexts, stepX * view.ScaleX);
  SelectObject(dc, LABEL_FONTS[font]);
  SetBkColor(dc, BACKGROUND_COLOR);
  SetTextColor(dc, 0x000000);
  DrawLabels(dc, view, font, columns, xTexts, rows, stepY, keepClear);
  SelectObject(dc, LABEL_FONTS[LABEL_FONT_TABLE::First]);
}

}  // namespace FUNC_GRAPH
