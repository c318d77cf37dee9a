// Rectangle helpers of the whole platform layer, with the meanings the Windows calls of the same
// purpose have (IntersectRect, UnionRect, IsRectEmpty, EqualRect, PtInRect, OffsetRect). A
// rectangle holds the points left <= x < right, top <= y < bottom.
#pragma once

#include <platform/win32.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace PLATFORM {

inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }

// True when the rectangle holds no point (also when it is inverted).
inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The common part; when there is none, the empty rectangle {0, 0, 0, 0}, as IntersectRect
// gives, never an inverted one.
inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

// The smallest rectangle holding both; an empty one is left out, two empty ones give
// {0, 0, 0, 0}.
inline RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return IsEmpty(b) ? RECT{0, 0, 0, 0} : b;
  if (IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Moved by (dx, dy); coordinates that would overflow stop at the ends of the int range.
inline RECT Offset(const RECT& r, int dx, int dy) {
  auto moved = [](LONG value, int by) {
    return LONG(std::clamp<std::int64_t>(std::int64_t(value) + by,
                                         std::numeric_limits<LONG>::min(),
                                         std::numeric_limits<LONG>::max()));
  };
  return {moved(r.left, dx), moved(r.top, dy), moved(r.right, dx), moved(r.bottom, dy)};
}

}  // namespace PLATFORM
