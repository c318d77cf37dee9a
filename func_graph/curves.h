// Curve drawing: the graph of y = f(x) as a chain of 3 x 3 dots, one sample per pixel column,
// refined in thirds where neighbouring rows differ by two or more, broken where f has no value
// or the rows leave the band from -Height to 2 * Height. The drawing hands control to the
// caller's yield after every segment and stops as soon as the view has changed meanwhile.
#pragma once

#include <engine/arithmetic.h>
#include <func_graph/indexed_array.h>
#include <func_graph/view.h>
#include <platform/win32.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <span>

namespace FUNC_GRAPH {

// The function to draw. Any exception escaping it counts as the value NaN, except the engine's
// EINTERRUPTED: that sample is not drawn and DRAW_FUNC ends as after a view change.
using EVAL_CALLBACK = std::function<Float_80(Float_80)>;

// What a sample of the graph or the value table is: the value of evaluate(), or NaN for any
// exception but the engine's EINTERRUPTED, which passes on.
template <class EVALUATE>
Float_80 SampleOrNaN(const EVALUATE& evaluate) {
  try {
    return evaluate();
  } catch (const FUNC_LIB::EINTERRUPTED&) {
    throw;
  } catch (...) {
    return std::numeric_limits<Float_80>::quiet_NaN();
  }
}

// Called after every segment (the main window passes its message processing); empty for none.
// Exceptions escaping it end the drawing and reach the caller of DRAW_FUNC.
using YIELD_CALLBACK = std::function<void()>;

// An array of booleans with its own index range First .. First + Dots.size() - 1; the dot at a
// position is painted when its element is true. Dots must not be empty.
struct DOT_PATTERN {
  std::int32_t First = 1;
  std::span<const bool> Dots;
};

// Bumped by the owner of the bitmap behind a DC whenever it replaces that bitmap (a resize that
// keeps the size replaces the bitmap without changing the view). DRAW_FUNC stops, like after a
// view change, when the counter it was given differs after a yield from its value at the start.
using BITMAP_GENERATION = std::uint64_t;

inline constexpr INDEXED_ARRAY<COLORREF, 1, 5> CURVE_COLORS{{
    0x008888,  // olive
    0x002288,  // brown
    0x662200,  // dark blue
    0x008822,  // green
    0x444444,  // dark grey
}};

namespace DASH_DOTS {
inline constexpr bool SOLID[10] = {true, true, true, true, true, true, true, true, true, true};
inline constexpr bool ONE_IN_FIVE[10] = {true,  false, false, false, false,
                                         true,  false, false, false, false};
inline constexpr bool DASHES[10] = {true,  true,  true,  true,  false,
                                    false, false, false, false, false};
inline constexpr bool DASH_DOT[10] = {true, true,  true,  false, false,
                                      false, true, false, false, false};
}  // namespace DASH_DOTS

inline constexpr INDEXED_ARRAY<DOT_PATTERN, 1, 4> DASH_PATTERNS{{
    DOT_PATTERN{1, DASH_DOTS::SOLID},
    DOT_PATTERN{1, DASH_DOTS::ONE_IN_FIVE},
    DOT_PATTERN{1, DASH_DOTS::DASHES},
    DOT_PATTERN{1, DASH_DOTS::DASH_DOT},
}};

// The style of the function with ordinal k = 1, 2, ... of a list: colour (k - 1) mod 5 + 1 and
// pattern (k - 1) mod 4 + 1, so twenty functions pass before a combination repeats.
COLORREF CurveColor(std::int32_t k);
const DOT_PATTERN& DashPattern(std::int32_t k);

// Draws the curve of eval into dc for the live view. With clearAhead the columns 0 .. Width
// are painted in the background colour ahead of the curve, in bands of 16 columns: each column
// is cleared before a dot of the curve reaches it, and at most 16 columns ahead of the column
// being drawn. Returns true when the curve was drawn across the whole width (also for a width
// of 0), false when a yield changed the view (SameView against a copy taken just before the
// yield) or the bitmap generation, or when eval was interrupted: the caller then starts again,
// and eval has not been called after that yield or interruption. The curve brush (and the
// clearing's) is made and deleted here and the brush that was selected before is selected
// again, also when an exception passes. A pattern without dots raises std::invalid_argument
// before anything is drawn.
bool DRAW_FUNC(HDC dc, const GRAPH_VIEW& view, const EVAL_CALLBACK& eval, COLORREF colour,
               bool clearAhead, const YIELD_CALLBACK& yield, const DOT_PATTERN& pattern,
               const BITMAP_GENERATION* generation = nullptr);

}  // namespace FUNC_GRAPH
