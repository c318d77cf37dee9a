/*
 * Checks a string-keyed dictionary holding int items by calling it and comparing results:
 * whole-key lookup, replacement, longest match inside a text, ordered traversal and copying. Each
 * test builds its own tables, so none depends on another's entries. Lookups report success by
 * return value and hand the item back through an out argument, which the tests preset so that an
 * unwanted write shows up.
 */
#include <engine/dictionaries.h>
#include <engine/storage_pool.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using TABLE = dictionaries::DICTIONARY<int>;
using open_vectors::VECTOR;

// The text's first character gets position first, so "arctg" with first = 10 occupies positions 10
// to 14.
VECTOR<char> Text(const std::string& text, std::int32_t first) {
  return VECTOR<char>::ToVector(std::span<const char>(text.data(), text.size()), first);
}

// All four keys start with "arc", and two with "arcc", so lookups can end on a shared path that
// holds no entry.
TABLE Arcs() {
  TABLE t;
  t.Insert("arcsin", 1);
  t.Insert("arccos", 2);
  t.Insert("arctg", 3);
  t.Insert("arcctg", 4);
  return t;
}

TEST(Dictionary, ContainsAndFindOnlyWholeKeys) {
  TABLE t = Arcs();
  int out = -1;
  for (const char* absent : {"ar", "arc", "arcsi", "arcsinx", "", "x"}) {
    EXPECT_FALSE(t.Contains(absent)) << absent;
    EXPECT_FALSE(t.Find(absent, out)) << absent;
  }
  // Six failed lookups must leave the caller's value untouched.
  EXPECT_EQ(out, -1);
  EXPECT_TRUE(t.Find("arcctg", out));
  EXPECT_EQ(out, 4);
  EXPECT_FALSE(TABLE().Contains(""));
}

TEST(Dictionary, InsertReplacesAndTheEmptyKeyIsTheRoot) {
  TABLE t;
  t.Insert("x", 1);
  t.Insert("x", 2);
  t.Insert("", 7);
  int out = 0;
  EXPECT_TRUE(t.Find("x", out));
  EXPECT_EQ(out, 2);
  EXPECT_TRUE(t.Find("", out));
  EXPECT_EQ(out, 7);
  int count = 0;
  t.ForEach([&](std::string_view, int) { ++count; });
  // Two, not three: the second insert of "x" replaced the item instead of adding an entry.
  EXPECT_EQ(count, 2);
}

TEST(Dictionary, LongestMatch) {
  TABLE t = Arcs();
  t.Insert("+", 5);
  t.Insert("++", 6);
  struct CASE {
    std::string Text;
    std::int32_t First, Start;
    // End is one past the last matched position, or the start itself when nothing matches. In
    // "1++2" from 2, "++" covers 2 and 3, giving 4; in "1+(2" the match falls back to "+", giving
    // 3.
    dictionaries::MATCH Expected;
    int Item;
  } cases[] = {
      {"arcsinx", 1, 1, {7, true}, 1},
      {"xarcsin", 1, 1, {1, false}, -1},  // first byte not in the root's children
      {"xarcsin", 1, 2, {8, true}, 1},
      {"arcs", 1, 1, {1, false}, -1},     // a path but no entry
      {"1++2", 1, 2, {4, true}, 6},
      {"1+(2", 1, 2, {3, true}, 5},
      {"arctg", 10, 10, {15, true}, 3},   // positions in the text's own range
      {"arctg", 10, 9, {9, false}, -1},   // start before the range
      {"arctg", 10, 15, {15, false}, -1}, // start after the range
  };
  for (const CASE& c : cases) {
    int out = -1;
    const VECTOR<char> text = Text(c.Text, c.First);
    const dictionaries::MATCH m = t.LongestMatch(text, c.Start, out);
    EXPECT_EQ(m.End, c.Expected.End) << c.Text << " from " << c.Start;
    EXPECT_EQ(m.Found, c.Expected.Found) << c.Text << " from " << c.Start;
    EXPECT_EQ(out, c.Item) << c.Text << " from " << c.Start;
  }
  int out = -1;
  EXPECT_FALSE(TABLE().LongestMatch(Text("x", 1), 1, out).Found);
}

TEST(Dictionary, ForEachVisitsKeysInByteOrderPrefixesFirst) {
  TABLE t;
  // Each item is its key's insertion index. "\xff" comes last only if bytes compare as unsigned.
  const std::vector<std::string> keys = {"b", "a", "ab", "\xff", "\t", "abc", "B", "aa"};
  for (std::size_t i = 0; i < keys.size(); ++i) t.Insert(keys[i], static_cast<int>(i));
  std::vector<std::pair<std::string, int>> seen;
  t.ForEach([&](std::string_view key, int item) { seen.emplace_back(std::string(key), item); });
  const std::vector<std::pair<std::string, int>> expected = {
      {"\t", 4}, {"B", 6}, {"a", 1}, {"aa", 7}, {"ab", 2}, {"abc", 5}, {"b", 0}, {"\xff", 3}};
  EXPECT_EQ(seen, expected);
}

TEST(Dictionary, LongKeysGrowTheKeyBuffer) {
  TABLE t;
  const std::string key(200, 'k');
  t.Insert(key, 1);
  std::string seen;
  t.ForEach([&](std::string_view k, int) { seen = std::string(k); });
  EXPECT_EQ(seen, key);
}

TEST(Dictionary, CopiesAreDeepAndEveryNodeIsReleased) {
  // Taken before any table exists, so the final comparison counts only blocks these tables leave
  // behind.
  const std::size_t base = storage_pool::LiveBlocks();
  {
    TABLE original = Arcs();
    TABLE copy = original;
    copy.Insert("arcsin", 9);
    copy.Insert("new", 10);
    int out = 0;
    EXPECT_TRUE(original.Find("arcsin", out));
    EXPECT_EQ(out, 1);
    EXPECT_FALSE(original.Contains("new"));
    original = copy;
    EXPECT_TRUE(original.Find("arcsin", out));
    EXPECT_EQ(out, 9);
    // An alias of the same table makes the next line a self-assignment, which must keep the
    // entries.
    const TABLE& same = original;
    original = same;
    EXPECT_TRUE(original.Contains("new"));
  }
  EXPECT_EQ(storage_pool::LiveBlocks(), base);
}

}  // namespace
