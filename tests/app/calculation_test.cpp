// The calculation core as the calculator window calls it.
#include <app/calculation.h>

#include <engine/func_lib.h>
#include <engine/storage_pool.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace FUNC_LIB::F80_PARSER;

struct MESSAGE_CASE {
  PARSE_ERROR Error;
  const char* Expected;
};

TEST(ParseErrorMessage, WordsEveryParseResult) {
  // The numbers are the count given, the least and the most allowed. Equal limits select the
  // "ровно" wording, different ones the range. The count and the lower limit are padded to two
  // places, which "-1" and "-2" fill exactly, while the upper limit is not padded.
  const MESSAGE_CASE cases[] = {
      {{PETOKEN, 0, 0, 0}, "Неверно составлено выражение"},
      {{PEBRACKETS, 0, 0, 0}, "Неверно расставлены скобки"},
      {{PEUNDEFINED, 0, 0, 0}, "Не удаётся распознать символ!"},
      {{PEARG_COUNT, 2, 1, 1}, "Неверное число аргументов:  2. Надо ровно  1"},
      {{PEARG_COUNT, 3, 1, 2}, "Неверное число аргументов:  3. Надо от  1 до 2"},
      {{PEARG_COUNT, 0, 4, 4}, "Неверное число аргументов:  0. Надо ровно  4"},
      {{PEARG_COUNT, -1, -2, 10}, "Неверное число аргументов: -1. Надо от -2 до 10"},
  };
  for (const MESSAGE_CASE& c : cases) {
    EXPECT_EQ(calculation::ParseErrorMessage(c.Error), c.Expected) << c.Expected;
  }
  // A value-initialized PARSE_ERROR stands for success and has no message.
  EXPECT_FALSE(calculation::ParseErrorMessage(PARSE_ERROR{}).has_value());
}

class CalculationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before the dictionary is built, so that TearDown finds the same number once it is
    // gone. Lists local to a test body are destroyed before TearDown runs.
    LiveBefore = storage_pool::LiveBlocks();
    Dictionary = std::make_unique<FUNC_DICTIONARY>();
    FUNC_LIB::FillDictionary(*Dictionary, XCell);
  }
  void TearDown() override {
    Dictionary.reset();
    EXPECT_EQ(storage_pool::LiveBlocks(), LiveBefore) << storage_pool::Report();
  }

  std::size_t LiveBefore = 0;
  // The dictionary's "x" refers to this very object, so it is declared before Dictionary and
  // outlives it.
  Float_80 XCell = 5;
  std::unique_ptr<FUNC_DICTIONARY> Dictionary;
};

TEST_F(CalculationTest, DictionaryHoldsTheBuiltInsAndXBoundToTheCell) {
  for (const char* name : {" ", "\t", ",", "(", ")", "+", "-", "*", "/", "^", "++", "**", "exp",
                           "ln", "sqrt", "sin", "cos", "tg", "ctg", "arcsin", "arccos", "arctg",
                           "arcctg", "abs", "trunc", "frac", "poly", "case", "e", "pi", "intvar",
                           "integral", "x"}) {
    EXPECT_TRUE(Dictionary->Contains(name)) << name;
  }
  FUNC_LIST list;
  list.Parse("x*2", *Dictionary);
  list.ForEach([&](PARSED_FUNCTION& function, std::int32_t) {
    // Changed after parsing: a value of 5 fixed at parse time would give 10, whereas reading the
    // cell during evaluation gives 42.
    XCell = 21;
    EXPECT_EQ(function.Evaluate(), 42);
    return true;
  });
}

TEST_F(CalculationTest, ResultLinesSetXToNaNAndUseTheCallersLineEnd) {
  FUNC_LIST list;
  EXPECT_FALSE(calculation::ParseText(list, "  1/4 \tx", *Dictionary).has_value());
  // Leading blanks are dropped, but an expression keeps those up to the next one. The first tab
  // after "1/4 " is therefore its own and the second belongs to the separator.
  EXPECT_EQ(calculation::ResultLines(list, XCell, "\r\n"),
            "1/4 \t\t=\t0.25\r\nx\t=\tNaN********************\r\n");
  EXPECT_TRUE(std::isnan(XCell));
}

TEST_F(CalculationTest, ParseTextReportsTheFailureAndKeepsWhatWasReadBefore) {
  FUNC_LIST list;
  EXPECT_EQ(calculation::ParseText(list, "1+1 ln(1,2,3)", *Dictionary),
            "Неверное число аргументов:  3. Надо от  1 до 2");
  // "1+1 " was complete before the bad argument count in ln was met, so it stays in the list and
  // can be evaluated.
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(calculation::ResultLines(list, XCell, "\n"), "1+1 \t=\t2\n");
}

TEST_F(CalculationTest, FailedEvaluationAppendsNothing) {
  FUNC_LIST list;
  // ln(0) parses without trouble, since its argument count is right; it fails only when evaluated.
  calculation::ParseText(list, "7 ln(0) 8", *Dictionary);
  std::string result = "earlier\n";
  std::int32_t visited = 0;
  EXPECT_THROW(list.ForEach([&](PARSED_FUNCTION& function, std::int32_t) {
                 // Counted before the evaluation, so the failing ln(0) is included: 7 and ln(0)
                 // make two, and the exception ends the walk before 8.
                 ++visited;
                 calculation::AppendResult(result, function, XCell, "\n");
                 return true;
               }),
               FUNC_LIB::EPOLE);
  EXPECT_EQ(visited, 2);
  // The line for 7 stays, and not even the text of ln(0) has been added.
  EXPECT_EQ(result, "earlier\n7 \t=\t7\n");
  EXPECT_THROW(calculation::ResultLines(list, XCell, "\n"), FUNC_LIB::EPOLE);
}

}  // namespace
