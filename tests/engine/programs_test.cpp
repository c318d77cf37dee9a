#include "engine_fixture.h"

#include <engine/programs.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace engine_test {
namespace {

constexpr Float_80 INF = std::numeric_limits<Float_80>::infinity();
constexpr Float_80 NaN = std::numeric_limits<Float_80>::quiet_NaN();

// An evaluator of another unit: compiled programs leave its node to the tree evaluation.
Float_80 Twice(const FUNC_TREE_VECTORS& arguments) {
  return 2 * Evaluate(arguments.Element(arguments.First()));
}

// Every kind of node the engine builds, with operands of every kind, errors of every kind and
// the orders of evaluation that decide which error a counted evaluation reports.
const char* const EXPRESSIONS[] = {
    "x", "-x", "--x", "3", "x+1", "1+x", "0.1+x", "x-0.1", "-0+x", "x+-0", "x*x", "x/x", "1/x",
    "x+x+x+x+x-x*x/x*x+0.1-x/3", "x^2+3*x-1", "1+2*x+3*x^2+4*x^3+5*x^4+6*x^5+7*x^6+8*x^7+9*x^8",
    "(x+1)*(x-1)/(x+2)", "x^2", "x^3", "x^64", "x^65", "x^0.5", "x^x", "2^x", "x^3*x^5+x^4-x^7/x^6+x^8", "x^2*x^3-x^7+x^12*x^9+x^64-x^33", "(x+1)^(x-1)",
    "x^(1/3)", "x^-2", "(0-x)^2", "0^x", "x^0", "++(x)", "++(x,1)", "++(x,x*x,1,sin(x))",
    "**(x)", "**(x,2,x,0.5)", "sin(x)", "cos(x*x)", "tg(x)", "ctg(x)", "exp(x)", "sqrt(x)",
    "arcsin(x)", "arccos(x/2)", "arctg(x)", "arcctg(x)", "abs(x)", "trunc(x)", "frac(x)", "ln(x)",
    "ln(x,2)", "ln(2,x)", "ln(x+1,x)", "ln(x,x^2)", "poly(x)", "poly(x,1)", "poly(x,1,2,3)",
    "poly(x,sin(x),x,2)", "poly(x+1,x,x^2)", "case(x,1,2)", "case(x-1,x,sqrt(x))",
    "case(x,case(x-1,x,2*x),ln(x))+x", "sqrt(0-x)+ln(x)", "ln(x)+sqrt(0-x)",
    "integral(intvar*x,0,x,8)", "integral(sin(intvar),0,x,33)+x",
    "integral(integral(intvar,0,intvar,4)*x,x,1,5)", "integral(1,intvar,x,2)",
    "x+integral(sqrt(intvar-x),0,1,4)", "integral(ln(intvar),x,2,case(x-4,4,x*3))", "intvar+x",
    "twice(x)+x", "twice(x*x)^twice(x)", "case(twice(x),twice(1),x)", "x*twice(ln(x))",
};

// x values: ordinary ones, very large and very small ones, and every special value.
Float_80 RandomX(std::mt19937_64& random) {
  // With them values whose 64-bit significands round to 53 bits at a tie (to the even side
  // either way) and with a carry into the exponent, and exponents at the ends of the doubles'.
  static const Float_80 SPECIAL[] = {0, -0.0L, 1, -1, 2, 0.5L, 3, INF, -INF, NaN,
                                     std::numeric_limits<Float_80>::denorm_min(),
                                     std::numeric_limits<Float_80>::max(), 1e-4000L, -1e4000L,
                                     1 + 0x1p-53L, -(1 + 0x3p-53L), 2 - 0x1p-63L, 0x1p-951L,
                                     -0x1.fffffffffffffffep-951L, 0x1.fffffffffffffffep1000L,
                                     0x1p1001L, 0x1.000000000000040p-950L};
  const std::uint64_t choice = random() % 8;
  const Float_80 unit = Float_80(random()) * 0x1p-64L;  // [0, 1) with 64 bits
  if (choice == 0) return SPECIAL[random() % std::size(SPECIAL)];
  if (choice == 1) return std::ldexp(2 * unit - 1, int(random() % 200) - 100);
  return 8 * unit - 4;
}

std::string ErrorOf(const auto& evaluate) {
  try {
    evaluate();
  } catch (const NAMED_ERROR& error) {
    return error.Name();
  }
  return "";
}

class PROGRAMS : public ENGINE {
 protected:
  void SetUp() override {
    ENGINE::SetUp();
    AddFunction(Dictionary, "twice", "", Twice, 1, 1);
  }
  void TearDown() override { IntegrationCell() = NaN; }
};

// The program and the tree of each expression, at a million random values of x in all: the
// same bits, the same counted status, the same integration variable after; and for one value
// in sixteen the same error raised, or the same value.
TEST_F(PROGRAMS, GiveTheTreeEvaluationsBitsErrorsAndCounts) {
  constexpr int SAMPLES = 1'000'000;
  const int perExpression = SAMPLES / int(std::size(EXPRESSIONS)) + 1;
  std::mt19937_64 random(20261221);
  for (const char* text : EXPRESSIONS) {
    PARSED_FUNCTION f;
    f.Parse(ToText(text), Dictionary, 1);
    ASSERT_NE(f.Program(), nullptr) << text;
    EXPECT_GT(ProgramLength(f.Program()), 0) << text;
    int mismatches = 0;
    for (int i = 0; i < perExpression && mismatches < 5; ++i) {
      X = RandomX(random);
      const COUNTED_VALUE program = f.EvaluateCounted();
      const Float_80 programCell = IntegrationCell();
      EVAL_STATUS status = ESOK;
      Float_80 tree;
      {
        const COUNTED_ERRORS counted(&status);
        tree = Evaluate(f.Tree());
      }
      const bool same = program.Status == status &&
                        (status != ESOK || SameBits(program.Value, tree)) &&
                        SameBits(programCell, IntegrationCell());
      if (i % 16 == 0) {
        Float_80 raisedProgram = 0, raisedTree = 0;
        const std::string programError = ErrorOf([&] { raisedProgram = f.Evaluate(); });
        const std::string treeError = ErrorOf([&] {
          const COUNTED_ERRORS raised(nullptr);
          raisedTree = Evaluate(f.Tree());
        });
        EXPECT_EQ(programError, treeError) << text << " at " << X;
        EXPECT_TRUE(SameBits(raisedProgram, raisedTree)) << text << " at " << X;
      }
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << text << " at x = " << X << ": " << program.Value << " (status "
                      << int(program.Status) << ") against the tree's " << tree << " (status "
                      << int(status) << ")";
      }
    }
  }
}

// Evaluation takes no storage, compiled or by the tree, raising or counting: every kind of
// node, and sums, products and polynomials of a thousand terms.
TEST_F(PROGRAMS, EvaluationsTakeNoStorage) {
  std::vector<std::string> texts(std::begin(EXPRESSIONS), std::end(EXPRESSIONS));
  std::string chain = "x", sum = "++(x", product = "**(x", polynomial = "poly(x";
  for (int i = 1; i < 1000; ++i) {
    chain += "+-*/"[i % 4] + std::string(i % 3 == 0 ? "sin(x)" : "x");
    sum += ",x";
    product += ",1.001";
    polynomial += ",0.5";
  }
  texts.insert(texts.end(), {chain, sum + ")", product + ")", polynomial + ")"});
  std::mt19937_64 random(7);
  for (const std::string& text : texts) {
    PARSED_FUNCTION f;
    f.Parse(ToText(text), Dictionary, 1);
    const std::uint64_t before = storage_pool::Allocations();
    for (int i = 0; i < 1000; ++i) {
      X = RandomX(random);
      f.EvaluateCounted();
      ErrorOf([&] { return f.Evaluate(); });
      ErrorOf([&] {
        const COUNTED_ERRORS raised(nullptr);
        return Evaluate(f.Tree());
      });
    }
    EXPECT_EQ(storage_pool::Allocations(), before) << text.substr(0, 40);
  }
}

// The poll hook runs at the same samples of a program's integrals as of the tree's, and an
// interruption leaves the integration variable as the tree's does.
int Polls = 0;
int InterruptAt = 0;
bool CountPoll() { return ++Polls == InterruptAt; }

TEST_F(PROGRAMS, PollAtTheTreeEvaluationsSamples) {
  PARSED_FUNCTION f;
  f.Parse(ToText("integral(integral(intvar,0,intvar,9)*x,0,x,3000)+integral(x,0,1,2000)"),
          Dictionary, 1);
  X = 1.5L;
  for (const int interruptAt : {0, 1, 3, 7}) {
    std::string errors[2];
    int polls[2];
    Float_80 cells[2];
    for (int tree = 0; tree < 2; ++tree) {
      const POLL_HOOK saved = SetPollHook(CountPoll);
      Polls = 0;
      InterruptAt = interruptAt;
      IntegrationCell() = 0.25L;
      errors[tree] = ErrorOf([&] {
        if (tree == 0) return f.Evaluate();
        const COUNTED_ERRORS raised(nullptr);
        return Evaluate(f.Tree());
      });
      polls[tree] = Polls;
      cells[tree] = IntegrationCell();
      SetPollHook(saved);
    }
    EXPECT_EQ(errors[0], errors[1]) << interruptAt;
    EXPECT_EQ(errors[0], interruptAt == 0 ? "" : "EINTERRUPTED") << interruptAt;
    EXPECT_EQ(polls[0], polls[1]) << interruptAt;
    EXPECT_TRUE(SameBits(cells[0], cells[1])) << interruptAt;
  }
}

// A program asked to run while it runs (here from an evaluator evaluating the very function)
// leaves the inner evaluation to the tree, which gives the same value.
PARSED_FUNCTION* Self = nullptr;
int Depth = 0;
Float_80 Nested(const FUNC_TREE_VECTORS& arguments) {
  const Float_80 argument = Evaluate(arguments.Element(arguments.First()));
  if (++Depth > 2) {
    --Depth;
    return argument;
  }
  const Float_80 inner = Self->Evaluate();
  --Depth;
  return argument + inner;
}

TEST_F(PROGRAMS, ARunningProgramLeavesANestedEvaluationToTheTree) {
  AddFunction(Dictionary, "nested", "", Nested, 1, 1);
  PARSED_FUNCTION f;
  f.Parse(ToText("x*x+nested(x+1)"), Dictionary, 1);
  Self = &f;
  X = 3;
  // x*x + (x+1 + (x*x + (x+1 + (x*x + x+1)))), the innermost call not nesting further.
  EXPECT_EQ(f.Evaluate(), 9 + 4 + 9 + 4 + 9 + 4);
  EXPECT_EQ(f.EvaluateCounted().Value, 39);
  Self = nullptr;
}

}  // namespace
}  // namespace engine_test
