#include <app/main_icon.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace main_icon {
namespace {

// The graph's own colours, 0xRRGGBB.
constexpr std::uint32_t BACKGROUND = 0xEEEECC;
constexpr std::uint32_t FRAME = 0x777777;
constexpr std::uint32_t GRID = 0x777777;
constexpr std::uint32_t AXIS = 0x000000;
constexpr std::uint32_t CURVE = 0x888800;

// The drawing's measures at one size; at 32 pixels each is the number written beside it.
struct GEOMETRY {
  explicit GEOMETRY(int size)
      : Size(size),
        Scale(size / double(ICON_SIZE)),
        AxisX(Scaled(9)),
        AxisY(Scaled(19)),
        Corner(Scaled(5)),
        GridStep(std::max(2, Scaled(10))),
        Line(std::max(1, Scaled(1))) {}

  int Scaled(int length) const { return int(std::lround(length * Scale)); }

  int Size;
  double Scale;
  int AxisX;     // 9: column of the vertical axis
  int AxisY;     // 19: row of the horizontal axis
  int Corner;    // 5: radius of the rounded corners
  int GridStep;  // 10: from one grid line to the next
  int Line;      // 1: width of the frame, the axes, the grid lines and their dots
};

// `value` modulo `step`, never negative.
int Remainder(int value, int step) { return (value % step + step) % step; }

bool InsideRoundedSquare(const GEOMETRY& g, int x, int y) {
  int dx = std::max({g.Corner - x, x - (g.Size - 1 - g.Corner), 0});
  int dy = std::max({g.Corner - y, y - (g.Size - 1 - g.Corner), 0});
  return dx * dx + dy * dy <= g.Corner * g.Corner;
}

bool OnFrame(const GEOMETRY& g, int x, int y) {
  return !InsideRoundedSquare(g, x - g.Line, y) || !InsideRoundedSquare(g, x + g.Line, y) ||
         !InsideRoundedSquare(g, x, y - g.Line) || !InsideRoundedSquare(g, x, y + g.Line);
}

bool OnAxis(const GEOMETRY& g, int x, int y) {
  return (x >= g.AxisX && x < g.AxisX + g.Line) || (y >= g.AxisY && y < g.AxisY + g.Line);
}

// Dotted grid lines every grid step from the axes, as the graph draws them.
bool OnGrid(const GEOMETRY& g, int x, int y) {
  bool column = Remainder(x - g.AxisX, g.GridStep) < g.Line && (y / g.Line) % 2 == 0;
  bool row = Remainder(y - g.AxisY, g.GridStep) < g.Line && (x / g.Line) % 2 == 0;
  return column || row;
}

// The curve y = sin(x) over about one period in one column: its row there, and the factor
// that turns a vertical distance from it into the distance from the curve.
struct CURVE_COLUMN {
  double Row;
  double Across;
};

CURVE_COLUMN CurveAt(const GEOMETRY& g, int x) {
  auto curveRow = [&g](double column) {
    return g.AxisY - 10.0 * g.Scale * std::sin((column - g.AxisX) * 0.24 / g.Scale);
  };
  double slope = curveRow(x + 0.5) - curveRow(x - 0.5);
  return {curveRow(x), std::sqrt(1.0 + slope * slope)};
}

// The share of the pixel in row y of the column that the curve covers.
double CurveCoverage(const GEOMETRY& g, const CURVE_COLUMN& curve, int y) {
  double distance = std::abs(y - curve.Row) / curve.Across;
  return std::clamp(1.6 * std::max(g.Scale, 0.75) - distance, 0.0, 1.0);
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, double share) {
  if (share <= 0) return under;  // what the sums below give, without them
  std::uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double a = (under >> shift) & 0xFF;
    double b = (over >> shift) & 0xFF;
    result |= std::uint32_t(std::lround(a + (b - a) * share)) << shift;
  }
  return result;
}

std::uint32_t PixelAt(const GEOMETRY& g, const CURVE_COLUMN& curve, int x, int y) {
  if (!InsideRoundedSquare(g, x, y)) return 0;
  if (OnFrame(g, x, y)) return 0xFF000000u | FRAME;
  std::uint32_t colour = BACKGROUND;
  if (OnGrid(g, x, y)) colour = Blend(colour, GRID, 0.6);
  if (OnAxis(g, x, y)) colour = AXIS;
  colour = Blend(colour, CURVE, CurveCoverage(g, curve, y));
  return 0xFF000000u | colour;
}

}  // namespace

std::vector<std::uint32_t> Draw(int size) {
  const GEOMETRY g(size);
  std::vector<std::uint32_t> pixels(std::size_t(size) * std::size_t(size));
  std::vector<CURVE_COLUMN> curve;
  for (int x = 0; x < size; ++x) curve.push_back(CurveAt(g, x));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      pixels[std::size_t(y * size + x)] = PixelAt(g, curve[std::size_t(x)], x, y);
    }
  }
  return pixels;
}

const std::array<std::uint32_t, ICON_SIZE * ICON_SIZE>& Pixels() {
  static const auto pixels = [] {
    std::array<std::uint32_t, ICON_SIZE * ICON_SIZE> fixed{};
    const std::vector<std::uint32_t> drawn = Draw(ICON_SIZE);
    std::copy(drawn.begin(), drawn.end(), fixed.begin());
    return fixed;
  }();
  return pixels;
}

}  // namespace main_icon
