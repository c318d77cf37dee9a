/*
 * Picks the factor at which windows are shown and converts pixel positions between the program and
 * the screen. A valid environment setting wins, then the X resources, then the measured screen
 * size, and the result may be lowered until a window fits. Every scale is held as a whole number
 * of quarters, so conversions are integer arithmetic whose rounding direction is chosen
 * explicitly.
 */
#include <platform/sdl/scale.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace PLATFORM::SDL {
namespace {

constexpr double BASE_DPI = 96;
constexpr int WHOLE = 4;  // quarters in 1

// C++ division truncates towards zero, so a negative inexact quotient is one too high: -7 / 4
// gives -1, corrected to -2. The divisor must be positive.
int FloorDivide(long long value, long long divisor) {
  long long quotient = value / divisor;
  return int(quotient * divisor > value ? quotient - 1 : quotient);
}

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

SCALE X11Scale() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  // The resource string belongs to the display connection, so it is parsed before XCloseDisplay.
  const double xftDpi = XftDpi(XResourceManagerString(display));
  const double measured = xftDpi > 0 ? 0 : MeasuredDpi(display);
  XCloseDisplay(display);
  if (xftDpi > 0) return {ScaleForDpi(xftDpi)};
  const int whole = measured >= 2 * BASE_DPI ? ScaleForDpi(measured) / WHOLE : 1;
  return {whole * WHOLE};
}

}  // namespace

int SCALE::Native(int value) const {
  // Negating before and after the floor rounds up: 3 at 6 quarters is 18 / 4, giving 5. Program(5)
  // is 20 / 6, which leads back to 3.
  return -FloorDivide(-(long long)value * Quarters, WHOLE);
}

int SCALE::Program(int value) const { return FloorDivide((long long)value * WHOLE, Quarters); }

// Program pixel `first` ends (first + 1) * Quarters quarters of a native pixel from the screen's
// edge; native pixel `value` starts 4 * value quarters from it.
SPAN SCALE::Span(int value) const {
  const int first = Program(value);
  // At 6 quarters, native pixel 1 has first 0 and weight 6 - 4 = 2: half of pixel 0, half of pixel
  // 1.
  return {first, std::min(WHOLE, (first + 1) * Quarters - WHOLE * value)};
}

std::string SCALE::Text() const {
  static constexpr const char* FRACTIONS[] = {"", ".25", ".5", ".75"};
  return std::to_string(Quarters / WHOLE) + FRACTIONS[Quarters % WHOLE];
}

int ParseScale(const char* text) {
  // Demanding a leading digit keeps out the blanks, signs, "inf" and "nan" that strtod accepts.
  if (!text || !*text || !std::strchr("0123456789", *text)) return 0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (*end != '\0' || !(value >= 1 && value <= MAX_SCALE)) return 0;
  const double quarters = value * WHOLE;
  return quarters == std::floor(quarters) ? int(quarters) : 0;
}

// Resource lines read "Xft.dpi:<blanks>192".
double XftDpi(const char* resources) {
  if (!resources) return 0;
  static constexpr char NAME[] = "Xft.dpi:";
  for (const char* line = resources; *line;) {
    if (std::strncmp(line, NAME, sizeof NAME - 1) == 0) {
      double dpi = std::strtod(line + sizeof NAME - 1, nullptr);
      // The first matching line decides, even when its value is unusable.
      return std::isfinite(dpi) && dpi > 0 ? dpi : 0;
    }
    const char* next = std::strchr(line, '\n');
    if (!next) break;
    line = next + 1;
  }
  return 0;
}

int ScaleForDpi(double dpi) {
  const double quarters = dpi / (BASE_DPI / WHOLE);
  if (!(quarters >= WHOLE)) return WHOLE;
  // The small addition keeps a quotient that rounding left just under a whole quarter from losing
  // that quarter.
  return std::min(MAX_SCALE * WHOLE, int(std::floor(quarters + 1e-9)));
}

SCALE DesktopScale(bool onX11, std::string& warning) {
  const char* asked = std::getenv("VENDRIX_SCALE");
  if (asked) {
    if (int quarters = ParseScale(asked)) return {quarters};
    warning = std::string("VENDRIX_SCALE=") + asked + " is not a number from 1 to " +
              std::to_string(MAX_SCALE) + " in steps of 0.25; the desktop's scale is used";
  }
  return onX11 ? X11Scale() : SCALE{};
}

SCALE FittingScale(SCALE asked, int clientWidth, int clientHeight, int frameWidth,
                   int frameHeight, int areaWidth, int areaHeight) {
  auto fits = [&](SCALE scale) {
    return scale.Native(clientWidth) + frameWidth <= areaWidth &&
           scale.Native(clientHeight) + frameHeight <= areaHeight;
  };
  if (clientWidth <= 0 || clientHeight <= 0 || fits(asked)) return asked;
  // Subtracting 1 skips the scale that just failed: 8 quarters start at 1, 10 at 2. Scale 1 is
  // returned untested.
  for (int whole = (asked.Quarters - 1) / WHOLE; whole > 1; --whole) {
    if (fits({whole * WHOLE})) return {whole * WHOLE};
  }
  return {};
}

}  // namespace PLATFORM::SDL
