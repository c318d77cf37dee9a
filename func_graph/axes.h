// The coordinate frame of the graph: a dotted grid at steps of 1, 2 or 5 times a power of ten,
// the two axes, and number labels along the top and left edges; and the pens and label fonts
// that all graph drawing shares.
#pragma once

#include <func_graph/indexed_array.h>
#include <func_graph/view.h>
#include <platform/win32.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace FUNC_GRAPH {

// The graph background and the boxes behind the labels: RGB 0xEE, 0xEE, 0xCC.
inline constexpr COLORREF BACKGROUND_COLOR = 0xCCEEEE;
inline constexpr COLORREF AXIS_COLOR = 0x000000;
inline constexpr COLORREF GRID_COLOR = 0x777777;

// The face the labels ask for.
inline constexpr const char* LABEL_FACE = "Lucida Console";

// Module state, made by Start() and never released; null before Start().
// BACK_PEN: solid, BACKGROUND_COLOR (the curve drawing clears ahead of a curve in bands, with a
// brush of this colour of its own, rather than column by column with this pen). AXIS_PEN:
// solid, black.
// GRID_PEN: dotted, grey. LABEL_FONTS[k], k = 7 .. 40: "Lucida Console" (or the platform's
// fixed-pitch substitute) with a character height of k + 4 pixels, Cyrillic character set.
extern const HPEN& BACK_PEN;
extern const HPEN& AXIS_PEN;
extern const HPEN& GRID_PEN;
using LABEL_FONT_TABLE = INDEXED_ARRAY<HFONT, 7, 40>;
extern const LABEL_FONT_TABLE& LABEL_FONTS;

// Creates the pens (BACK_PEN, AXIS_PEN, GRID_PEN) and then the fonts for k = 7 .. 40. The main
// procedure calls it once in its module order; later calls do nothing. The drawing routines
// call it themselves as well, so drawing before start-up still shows the grid.
void Start();

// True when LABEL_FONTS have a face to draw with, LABEL_FACE or a substitute; without one every
// label would be blank. Needs Start().
bool LabelFontsFound();

// The largest of 1, 2 or 5 times a power of ten that does not exceed raw (raw > 0 and finite;
// anything else gives NaN). Exact powers of ten answer themselves: the exponent taken from the
// logarithm is corrected when rounding put it one off.
Float_80 NICE_STEP(Float_80 raw);

struct GRID_STEP_PAIR {
  Float_80 StepX;
  Float_80 StepY;
};

// (NICE_STEP(150 / ScaleX), NICE_STEP(150 / ScaleY)): grid lines lie more than 60 and at most
// 150 pixels apart.
GRID_STEP_PAIR GRID_STEPS(const GRAPH_VIEW& view);

// The cell that PutText fills for `text` at (x, y) with the font selected in dc: the box a label
// or a legend line stands on. Empty (right = left) for an empty text or a dc without a font.
RECT TEXT_BOX(HDC dc, std::int32_t x, std::int32_t y, std::string_view text);

// One label as DRAW_AXES drew it: its text at (X, Y) in LABEL_FONTS[Font], and Box, the part of
// its cell within the bitmap (the characters are always all within it).
struct LABEL {
  std::int32_t X;
  std::int32_t Y;
  std::int32_t Font;
  std::string Text;
  RECT Box;
};

// The labels of the last DRAW_AXES in the order drawn, x labels first; empty before the first.
extern const std::vector<LABEL>& DRAWN_LABELS;

// Draws the grid (leaving out the lines of x = 0 and y = 0), the axes and the labels into dc.
// Afterwards dc has LABEL_FONTS[7], AXIS_PEN and the stock null brush selected, text colour
// black and background colour BACKGROUND_COLOR (the background mode is left as it was, opaque
// by default). It creates no GDI objects. The label font is the spacing of the vertical grid
// lines in pixels divided by the character count of the longest x label, clamped to 7 .. 40;
// when no vertical grid line lies within the bitmap there is no label to measure and the
// smallest font, LABEL_FONTS[7], is used.
// Labels never cover one another and are never cut: the x labels along the top are drawn
// first, left to right, then the y labels from the top down, and a label whose characters would
// reach past the bitmap's edge (its cell's width, or its ascent downwards), or whose box (within
// the bitmap) would share a pixel with a label already drawn or with one of the
// `keepClear` boxes (what the caller draws afterwards, such as the legend), is left out. Every
// other label is drawn where it belongs.
void DRAW_AXES(HDC dc, const GRAPH_VIEW& view, std::span<const RECT> keepClear = {});

}  // namespace FUNC_GRAPH
