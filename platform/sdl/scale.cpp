#include <platform/sdl/scale.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace PLATFORM::SDL {
namespace {

constexpr double BASE_DPI = 96;

// The dpi the screen's size in millimetres gives; the millimetres are rounded, so a screen set
// up for 192 dpi may measure slightly less: a percent is allowed for that.
double MeasuredDpi(Display* display) {
  int screen = DefaultScreen(display);
  int widthMm = DisplayWidthMM(display, screen), heightMm = DisplayHeightMM(display, screen);
  if (widthMm <= 0 || heightMm <= 0) return 0;
  double across = DisplayWidth(display, screen) * 25.4 / widthMm;
  double down = DisplayHeight(display, screen) * 25.4 / heightMm;
  return std::min(across, down) * 1.01;
}

int X11Scale() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  double dpi = XftDpi(XResourceManagerString(display));
  if (dpi <= 0) dpi = MeasuredDpi(display);
  XCloseDisplay(display);
  return ScaleForDpi(dpi);
}

}  // namespace

int ParseScale(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 1 || value > MAX_SCALE) return 0;
  return int(value);
}

// Resource lines read "Xft.dpi:<blanks>192".
double XftDpi(const char* resources) {
  if (!resources) return 0;
  static constexpr char NAME[] = "Xft.dpi:";
  for (const char* line = resources; *line;) {
    if (std::strncmp(line, NAME, sizeof NAME - 1) == 0) {
      double dpi = std::strtod(line + sizeof NAME - 1, nullptr);
      return std::isfinite(dpi) && dpi > 0 ? dpi : 0;
    }
    const char* next = std::strchr(line, '\n');
    if (!next) break;
    line = next + 1;
  }
  return 0;
}

int ScaleForDpi(double dpi) {
  if (!(dpi >= 2 * BASE_DPI)) return 1;
  return std::min(MAX_SCALE, int(std::floor(dpi / BASE_DPI)));
}

int DesktopScale(bool onX11, std::string& warning) {
  const char* asked = std::getenv("VENDRIX_SCALE");
  if (asked) {
    if (int scale = ParseScale(asked)) return scale;
    warning = std::string("VENDRIX_SCALE=") + asked + " is not a whole number from 1 to " +
              std::to_string(MAX_SCALE) + "; the desktop's scale is used";
  }
  return onX11 ? X11Scale() : 1;
}

}  // namespace PLATFORM::SDL
