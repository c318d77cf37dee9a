/*
 * Tests the expression engine from single tokens up to whole lists: what GetToken and ScanNumber
 * read, how a text splits into items, what the trees evaluate to, and which error a bad text
 * raises. The fixture supplies a dictionary in which the variable x is bound to X, so setting X
 * changes what parsed trees return. Many tests put their lists in an inner block and then compare
 * the pool's live blocks with BaseBlocks; the lists must be destroyed before that comparison, or
 * their own storage would count as a leak.
 */
#include "engine_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace engine_test {
namespace {

constexpr Float_80 INF = std::numeric_limits<Float_80>::infinity();

// A copy of one token, detached from the parse context that read it. Value matters for constants;
// the expected tables put 0 for other kinds.
struct TOKEN {
  TOKEN_KIND Kind;
  std::string Name;
  Float_80 Value;
};

// Calls GetToken directly on a hand-made context, so tokens can be checked without the grammar
// that normally consumes them.
class TOKENIZER : public ENGINE {
 protected:
  // Every token GetToken reads from the start of the text (no NUL appended).
  std::vector<TOKEN> Tokens(const std::string& text, PARSE_CONTEXT* last = nullptr) {
    // The context holds pointers to these locals, so they have to stay alive until the last
    // GetToken call.
    const KEY_BASED_VECTORS bytes = ToText(text);
    PARSED_FUNCTION target;
    PARSE_CONTEXT c;
    c.Target = &target;
    c.Text = &bytes;
    c.Dictionary = &Dictionary;
    c.Start = c.Pos = c.TokenStart = 1;
    std::vector<TOKEN> tokens;
    // GetToken returns false both at the end of the text and at something it cannot read, so the
    // tokens simply stop there: "x\n2" yields x alone and "SIN(x)" yields nothing.
    while (GetToken(c)) {
      tokens.push_back({c.Token->Kind, ToString(c.Token->Name), c.Token->Value});
      // Written after a successful read, so a caller gets the positions of the last token and not
      // those of the attempt that ended the loop. With no token at all, last stays untouched.
      if (last != nullptr) {
        last->Pos = c.Pos;
        last->TokenStart = c.TokenStart;
      }
    }
    return tokens;
  }
};

TEST_F(TOKENIZER, Tokens) {
  struct CASE {
    std::string Text;
    std::vector<TOKEN> Expected;
  } cases[] = {
      {"sinx", {{TKFUNC, "sin", 0}, {TKVARIABLE, "x", 0}}},
      {"exp", {{TKFUNC, "exp", 0}}},
      {"2e5", {{TKCONST, "2e5", 200000}}},
      {"2e", {{TKCONST, "2e", 2}}},
      {"2E", {{TKCONST, "2E", 2}}},
      {"2ex", {{TKCONST, "2e", 2}, {TKVARIABLE, "x", 0}}},
      {"2e+", {{TKCONST, "2e+", 2}}},
      {"2pi", {{TKCONST, "2", 2}, {TKCONST, "pi", 0}}},
      {"5.", {{TKCONST, "5.", 5}}},
      {".5", {{TKCONST, ".5", 0.5L}}},
      {".", {}},
      {"2.5.3", {{TKCONST, "2.5", 2.5L}, {TKCONST, ".3", 3 * 0.1L}}},
      {"1e3", {{TKCONST, "1e3", 1000}}},
      {"1.5E-3", {{TKCONST, "1.5E-3", 1.5L * Power(10, -3)}}},
      {"1e99999", {{TKCONST, "1e99999", INF}}},
      {"1e-99999", {{TKCONST, "1e-99999", 0}}},
      {"1e99999999999", {{TKCONST, "1e99999999999", INF}}},
      {"1e-99999999999", {{TKCONST, "1e-99999999999", 0}}},
      {"0e99999", {{TKCONST, "0e99999", 0}}},
      {"12", {{TKCONST, "12", 12}}},
      {"x\t2 ,", {{TKVARIABLE, "x", 0}, {TKCONST, "2", 2}, {TKDELIMITER, ",", 0}}},
      {"x\n2", {{TKVARIABLE, "x", 0}}},
      {"x\r2", {{TKVARIABLE, "x", 0}}},
      {"SIN(x)", {}},
      {"++(+", {{TKFUNC, "++", 0}, {TKOPEN_BRACKET, "(", 0}, {TKOPERATOR, "+", 0}}},
      {"-1", {{TKOPERATOR, "-", 0}, {TKCONST, "1", 1}}},
  };
  for (const CASE& c : cases) {
    const std::vector<TOKEN> tokens = Tokens(c.Text);
    // Stops the test on a different count, since the loop below indexes both vectors by the same
    // i.
    ASSERT_EQ(tokens.size(), c.Expected.size()) << c.Text;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      EXPECT_EQ(tokens[i].Kind, c.Expected[i].Kind) << c.Text << " token " << i;
      EXPECT_EQ(tokens[i].Name, c.Expected[i].Name) << c.Text << " token " << i;
      // The table holds 0 for pi as a placeholder, so its value is left out of the comparison.
      if (tokens[i].Kind == TKCONST && tokens[i].Name != "pi") {
        // The comparison is exact. That is why .3 is expected as 3 * 0.1L and 1.5E-3 as a product
        // with Power: a decimal literal may round differently in the last bit.
        EXPECT_EQ(tokens[i].Value, c.Expected[i].Value) << c.Text << " token " << i;
      }
    }
  }
}

// TokenStart includes the blanks before the token, and Pos is one past its last character: in "
// x" the token starts at 1 and ends before 4.
TEST_F(TOKENIZER, PositionsSkipLeadingSeparators) {
  PARSE_CONTEXT last;
  ASSERT_EQ(Tokens("  x", &last).size(), 1u);
  EXPECT_EQ(last.TokenStart, 1);
  EXPECT_EQ(last.Pos, 4);
}

// A literal's name keeps its index range in the source text. The text starts at 7 and has two
// blanks, so "12.5" occupies 9 to 12.
TEST_F(TOKENIZER, NumberLiteralKeepsItsTextPositions) {
  FUNC_LIST list;
  list.Parse(std::string_view("  12.5"), Dictionary, 7);
  list.ForEach([](PARSED_FUNCTION& f, std::int32_t) {
    const FUNC_NODE* literal = f.Tree();
    EXPECT_EQ(ToString(literal->Name), "12.5");
    EXPECT_EQ(literal->Name.First(), 9);
    EXPECT_EQ(literal->Name.Last(), 12);
    EXPECT_EQ(ToString(literal->Description), "const");
    EXPECT_EQ(f.TextVector().First(), 7);
    return true;
  });
}

// ScanNumber accepts a leading minus itself, and End is the position after the literal: "-2.5e1"
// fills 1 to 6, so End is 7. Where no number is found, End equals the start, as at the x or for a
// lone "-"; callers can detect failure by that.
TEST(ScanNumber, SignedLiteralWhenNoEntryTakesTheMinus) {
  const KEY_BASED_VECTORS text = ToText("-2.5e1x");
  const NUMBER_SCAN scan = ScanNumber(text, 1);
  EXPECT_EQ(scan.End, 7);
  EXPECT_EQ(scan.Value, -25);
  EXPECT_EQ(ScanNumber(text, 7).End, 7);
  EXPECT_EQ(ScanNumber(ToText("-"), 1).End, 1);
}

// Texts holds the source of the items including the blanks around them, so "x^2 sin(x)" gives "x^2
// " with its trailing blank.
struct ITEMS_CASE {
  std::string Text;
  std::vector<std::string> Texts;
  std::vector<Float_80> Values;  // one per item with a tree
};

// Two operands side by side make two items, not a product: "2x" is 2 and then x. Powers group to
// the right, so 2^3^2 is 2^9 = 512, while - and / group to the left. A minus binds looser than ^
// but takes a whole product as its operand: -x^2 is -4, and 2^-3*4 is 2^(-12) = 1/4096. Empty
// brackets before a minus count as nothing, so ()-1 is -1.
TEST_F(ENGINE, ExpressionsAndTheirValues) {
  X = 2;
  const ITEMS_CASE cases[] = {
      {"x^2 sin(x)", {"x^2 ", "sin(x)"}, {4, std::sin(2.0L)}},
      {"2x", {"2", "x"}, {2, 2}},
      {"2(3)", {"2", "(3)"}, {2, 3}},
      {"xx", {"x", "x"}, {2, 2}},
      {"2 3", {"2 ", "3"}, {2, 3}},
      {"sin(x)cos(x)", {"sin(x)", "cos(x)"}, {std::sin(2.0L), std::cos(2.0L)}},
      {"", {}, {}},
      {"   ", {}, {}},
      {" x ", {" x "}, {2}},
      {"()-1", {"()-1"}, {-1}},
      {"8-2-1", {"8-2-1"}, {5}},
      {"8/2/2", {"8/2/2"}, {2}},
      {"2^3^2", {"2^3^2"}, {512}},
      {"1+2*3", {"1+2*3"}, {7}},
      {"(1+2)*3", {"(1+2)*3"}, {9}},
      {"-x^2", {"-x^2"}, {-4}},
      {"-2*3", {"-2*3"}, {-6}},
      {"-2+3", {"-2+3"}, {1}},
      {"2*-3", {"2*-3"}, {-6}},
      {"2--3", {"2--3"}, {5}},
      {"2^-3*4", {"2^-3*4"}, {1.0L / 4096}},
      {"--x", {"--x"}, {2}},
      {"ln(8,2)", {"ln(8,2)"}, {3}},
      {"++(1,2,3)", {"++(1,2,3)"}, {6}},
      {"sin (x)", {"sin (x)"}, {std::sin(2.0L)}},
      {"((x))", {"((x))"}, {2}},
  };
  for (const ITEMS_CASE& c : cases) {
    {
      FUNC_LIST list;
      list.Parse(std::string_view(c.Text), Dictionary);
      EXPECT_EQ(Texts(list), c.Texts) << c.Text;
      EXPECT_EQ(list.Count(), static_cast<std::int32_t>(c.Texts.size())) << c.Text;
      std::vector<Float_80> values;
      list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
        values.push_back(f.Evaluate());
        return true;
      });
      ASSERT_EQ(values.size(), c.Values.size()) << c.Text;
      for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(values[i]), static_cast<double>(c.Values[i]), 1e-15)
            << c.Text << " item " << i;
      }
    }
    EXPECT_EQ(storage_pool::LiveBlocks(), BaseBlocks) << c.Text;
  }
}

// "()" and a lone "(" parse without error into one item that has no tree. Code that walks a list
// must therefore expect Evaluate to raise EVALUE even after a successful Parse.
TEST_F(ENGINE, ExpressionWithoutTreeRaisesEvalue) {
  for (const char* text : {"()", "("}) {
    FUNC_LIST list;
    list.Parse(std::string_view(text), Dictionary);
    ASSERT_EQ(list.Count(), 1) << text;
    list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
      EXPECT_EQ(f.Tree(), nullptr);
      EXPECT_THROW(f.Evaluate(), EVALUE) << text;
      return true;
    });
  }
}

// Counts is filled in for PEARG_COUNT rows alone: the arguments given, then the least and the most
// allowed. For "ln(1,2,3)" that is 3, 1 and 2.
struct FAILURE_CASE {
  std::string Text;
  PARSE_RESULT Result;
  std::int32_t Kept;  // items read before the failing expression
  PARSE_ERROR Counts = {};
};

// Kept depends on where the parser gives up: "2+" still keeps the 2 as an item, while "2*()" keeps
// none. In "1++2" the "++" is read as a function name, so 1 is a finished item and the function
// lacks its bracket. The last row passes its length because a string built from the bare literal
// would end at the NUL.
std::vector<FAILURE_CASE> FailureCases() {
  return {
      {"*2", PETOKEN, 0},
      {"+3", PETOKEN, 0},
      {"-", PETOKEN, 0},
      {"-)", PETOKEN, 0},
      {"2*()", PETOKEN, 0},
      {"sin x", PETOKEN, 0},
      {"sin", PETOKEN, 0},
      {"sin(1", PETOKEN, 0},
      {"sin(", PETOKEN, 0},
      {"sin()", PETOKEN, 0},
      {"sin(())", PETOKEN, 0},
      {"ln(2,)", PETOKEN, 0},
      {"ln(2 3)", PETOKEN, 0},
      {"2+", PETOKEN, 1},
      {"2-", PETOKEN, 1},
      {"1++2", PETOKEN, 1},
      {"()+1", PETOKEN, 0},
      {"x 2*3 *", PETOKEN, 2},
      {"(1", PEBRACKETS, 0},
      {"(1,2)", PEBRACKETS, 0},
      {"x )", PEBRACKETS, 1},
      {"1,2", PEBRACKETS, 1},
      {"(1))", PEBRACKETS, 1},
      {")", PEBRACKETS, 0},
      {" ,", PEBRACKETS, 0},
      {"sin(1,2)", PEARG_COUNT, 0, {PEARG_COUNT, 2, 1, 1}},
      {"ln(1,2,3)", PEARG_COUNT, 0, {PEARG_COUNT, 3, 1, 2}},
      {"x case(1,2)", PEARG_COUNT, 1, {PEARG_COUNT, 2, 3, 3}},
      {"integral(1,2,3)", PEARG_COUNT, 0, {PEARG_COUNT, 3, 4, 4}},
      {"x #", PEUNDEFINED, 1},
      {"SIN(x)", PEUNDEFINED, 0},
      {"x\n", PEUNDEFINED, 1},
      {std::string("x\0y", 3), PEUNDEFINED, 1},
  };
}

TEST_F(ENGINE, FailuresKeepTheEarlierItemsAndReleaseEverythingElse) {
  for (const FAILURE_CASE& c : FailureCases()) {
    {
      FUNC_LIST list;
      const PARSE_ERROR error = Failure(c.Text, list);
      EXPECT_EQ(error.Result, c.Result) << c.Text;
      EXPECT_EQ(list.Count(), c.Kept) << c.Text;
      // Counts are compared for this result alone, because other failures do not set them; a
      // PARSED_FUNCTION even keeps those of an earlier error.
      if (c.Result == PEARG_COUNT) {
        EXPECT_EQ(error.Count, c.Counts.Count) << c.Text;
        EXPECT_EQ(error.Min, c.Counts.Min) << c.Text;
        EXPECT_EQ(error.Max, c.Counts.Max) << c.Text;
      }
    }
    EXPECT_EQ(storage_pool::LiveBlocks(), BaseBlocks) << c.Text;
  }
}

TEST_F(ENGINE, FailedParseLeavesTheEarlierItemsEvaluable) {
  X = 3;
  FUNC_LIST list;
  Failure("x^2 x #", list);
  ASSERT_EQ(Texts(list), (std::vector<std::string>{"x^2 ", "x "}));
  list.ForEach([](PARSED_FUNCTION& f, std::int32_t ordinal) {
    EXPECT_EQ(f.Evaluate(), ordinal == 1 ? 9 : 3);
    return true;
  });
}

// Nesting has a limit between the 400 brackets that still parse and the 1001 that do not, and
// exceeding it is reported like an ordinary syntax error: PEBRACKETS for plain brackets, PETOKEN
// for signs, calls and powers. The million-deep texts would exhaust the stack if the parser
// recursed without that limit.
TEST_F(ENGINE, DeepNestingIsAParseErrorNotAStackOverflow) {
  const auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const FAILURE_CASE deep[] = {
      {repeat("(", 1000000), PEBRACKETS, 0},
      {repeat("(", 1001) + "1" + repeat(")", 1001), PEBRACKETS, 0},
      {repeat("-", 1000000) + "1", PETOKEN, 0},
      {repeat("sin(", 2000) + "1" + repeat(")", 2000), PETOKEN, 0},
      {repeat("2^", 2000) + "1", PETOKEN, 0},
  };
  for (const FAILURE_CASE& c : deep) {
    {
      FUNC_LIST list;
      // The message shows the first 12 characters, as some of these texts are a million long.
      EXPECT_EQ(Failure(c.Text, list).Result, c.Result) << c.Text.substr(0, 12);
    }
    EXPECT_EQ(storage_pool::LiveBlocks(), BaseBlocks);
  }
  // Depths that must keep working. X is still 0 here, and an even number of signs cancels out, so
  // 900 of them leave 1.
  EXPECT_EQ(Value(repeat("(", 400) + "x" + repeat(")", 400)), 0);
  EXPECT_EQ(Value(repeat("-", 900) + "1"), 1);
}

// The value the recursion gives for a left-to-right chain: each operator applied in text order.
Float_80 LeftToRight(const std::vector<Float_80>& operands, const std::string& operators) {
  // operators[i] joins the running value with operands[i + 1], so there must be exactly one
  // operand more than operators.
  Float_80 value = operands[0];
  for (std::size_t i = 0; i < operators.size(); ++i) {
    const Float_80 b = operands[i + 1];
    switch (operators[i]) {
      // Adding +0.0 first turns a value of -0.0 into +0.0 and leaves other numbers alone. The
      // caller compares bytes, so the sign of a zero counts.
      case '+': value = (+0.0L + value) + b; break;
      case '-': value = value - b; break;
      case '*': value = value * b; break;
      default: value = value / b; break;
    }
  }
  return value;
}

// A chain of 100000 terms is far beyond the nesting limit, yet it must parse, copy, evaluate and
// be freed, since its operators stand side by side. The result must match LeftToRight to the last
// bit, so regrouping the terms for speed would fail here even where the sum is mathematically the
// same.
TEST_F(ENGINE, FlatChainsAreNotNestingAndKeepTheirValuesExactly) {
  X = 1.1L;
  struct CHAIN {
    const char* Operators;  // chosen in turn by a fixed pseudo-random sequence
    std::vector<std::string> Operands;
  } chains[] = {
      {"+", {"1"}},
      {"+-", {"0.1", "x", "3.7", "1e-3"}},
      {"*/", {"1.01", "x", "0.99", "3"}},
  };
  constexpr int TERMS = 100000;
  // Three chains of this length take a million blocks; their traces would only slow the test.
  storage_pool::Configure({.TraceFrames = 0});
  for (const CHAIN& chain : chains) {
    std::vector<Float_80> values;
    // Operands get their values from the engine itself, so a literal such as 0.1 carries the
    // parser's rounding and not the compiler's.
    for (const std::string& operand : chain.Operands) values.push_back(Value(operand));
    std::string text = chain.Operands[0];
    std::string operators;
    std::vector<Float_80> operands{values[0]};
    // The fixed seed gives the same chain on each run. Unsigned arithmetic wraps at 2^32, and the
    // choices come from bits 8 and 20 upward because the lowest bits of such a generator repeat
    // after a few steps.
    std::uint32_t random = 12345;
    for (int i = 1; i < TERMS; ++i) {
      random = random * 1103515245u + 12345u;
      const std::size_t k = (random >> 8) % chain.Operands.size();
      operators += chain.Operators[(random >> 20) % std::strlen(chain.Operators)];
      text += operators.back() + chain.Operands[k];
      operands.push_back(values[k]);
    }
    {
      FUNC_LIST list;
      list.Parse(std::string_view(text), Dictionary);
      ASSERT_EQ(list.Count(), 1) << chain.Operators;
      const FUNC_LIST copy = list;
      // Drops the source before the copy is evaluated: nodes shared between the two would be gone
      // by then.
      list = FUNC_LIST();
      FUNC_LIST& same = const_cast<FUNC_LIST&>(copy);
      same.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
        const Float_80 expected = LeftToRight(operands, operators);
        const Float_80 value = f.Evaluate();
        // An x87 extended value fills 10 bytes; the rest of the variable is padding with
        // unspecified contents and must stay out of the comparison.
        EXPECT_EQ(std::memcmp(&value, &expected, 10), 0)
            << chain.Operators << ": " << value << " against " << expected;
        return true;
      });
    }
    EXPECT_EQ(storage_pool::LiveBlocks(), BaseBlocks) << chain.Operators;
  }
  // The trace setting belongs to the pool and not to this test, so it has to be put back for the
  // tests that follow.
  storage_pool::Configure();
}

// A chain is evaluated without storage, at any length: at the edge of the links kept in place
// (18 terms: the top link and the 16 below it; 19 take the long way), beyond it, and far
// beyond. Sums of x are exact, and each link is applied once.
TEST_F(ENGINE, ChainsOfAnyLengthEvaluateWithoutTakingStorage) {
  X = 0.5L;
  storage_pool::Configure({.TraceFrames = 0});
  for (const int terms : {2, 17, 18, 19, 1000, 100000}) {
    std::string text = "x";
    for (int i = 1; i < terms; ++i) text += "+x";
    FUNC_LIST list;
    list.Parse(std::string_view(text), Dictionary);
    // Taken after the parse, so that evaluation alone is measured. Allocations is a running total;
    // LiveBlocks would miss a block that is taken and freed within one evaluation.
    const std::uint64_t before = storage_pool::Allocations();
    const int evaluations = terms > 1000 ? 20 : 1000;
    list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
      for (int i = 0; i < evaluations; ++i) {
        X = 0.5L + i;
        const Float_80 value = f.Evaluate();
        // Exact comparison is sound here: X is a half plus a small integer and the largest sum,
        // 100000 * 19.5, fits the significand easily. A link skipped or applied twice would be off
        // by X.
        if (value != terms * X) {
          ADD_FAILURE() << terms << " terms: " << value << " for x = " << X;
          break;
        }
      }
      return true;
    });
    EXPECT_EQ(storage_pool::Allocations(), before) << terms << " terms";
  }
  storage_pool::Configure();
}

TEST_F(ENGINE, ParsedFunctionKeepsItsLastGoodTextAndCountsOnlyForArgCount) {
  PARSED_FUNCTION f;
  // The length 5 takes in the literal's terminating NUL, which this Parse expects in its text; End
  // is then the index of that NUL, and Text leaves it out.
  const KEY_BASED_VECTORS good = ToText(std::string_view("x+1 ", 5));
  const PARSE_END end = f.Parse(good, Dictionary, 1);
  EXPECT_EQ(end.End, 5);
  EXPECT_TRUE(end.AnyToken);
  EXPECT_EQ(f.Text(), "x+1 ");

  const KEY_BASED_VECTORS arguments = ToText(std::string_view("sin(1,2)", 9));
  EXPECT_THROW(f.Parse(arguments, Dictionary, 1), EPARSER);
  // A failed parse discards the old tree but keeps the old text, so Text may describe an
  // expression that can no longer be evaluated.
  EXPECT_EQ(f.Tree(), nullptr);
  EXPECT_EQ(f.Text(), "x+1 ");
  EXPECT_THROW(f.Evaluate(), EVALUE);

  const KEY_BASED_VECTORS brackets = ToText(std::string_view("(1", 3));
  EXPECT_THROW(f.Parse(brackets, Dictionary, 1), EPARSER);
  // Result is new, but 2, 1 and 1 are left from the sin(1,2) failure above. The counts mean
  // something only when Result is PEARG_COUNT.
  const PARSE_ERROR error = f.ErrorInfo();
  EXPECT_EQ(error.Result, PEBRACKETS);
  EXPECT_EQ(error.Count, 2);
  EXPECT_EQ(error.Min, 1);
  EXPECT_EQ(error.Max, 1);

  const PARSE_END none = f.Parse(ToText(std::string_view("  ", 3)), Dictionary, 1);
  EXPECT_FALSE(none.AnyToken);
  EXPECT_EQ(none.End, 3);
}

TEST_F(ENGINE, ListPositionsFollowTheTextsOwnRange) {
  FUNC_LIST list;
  // The four characters get the indices 20 to 23: 1 at 20, a blank, x at 22 and the NUL at 23,
  // where Parse stops.
  const KEY_BASED_VECTORS text = ToText(std::string_view("1 x\0", 4), 20);
  EXPECT_EQ(list.Parse(text, Dictionary, 20), 23);
  std::vector<std::int32_t> firsts;
  list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
    firsts.push_back(f.TextVector().First());
    return true;
  });
  EXPECT_EQ(firsts, (std::vector<std::int32_t>{20, 22}));
  // A start outside the text is returned unchanged, and the items of the previous parse are still
  // dropped.
  EXPECT_EQ(list.Parse(text, Dictionary, 30), 30);  // start outside the text: nothing read
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ENGINE, TreesReadTheVariableAtEveryEvaluation) {
  FUNC_LIST list;
  list.Parse(std::string_view("x*x+1"), Dictionary);
  for (const Float_80 x : {0.0L, 2.0L, -3.0L}) {
    X = x;
    list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
      EXPECT_EQ(f.Evaluate(), x * x + 1);
      return true;
    });
  }
}

// A tree keeps the variable it was bound to when parsed. Registering x again affects later parses,
// so the old list still reads X while Value reads other.
TEST_F(ENGINE, ReRegisteringAVariableRedirectsLaterParses) {
  Float_80 other = 7;
  X = 1;
  FUNC_LIST before;
  before.Parse(std::string_view("x"), Dictionary);
  AddVariable(Dictionary, "x", other);
  EXPECT_EQ(Value("x"), 7);
  before.ForEach([](PARSED_FUNCTION& f, std::int32_t) {
    EXPECT_EQ(f.Evaluate(), 1);
    return true;
  });
}

TEST_F(ENGINE, CopiesOwnIndependentTrees) {
  X = 1;  // cos(x) > 0: "^" refuses negative bases
  {
    FUNC_LIST list;
    list.Parse(std::string_view("sin(x)^2+cos(x)^2 x*3"), Dictionary);
    auto copy = std::make_unique<FUNC_LIST>(list);
    EXPECT_EQ(copy->Count(), 2);
    PARSED_FUNCTION single;
    // Returning false after the first item leaves single with a copy of that item alone.
    list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
      single = f;
      return false;
    });
    // Both lists go before single is used, and single goes before clone is, so any node shared by
    // a copy would be read after its release.
    list = FUNC_LIST();
    copy.reset();
    EXPECT_NEAR(static_cast<double>(single.Evaluate()), 1.0, 1e-18);
    EXPECT_EQ(single.Text(), "sin(x)^2+cos(x)^2 ");
    PARSED_FUNCTION clone(single);
    single = PARSED_FUNCTION();
    EXPECT_NEAR(static_cast<double>(clone.Evaluate()), 1.0, 1e-18);
  }
  EXPECT_EQ(storage_pool::LiveBlocks(), BaseBlocks);
}

TEST_F(ENGINE, ForEachStopsWhenTheVisitorSaysSo) {
  FUNC_LIST list;
  list.Parse(std::string_view("1 2 3"), Dictionary);
  std::vector<std::int32_t> ordinals;
  list.ForEach([&](PARSED_FUNCTION&, std::int32_t ordinal) {
    ordinals.push_back(ordinal);
    return false;
  });
  EXPECT_EQ(ordinals, std::vector<std::int32_t>{1});
  ordinals.clear();
  list.ForEach([&](PARSED_FUNCTION&, std::int32_t ordinal) {
    // The ordinal is recorded before the answer, so the item at which the visitor stops is still
    // in the list: 1, 2, and never 3.
    ordinals.push_back(ordinal);
    return ordinal < 2;
  });
  EXPECT_EQ(ordinals, (std::vector<std::int32_t>{1, 2}));
}

// The inner Parse replaces the items that ForEach is walking, and returning true asks the walk to
// go on. The pool's access check must turn this into an exception that the caller can catch.
TEST_F(ENGINE, ReparsingTheListFromItsOwnVisitorIsCaughtNotACrash) {
  FUNC_LIST list;
  list.Parse(std::string_view("1 2"), Dictionary);
  EXPECT_THROW(list.ForEach([&](PARSED_FUNCTION&, std::int32_t) {
    list.Parse(std::string_view("3"), Dictionary);
    return true;
  }),
               storage_pool::EINVALID_ACCESS);
}

// FreeTree and CloneTree accept null, and FreeTree returns null so that a caller can clear its
// pointer in the same statement. Evaluate raises EVALUE for null and for the nodes it cannot
// compute: a bracket, a variable bound to nothing, and a function without an evaluator.
TEST_F(ENGINE, TreeOperations) {
  EXPECT_EQ(FreeTree(nullptr), nullptr);
  EXPECT_EQ(CloneTree(nullptr), nullptr);
  EXPECT_THROW(Evaluate(nullptr), EVALUE);
  FUNC_NODE bracket;
  bracket.Kind = TKOPEN_BRACKET;
  FUNC_NODE* node = NewNode(bracket);
  EXPECT_THROW(Evaluate(node), EVALUE);
  EXPECT_EQ(FreeTree(node), nullptr);
  FUNC_NODE unbound;
  unbound.Kind = TKVARIABLE;
  node = NewNode(unbound);
  EXPECT_THROW(Evaluate(node), EVALUE);
  FreeTree(node);
  FUNC_NODE noEvaluator;
  noEvaluator.Kind = TKFUNC;
  node = NewNode(noEvaluator);
  EXPECT_THROW(Evaluate(node), EVALUE);
  FreeTree(node);
  EXPECT_EQ(storage_pool::LiveBlocks(), BaseBlocks);
}

// ForEach visits names in byte order, with a prefix before the longer name: "*" before "**", "e"
// before "exp". A new built-in name needs its entry at that place in the list. The final x is the
// fixture's variable.
TEST_F(ENGINE, DictionaryForEachOrderOfTheBuiltInNames) {
  std::vector<std::string> names;
  Dictionary.ForEach([&](std::string_view name, const FUNC_NODE&) { names.emplace_back(name); });
  const std::vector<std::string> expected = {
      "\t", " ", "(", ")", "*", "**", "+", "++", ",", "-", "/", "^", "abs", "arccos", "arcctg",
      "arcsin", "arctg", "case", "cos", "ctg", "e", "exp", "frac", "integral", "intvar", "ln",
      "pi", "poly", "sin", "sqrt", "tg", "trunc", "x"};
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace engine_test
