#include <gtest/gtest.h>
#include <platform/controls/edit_text.h>

#include <vector>

using PLATFORM::CONTROLS::EDIT_TEXT;

namespace {

struct LINES_CASE {
  const char16_t* Text;
  std::vector<std::vector<int>> Lines;  // {start, length, break}
};

TEST(EditText, IndexesLinesAtEveryKindOfBreak) {
  const LINES_CASE cases[] = {
      {u"", {{0, 0, 0}}},
      {u"abc", {{0, 3, 0}}},
      {u"ab\r\ncd", {{0, 2, 2}, {4, 2, 0}}},
      {u"ab\rcd\nef", {{0, 2, 1}, {3, 2, 1}, {6, 2, 0}}},
      {u"ab\r\n", {{0, 2, 2}, {4, 0, 0}}},
      {u"\n\r\n", {{0, 0, 1}, {1, 0, 2}, {3, 0, 0}}},
      {u"ab\r\r\ncd", {{0, 2, 3}, {5, 2, 0}}},  // a soft break
      {u"\r\r\r\n", {{0, 0, 1}, {1, 0, 3}, {4, 0, 0}}},
  };
  for (const LINES_CASE& c : cases) {
    EDIT_TEXT text(true);
    text.Assign(c.Text);
    ASSERT_EQ(text.LineCount(), int(c.Lines.size())) << std::u16string(c.Text).size();
    for (int i = 0; i < text.LineCount(); ++i) {
      EXPECT_EQ((std::vector<int>{text.Line(i).Start, text.Line(i).Length, text.Line(i).Break}),
                c.Lines[std::size_t(i)]);
    }
    EXPECT_EQ(text.Text(), c.Text);  // kept exactly as given
  }
}

TEST(EditText, OneLineTextHasNoBreaks) {
  EDIT_TEXT text(false);
  text.Assign(u"a\r\nb");
  EXPECT_EQ(text.LineCount(), 1);
  EXPECT_EQ(text.Line(0).Length, 4);
  EXPECT_EQ(text.Next(1), 2);  // CR and LF are ordinary characters here
}

TEST(EditText, LineOfPositionsOnBreaksAndEnds) {
  EDIT_TEXT text(true);
  text.Assign(u"ab\r\ncd\n");
  const int expected[] = {0, 0, 0, 0, 1, 1, 1, 2};  // positions 0..7
  for (int p = 0; p <= 7; ++p) EXPECT_EQ(text.LineOf(p), expected[p]) << p;
  EXPECT_EQ(text.LineEnd(0), 2);
}

TEST(EditText, CaretStopsKeepPairsTogether) {
  EDIT_TEXT text(true);
  text.Assign(u"a\U0001F600b\r\nc");  // a, pair (1-2), b (3), CR LF (4-5), c (6)
  EXPECT_EQ(text.Snap(2), 1);
  EXPECT_EQ(text.Snap(5), 4);
  EXPECT_EQ(text.Snap(-3), 0);
  EXPECT_EQ(text.Snap(99), 7);
  const int forward[] = {1, 3, 3, 4, 6, 6, 7, 7};
  for (int p = 0; p <= 7; ++p) EXPECT_EQ(text.Next(p), forward[p]) << p;
  const int backward[] = {0, 0, 0, 1, 3, 3, 4, 6};  // inside a pair: snapped first
  for (int p = 0; p <= 7; ++p) EXPECT_EQ(text.Previous(p), backward[p]) << p;
}

TEST(EditText, WordSteps) {
  EDIT_TEXT text(true);
  text.Assign(u"sin(x)  x^2\r\nпривет мир");
  // s0 i1 n2 (3 x4 )5 _6 _7 x8 ^9 2(10) CR11 LF12 п13..т18 _19 м20 и21 р22
  struct STEP {
    int From, Next, Previous;
  };
  // Words are separated by blanks and line breaks only: brackets and operators belong to them.
  const STEP steps[] = {{0, 8, 0},    {3, 8, 0},    {6, 8, 0},    {8, 11, 0},
                        {11, 13, 8},  {13, 20, 11}, {20, 23, 13}, {23, 23, 20}};
  for (const STEP& s : steps) {
    EXPECT_EQ(text.NextWord(s.From), s.Next) << s.From;
    EXPECT_EQ(text.PreviousWord(s.From), s.Previous) << s.From;
  }
  EDIT_TEXT expression(false);
  expression.Assign(u"tg(x)sin(x)");
  EXPECT_EQ(expression.PreviousWord(11), 0);
  EXPECT_EQ(expression.NextWord(0), 11);
}

TEST(EditText, WordAtPicksTheRunUnderThePosition) {
  EDIT_TEXT text(true);
  text.Assign(u"sin(x)  x^2\r\nпривет");
  EXPECT_EQ(text.WordAt(1), std::make_pair(0, 6));
  EXPECT_EQ(text.WordAt(6), std::make_pair(6, 8));    // the blanks
  EXPECT_EQ(text.WordAt(11), std::make_pair(8, 11));  // end of a line: the word before it
  EXPECT_EQ(text.WordAt(15), std::make_pair(13, 19));  // Cyrillic letters are word letters
  EXPECT_EQ(text.WordAt(19), std::make_pair(13, 19));
}

TEST(EditText, ReplaceReindexes) {
  EDIT_TEXT text(true);
  text.Assign(u"one\r\ntwo");
  text.Replace(3, 5, u" ");
  EXPECT_EQ(text.Text(), u"one two");
  EXPECT_EQ(text.LineCount(), 1);
  text.Replace(7, 7, u"\nthree");
  EXPECT_EQ(text.LineCount(), 2);
  EXPECT_EQ(text.Line(1).Start, 8);
}

}  // namespace
