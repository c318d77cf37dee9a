// The rectangle helpers: the meanings of the Windows calls of the same purpose.
#include <platform/rect.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

bool Same(const RECT& a, const RECT& b) { return PLATFORM::SameRect(a, b); }

TEST(Rect, IntersectAndUnionAsIntersectRectAndUnionRect) {
  struct CASE {
    RECT A, B, Intersection, Union;
  };
  const CASE cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
      // Apart, or only touching: no common point, and the empty answer is all zeros.
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, {0, 0, 30, 30}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, {0, 0, 20, 10}},
      // An empty or inverted rectangle takes no part in a union.
      {{0, 0, 10, 10}, {50, 50, 50, 60}, {0, 0, 0, 0}, {0, 0, 10, 10}},
      {{8, 8, 2, 2}, {1, 1, 3, 3}, {0, 0, 0, 0}, {1, 1, 3, 3}},
      {{8, 8, 2, 2}, {5, 5, 5, 5}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const CASE& c : cases) {
    for (bool swapped : {false, true}) {
      const RECT& a = swapped ? c.B : c.A;
      const RECT& b = swapped ? c.A : c.B;
      EXPECT_TRUE(Same(PLATFORM::Intersect(a, b), c.Intersection))
          << a.left << "," << a.top << "," << a.right << "," << a.bottom << " x " << b.left;
      EXPECT_TRUE(Same(PLATFORM::Union(a, b), c.Union)) << a.left << " u " << b.left;
    }
  }
}

TEST(Rect, EmptinessContainmentSizeAndOffset) {
  EXPECT_FALSE(PLATFORM::IsEmpty({0, 0, 1, 1}));
  EXPECT_TRUE(PLATFORM::IsEmpty({0, 0, 0, 5}));
  EXPECT_TRUE(PLATFORM::IsEmpty({0, 5, 5, 5}));
  EXPECT_TRUE(PLATFORM::IsEmpty({5, 5, 1, 1}));

  const RECT r{2, 3, 6, 8};
  EXPECT_TRUE(PLATFORM::Contains(r, {2, 3}));
  EXPECT_TRUE(PLATFORM::Contains(r, {5, 7}));
  EXPECT_FALSE(PLATFORM::Contains(r, {6, 3}));  // right and bottom are outside
  EXPECT_FALSE(PLATFORM::Contains(r, {2, 8}));
  EXPECT_FALSE(PLATFORM::Contains(r, {1, 3}));
  EXPECT_EQ(PLATFORM::Width(r), 4);
  EXPECT_EQ(PLATFORM::Height(r), 5);

  EXPECT_TRUE(Same(PLATFORM::Offset(r, -2, 10), {0, 13, 4, 18}));
  EXPECT_TRUE(Same(PLATFORM::Offset({0, 0, INT_MAX - 1, 10}, 5, -5), {5, -5, INT_MAX, 5}));
  EXPECT_TRUE(Same(PLATFORM::Offset({INT_MIN + 1, 0, 0, 1}, -5, 0), {INT_MIN, 0, -5, 1}));
}

}  // namespace
