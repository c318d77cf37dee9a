#include <app/main_icon.h>

#include <algorithm>
#include <cmath>

namespace main_icon {
namespace {

using PIXELS = std::array<std::uint32_t, ICON_SIZE * ICON_SIZE>;

// The graph's own colours, 0xRRGGBB.
constexpr std::uint32_t BACKGROUND = 0xEEEECC;
constexpr std::uint32_t FRAME = 0x777777;
constexpr std::uint32_t GRID = 0x777777;
constexpr std::uint32_t AXIS = 0x000000;
constexpr std::uint32_t CURVE = 0x888800;

constexpr int AXIS_X = 9;   // column of the vertical axis
constexpr int AXIS_Y = 19;  // row of the horizontal axis
constexpr int CORNER = 5;   // radius of the rounded corners

bool InsideRoundedSquare(int x, int y) {
  int dx = std::max({CORNER - x, x - (ICON_SIZE - 1 - CORNER), 0});
  int dy = std::max({CORNER - y, y - (ICON_SIZE - 1 - CORNER), 0});
  return dx * dx + dy * dy <= CORNER * CORNER;
}

bool OnFrame(int x, int y) {
  return !InsideRoundedSquare(x - 1, y) || !InsideRoundedSquare(x + 1, y) ||
         !InsideRoundedSquare(x, y - 1) || !InsideRoundedSquare(x, y + 1);
}

// Dotted grid lines every 10 pixels from the axes, as the graph draws them.
bool OnGrid(int x, int y) {
  bool column = (x - AXIS_X) % 10 == 0 && y % 2 == 0;
  bool row = (y - AXIS_Y) % 10 == 0 && x % 2 == 0;
  return column || row;
}

// The curve y = sin(x) over about one period, as the share of the pixel it covers.
double CurveCoverage(int x, int y) {
  auto curveRow = [](double column) {
    return AXIS_Y - 10.0 * std::sin((column - AXIS_X) * 0.24);
  };
  double slope = curveRow(x + 0.5) - curveRow(x - 0.5);
  double distance = std::abs(y - curveRow(x)) / std::sqrt(1.0 + slope * slope);
  return std::clamp(1.6 - distance, 0.0, 1.0);
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, double share) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double a = (under >> shift) & 0xFF;
    double b = (over >> shift) & 0xFF;
    result |= std::uint32_t(std::lround(a + (b - a) * share)) << shift;
  }
  return result;
}

std::uint32_t PixelAt(int x, int y) {
  if (!InsideRoundedSquare(x, y)) return 0;
  if (OnFrame(x, y)) return 0xFF000000u | FRAME;
  std::uint32_t colour = BACKGROUND;
  if (OnGrid(x, y)) colour = Blend(colour, GRID, 0.6);
  if (x == AXIS_X || y == AXIS_Y) colour = AXIS;
  colour = Blend(colour, CURVE, CurveCoverage(x, y));
  return 0xFF000000u | colour;
}

PIXELS Draw() {
  PIXELS pixels{};
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; ++x) pixels[std::size_t(y * ICON_SIZE + x)] = PixelAt(x, y);
  }
  return pixels;
}

}  // namespace

const PIXELS& Pixels() {
  static const PIXELS pixels = Draw();
  return pixels;
}

}  // namespace main_icon
