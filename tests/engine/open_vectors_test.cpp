/*
 * Tests VECTOR, a growable array whose first index need not be 1, through its public calls:
 * appending, resizing, checked access, visiting and copying. Bytes builds a vector from a text at
 * a chosen first index, and Text reads one back through ForEach, so contents can be compared as
 * strings. Capacities are checked as exact numbers, which makes the growth rule part of the
 * contract, and released storage shows in the pool's count of live blocks.
 */
#include <engine/open_vectors.h>
#include <engine/storage_pool.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using open_vectors::VECTOR;
using NODES = VECTOR<int*>;
using BYTES = VECTOR<char>;

BYTES Bytes(const std::string& text, std::int32_t first) {
  return BYTES::ToVector(std::span<const char>(text.data(), text.size()), first);
}

std::string Text(const BYTES& v) {
  std::string s;
  v.ForEach([&](char c, std::int32_t) { s += c; });
  return s;
}

// A full vector grows to its capacity plus half of it, rounded down, plus one: 0 gives 1, 4 gives
// 4+2+1 = 7, 17 gives 17+8+1 = 26. Row n-1 of the table is the capacity after append n.
TEST(Vector, AppendGrowsByHalfPlusOne) {
  const std::int32_t capacities[] = {1, 2, 4, 4, 7, 7, 7, 11, 11, 11, 11, 17, 17, 17, 17, 17, 17, 26};
  VECTOR<int> v;
  EXPECT_EQ(v.Capacity(), 0);
  for (std::int32_t n = 1; n <= 18; ++n) {
    v.Append(n * 10);
    EXPECT_EQ(v.Capacity(), capacities[n - 1]) << "after append " << n;
    EXPECT_EQ(v.First(), 1);
    EXPECT_EQ(v.Last(), n);
  }
  for (std::int32_t i = 1; i <= 18; ++i) EXPECT_EQ(v.Element(i), i * 10);
}

TEST(Vector, ToVectorKeepsTheIndexRangeAndToArrayGivesItBack) {
  const BYTES v = Bytes("abc", 5);
  EXPECT_EQ(v.First(), 5);
  EXPECT_EQ(v.Last(), 7);
  EXPECT_EQ(v.Capacity(), 3);
  EXPECT_EQ(v.Element(5), 'a');
  EXPECT_EQ(v.Element(7), 'c');
  const auto array = v.ToArray();
  EXPECT_EQ(array.Low, 5);
  EXPECT_EQ(array.High(), 7);
  EXPECT_EQ(std::string(array.Elements.begin(), array.Elements.end()), "abc");

  // An empty vector has Last one below First, here 4 and 5. ToArray does not carry that start
  // over: its empty range is 1 to 0.
  const BYTES empty = Bytes("", 5);
  EXPECT_FALSE(empty.HasStorage());
  EXPECT_EQ(empty.First(), 5);
  EXPECT_EQ(empty.Last(), 4);
  EXPECT_EQ(empty.ToArray().Low, 1);
  EXPECT_EQ(empty.ToArray().High(), 0);
}

TEST(Vector, SetLengthCases) {
  int a = 0, b = 0, c = 0;
  {  // without storage: exactly N default slots from First on
    BYTES v = Bytes("", 5);
    v.SetLength(2);
    EXPECT_EQ(v.First(), 5);
    EXPECT_EQ(v.Last(), 6);
    EXPECT_EQ(v.Capacity(), 2);
  }
  {  // to zero: the storage is released, First stays, and Append starts again at 1
    BYTES v = Bytes("xyz", 5);
    v.SetLength(0);
    EXPECT_FALSE(v.HasStorage());
    EXPECT_EQ(v.First(), 5);
    EXPECT_EQ(v.Last(), 4);
    v.Append('q');
    EXPECT_EQ(v.First(), 1);
    EXPECT_EQ(v.Last(), 1);
    EXPECT_EQ(v.Element(1), 'q');
  }
  {  // shorter: exactly N slots holding the first N elements
    NODES v;
    for (int* p : {&a, &b, &c}) v.Append(p);
    v.SetLength(2);
    EXPECT_EQ(v.Capacity(), 2);
    EXPECT_EQ(v.Element(1), &a);
    EXPECT_EQ(v.Element(2), &b);
  }
  {  // longer within the capacity: only Last moves
    NODES v;
    for (int* p : {&a, &b, &c}) v.Append(p);
    // The three appends must leave one spare slot, or the next call would test reallocation
    // instead.
    ASSERT_EQ(v.Capacity(), 4);
    v.SetLength(4);
    EXPECT_EQ(v.Capacity(), 4);
    EXPECT_EQ(v.Element(3), &c);
    EXPECT_EQ(v.Element(4), nullptr);
  }
  {  // longer beyond the capacity: exactly N slots, the new ones empty
    NODES v;
    v.Append(&a);
    v.SetLength(3);
    EXPECT_EQ(v.Capacity(), 3);
    EXPECT_EQ(v.Element(1), &a);
    EXPECT_EQ(v.Element(2), nullptr);
    EXPECT_EQ(v.Element(3), nullptr);
  }
}

TEST(Vector, CheckedAccessRaisesTheAssertionFailureAndChangesNothing) {
  NODES none;
  EXPECT_THROW(none.Element(1), EASSERTION_FAILED);
  EXPECT_THROW(none.ReplaceElement(1, nullptr), EASSERTION_FAILED);
  BYTES v = Bytes("abc", 1);
  // 0 and 4 lie just outside the range 1 to 3; 2147483647 is the largest index, where a check that
  // adds one would overflow.
  for (const std::int32_t i : {0, 4, -1, 2147483647}) {
    EXPECT_THROW(v.Element(i), EASSERTION_FAILED) << i;
    EXPECT_THROW(v.ReplaceElement(i, 'z'), EASSERTION_FAILED) << i;
  }
  EXPECT_EQ(Text(v), "abc");
  EXPECT_THROW(v.SetLength(-1), EASSERTION_FAILED);
  EXPECT_EQ(Text(v), "abc");
}

// The vector starts at 10, so passing indices would give 10, 11, 12 instead of 1, 2, 3.
TEST(Vector, UpdateEachAndForEachPassOrdinalsNotIndices) {
  BYTES v = Bytes("abc", 10);
  std::vector<std::int32_t> ordinals;
  v.UpdateEach([&](char c, std::int32_t ordinal) {
    ordinals.push_back(ordinal);
    return static_cast<char>(c - 'a' + 'A');
  });
  EXPECT_EQ(ordinals, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(Text(v), "ABC");
  EXPECT_EQ(v.Element(10), 'A');
}

TEST(Vector, CopiesAreDeepAndAssignmentReleasesTheOldStorage) {
  const std::size_t base = storage_pool::LiveBlocks();
  BYTES original = Bytes("abc", 3);
  BYTES copy = original;
  copy.ReplaceElement(3, 'z');
  EXPECT_EQ(Text(original), "abc");
  EXPECT_EQ(copy.First(), 3);
  EXPECT_EQ(copy.Capacity(), 3);
  copy = Bytes("longer text", 1);
  // Assigning a vector to itself must not release the storage it is about to read.
  const BYTES& same = copy;
  copy = same;
  EXPECT_EQ(Text(copy), "longer text");
  original = BYTES::Empty();
  EXPECT_EQ(original.First(), 1);
  EXPECT_EQ(original.Last(), 0);
  // The one block left belongs to copy; original gave its own back on becoming empty.
  EXPECT_EQ(storage_pool::LiveBlocks(), base + 1);
}

}  // namespace
