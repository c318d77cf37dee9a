// The desktop's scale: on a high-dpi screen every window is shown this many times larger, as
// desktops do for programs that know nothing of dpi. The program itself keeps working in its
// own pixels. A whole scale shows each pixel as a block of scale x scale; a fractional one
// (1.5 from Xft.dpi 144) shows each native pixel as the average of the program's pixels under
// it, weighted by how much of it each covers, so that lines and strokes keep one weight.
#pragma once

#include <string>

namespace PLATFORM::SDL {

constexpr int MAX_SCALE = 8;

// The program pixels a native pixel shows at a fractional scale: `First` over `Weight` quarters
// of it (4: all of it), the pixel after it over the rest.
struct SPAN {
  int First;
  int Weight;
};

// A scale in quarters: 4 is 1, 6 is 1.5, 8 is 2.
struct SCALE {
  int Quarters = 4;

  bool Whole() const { return Quarters % 4 == 0; }
  int Blocks() const { return Quarters / 4; }  // the block size of a whole scale
  // The first native pixel showing program pixel `value` (a size: the native pixels needed to
  // show `value` pixels whole).
  int Native(int value) const;
  // The program pixel native pixel `value` shows (most of), rounded towards minus infinity
  // (mouse positions left of or above a captured window are negative); Program(Native(v)) == v.
  int Program(int value) const;
  // Native pixel `value` (>= 0) as program pixels.
  SPAN Span(int value) const;
  std::string Text() const;  // "1.5"
};

// VENDRIX_SCALE (1 to MAX_SCALE in steps of 0.25) when it is set and valid, else the X
// desktop's: Xft.dpi of the X resources (24 dpi a quarter, 1 below 120), else the screen's dpi
// from its size in millimetres in whole steps of 96 dpi (1 below 192: millimetres are often
// wrong); 1 off X11. An invalid VENDRIX_SCALE is reported in `warning` and the desktop's scale
// is used.
SCALE DesktopScale(bool onX11, std::string& warning);

// The largest of `asked` and the whole scales below it at which a window of `client` program
// pixels with a frame of `frame` native pixels fits `area` native pixels; 1 when none does.
// A zero `client` asks for nothing: `asked` is kept.
SCALE FittingScale(SCALE asked, int clientWidth, int clientHeight, int frameWidth,
                   int frameHeight, int areaWidth, int areaHeight);

// The parts, for tests: the value of VENDRIX_SCALE in quarters (0 when it is no number in
// range or between the steps), Xft.dpi in an X resource string (0 when it has none), and the
// scale for an Xft.dpi in quarters.
int ParseScale(const char* text);
double XftDpi(const char* resources);
int ScaleForDpi(double dpi);

}  // namespace PLATFORM::SDL
