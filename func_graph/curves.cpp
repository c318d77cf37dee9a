#include <func_graph/axes.h>
#include <func_graph/curves.h>
#include <func_graph/numbers.h>

#include <engine/arithmetic.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>

namespace FUNC_GRAPH {

COLORREF CurveColor(std::int32_t k) { return CURVE_COLORS[(k - 1) % 5 + 1]; }

const DOT_PATTERN& DashPattern(std::int32_t k) { return DASH_PATTERNS[(k - 1) % 4 + 1]; }

namespace {

// FUNC_GRAPH.DRAW_FUNC.GDI_COLLECTOR: owns one GDI object and deletes it when it goes out of
// scope, normally or while an exception passes.
class GDI_COLLECTOR {
 public:
  GDI_COLLECTOR() = default;
  GDI_COLLECTOR(const GDI_COLLECTOR&) = delete;
  GDI_COLLECTOR& operator=(const GDI_COLLECTOR&) = delete;
  ~GDI_COLLECTOR() {
    if (Object != nullptr) {
      DeleteObject(Object);
    }
  }

  HGDIOBJ Hold(HGDIOBJ object) { return Object = object; }

 private:
  HGDIOBJ Object = nullptr;
};

// The state of one DRAW_FUNC call and its local operations. The view is read afresh at every
// use; it can change only inside a yield.
class CURVE_DRAWING {
 public:
  CURVE_DRAWING(HDC dc, const GRAPH_VIEW& view, const EVAL_CALLBACK& eval,
                const YIELD_CALLBACK& yield, const DOT_PATTERN& pattern, HGDIOBJ brush,
                HBRUSH backBrush, const BITMAP_GENERATION* generation)
      : Dc(dc),
        View(view),
        Eval(eval),
        Yield(yield),
        Pattern(pattern),
        Counter(pattern.First),
        Brush(brush),
        BackBrush(backBrush),
        NullPen(GetStockObject(NULL_PEN)),
        Generation(generation),
        StartGeneration(generation != nullptr ? *generation : 0) {}
  CURVE_DRAWING(const CURVE_DRAWING&) = delete;
  CURVE_DRAWING& operator=(const CURVE_DRAWING&) = delete;

  // Puts the brush back that the first dot replaced.
  ~CURVE_DRAWING() {
    if (BrushSelected) {
      SelectObject(Dc, PreviousBrush);
    }
  }

  // Clears ahead of the curve when a background brush was given.
  bool Run();

 private:
  Float_80 Sample(Float_80 x) const;
  Float_80 EvaluateAt(Float_80 pixelX) const;
  bool ROW_VISIBLE(Float_80 py) const;
  void PUT_DOT(std::int32_t x, std::optional<std::int32_t> y);
  bool DRAW_SEGMENT(Float_80 x0, Float_80 y0, Float_80 x1, Float_80 y1);
  bool PaintSegment(Float_80 x0, Float_80 y0, Float_80 x1, Float_80 y1);
  bool Refine(Float_80 x0, Float_80 y0, Float_80 x1, Float_80 y1, std::int64_t d);
  bool Unchanged();
  void ClearBand(std::int32_t first);

  HDC Dc;
  const GRAPH_VIEW& View;
  const EVAL_CALLBACK& Eval;
  const YIELD_CALLBACK& Yield;
  const DOT_PATTERN& Pattern;
  std::int32_t Counter;
  HGDIOBJ Brush;
  HBRUSH BackBrush;
  HGDIOBJ NullPen;
  HGDIOBJ PreviousBrush = nullptr;
  bool BrushSelected = false;
  const BITMAP_GENERATION* Generation;
  BITMAP_GENERATION StartGeneration;
};

// Rows handed here lie within the visible band or are pixel columns, so they always round.
std::int64_t R(Float_80 v) { return ROUND_TO_INT(v); }

// The clearing runs ahead of the curve in bands of CLEAR_BAND columns, band k holding columns
// k * CLEAR_BAND .. k * CLEAR_BAND + CLEAR_BAND - 1: in a bitmap whose rows start on a cache
// line, each row of a band is one line of pixels, written at once rather than by 16 column
// passes. The band holding column i + 1 is cleared before the curve's step i, so a column is
// cleared before any dot reaches it, as the final picture needs; a picture shown while the
// curve is drawn has its clearing up to 16 columns ahead of the curve, not one.
constexpr std::int32_t CLEAR_BAND = 16;

bool CURVE_DRAWING::Run() {
  const std::int32_t last = View.Width - 1;
  Float_80 previous = 0.0L;
  for (std::int32_t i = 0; i <= last; ++i) {
    if (BackBrush != nullptr && (i == 0 || (i + 1) % CLEAR_BAND == 0)) {
      ClearBand(i == 0 ? 0 : i + 1);
    }
    const Float_80 py = PixelY(View, Sample(PlaneX(View, Float_80(i))));
    if (i == 0) {
      PUT_DOT(0, TRY_ROUND_TO_INT(py));
    } else if (!DRAW_SEGMENT(Float_80(i - 1), previous, Float_80(i), py)) {
      return false;
    }
    previous = py;
  }
  return true;
}

// Columns first .. first + CLEAR_BAND - 1, all rows, but none beyond column Width: the clearing
// covers columns 0 .. Width, the one just right of the view included.
void CURVE_DRAWING::ClearBand(std::int32_t first) {
  const std::int32_t end = std::min(first + CLEAR_BAND, View.Width + 1);
  const RECT band{first, 0, end, View.Height};
  FillRect(Dc, &band, BackBrush);
}

Float_80 CURVE_DRAWING::Sample(Float_80 x) const {
  return SampleOrNaN([&] { return Eval(x); });
}

Float_80 CURVE_DRAWING::EvaluateAt(Float_80 pixelX) const {
  return PixelY(View, Sample(PlaneX(View, pixelX)));
}

bool CURVE_DRAWING::ROW_VISIBLE(Float_80 py) const {
  const Float_80 height = View.Height;
  return !std::isnan(py) && -height <= py && py < 2.0L * height;
}

void CURVE_DRAWING::PUT_DOT(std::int32_t x, std::optional<std::int32_t> y) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min() + 1;
  constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max() - 3;
  const bool painted = Pattern.Dots[std::size_t(Counter - Pattern.First)];
  if (painted && y && *y >= lowest && *y <= highest && x >= lowest && x <= highest) {
    const HGDIOBJ replaced = SelectObject(Dc, Brush);
    if (!BrushSelected) {
      PreviousBrush = replaced;
      BrushSelected = true;
    }
    SelectObject(Dc, NullPen);
    Rectangle(Dc, x - 1, *y - 1, x + 3, *y + 3);
  }
  const auto length = std::int32_t(Pattern.Dots.size());
  Counter = Pattern.First + (Counter + 1 - Pattern.First) % length;
}

bool CURVE_DRAWING::DRAW_SEGMENT(Float_80 x0, Float_80 y0, Float_80 x1, Float_80 y1) {
  return PaintSegment(x0, y0, x1, y1) && Unchanged();
}

// Everything of a segment but its change test; false when a nested segment was abandoned.
bool CURVE_DRAWING::PaintSegment(Float_80 x0, Float_80 y0, Float_80 x1, Float_80 y1) {
  if (!ROW_VISIBLE(y0)) {
    // A curve coming back from a break starts with a dot, not joined to the sample before.
    if (ROW_VISIBLE(y1)) {
      PUT_DOT(std::int32_t(R(x1)), std::int32_t(R(y1)));
    }
    return true;
  }
  if (!ROW_VISIBLE(y1)) {
    return true;
  }
  const std::int64_t d = std::llabs(R(y0) - R(y1));
  if (d <= 1) {
    PUT_DOT(std::int32_t(R(x1)), std::int32_t(R(y1)));
    return true;
  }
  return Refine(x0, y0, x1, y1, d);
}

// Thirds whose row difference is not smaller than d are not followed, so a jump stays a gap
// and every nested call has a strictly smaller difference: the recursion ends.
bool CURVE_DRAWING::Refine(Float_80 x0, Float_80 y0, Float_80 x1, Float_80 y1,
                           std::int64_t d) {
  const Float_80 xa = (x0 + x0 + x1) / 3.0L;
  const Float_80 xb = (x1 + x1 + x0) / 3.0L;
  const Float_80 ya = EvaluateAt(xa);
  const Float_80 yb = EvaluateAt(xb);
  if (ROW_VISIBLE(ya)) {
    const std::int64_t da = std::llabs(R(y0) - R(ya));
    if (da > 0 && da < d && !DRAW_SEGMENT(x0, y0, xa, ya)) {
      return false;
    }
  }
  if (!ROW_VISIBLE(yb)) {
    PUT_DOT(std::int32_t(R(x1)), std::int32_t(R(y1)));
    return true;
  }
  if (const std::optional<std::int32_t> ra = TRY_ROUND_TO_INT(ya)) {
    const std::int64_t dm = std::llabs(std::int64_t(*ra) - R(yb));
    if (dm > 0 && dm < d && !DRAW_SEGMENT(xa, ya, xb, yb)) {
      return false;
    }
  }
  const std::int64_t db = std::llabs(R(yb) - R(y1));
  if (db == 0) {
    return true;
  }
  if (db >= d) {
    PUT_DOT(std::int32_t(R(x1)), std::int32_t(R(y1)));
    return true;
  }
  return DRAW_SEGMENT(xb, yb, x1, y1);
}

bool CURVE_DRAWING::Unchanged() {
  if (!Yield) {
    return true;
  }
  const GRAPH_VIEW snapshot = View;
  Yield();
  return SameView(snapshot, View) && (Generation == nullptr || *Generation == StartGeneration);
}

}  // namespace

bool DRAW_FUNC(HDC dc, const GRAPH_VIEW& view, const EVAL_CALLBACK& eval, COLORREF colour,
               bool clearAhead, const YIELD_CALLBACK& yield, const DOT_PATTERN& pattern,
               const BITMAP_GENERATION* generation) {
  if (pattern.Dots.empty()) {
    throw std::invalid_argument("DRAW_FUNC: a dot pattern needs at least one element");
  }
  if (!eval) {
    throw std::invalid_argument("DRAW_FUNC: no function to draw");
  }
  Start();
  GDI_COLLECTOR brush;
  GDI_COLLECTOR backBrush;
  const HBRUSH back = clearAhead ? CreateSolidBrush(BACKGROUND_COLOR) : nullptr;
  backBrush.Hold(back);
  CURVE_DRAWING drawing(dc, view, eval, yield, pattern, brush.Hold(CreateSolidBrush(colour)),
                        back, generation);
  try {
    return drawing.Run();
  } catch (const FUNC_LIB::EINTERRUPTED&) {
    return false;
  }
}

}  // namespace FUNC_GRAPH
