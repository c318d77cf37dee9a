// The desktop's scale: on a high-dpi screen every window is shown this many times larger, each
// pixel as a block of scale x scale, as desktops do for programs that know nothing of dpi. The
// program itself keeps working in its own pixels.
#pragma once

#include <string>

namespace PLATFORM::SDL {

constexpr int MAX_SCALE = 8;

// VENDRIX_SCALE=N (1 to MAX_SCALE) when it is set and valid, else the X desktop's: Xft.dpi of
// the X resources, else the screen's dpi from its size in millimetres; 96 dpi a step, 1 below
// 192 dpi (and off X11). An invalid VENDRIX_SCALE is reported in `warning` and the desktop's
// scale is used.
int DesktopScale(bool onX11, std::string& warning);

// The parts, for tests: the value of VENDRIX_SCALE (0 when it is no whole number in range),
// Xft.dpi in an X resource string (0 when it has none), and the scale for a dpi.
int ParseScale(const char* text);
double XftDpi(const char* resources);
int ScaleForDpi(double dpi);

// `value` divided by a positive `scale`, rounded towards minus infinity (mouse positions left
// of or above a captured window are negative).
inline int Unscaled(int value, int scale) {
  return value >= 0 ? value / scale : -((-value + scale - 1) / scale);
}

}  // namespace PLATFORM::SDL
