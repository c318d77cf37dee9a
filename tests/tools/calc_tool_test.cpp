// vendrix-calc as a user runs it: result lines on standard output, the error box's text on
// standard error, the exit status, and no leak report after any of it.
#include "closed_output.h"
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The build's vendrix-calc, or the command in VENDRIX_CALC_COMMAND (words split at blanks, such
// as "wine build-windows/bin/vendrix-calc.exe"), so that one table checks every build of the tool.
std::vector<std::string> CalcCommand() {
  const char* command = std::getenv("VENDRIX_CALC_COMMAND");
  if (command == nullptr || *command == '\0') return {VENDRIX_CALC};
  std::vector<std::string> words;
  std::istringstream text(command);
  for (std::string word; text >> word;) words.push_back(word);
  return words;
}

TOOL_RUN RunCalc(const std::vector<std::string>& arguments, const std::string& input = "",
                 const std::string& interruptAt = "") {
  return RunTool(CalcCommand(), arguments, input, interruptAt);
}

const std::string NAN_TEXT = "NaN" + std::string(20, '*');
const std::string PLUS_INF = "+Inf" + std::string(19, '*');
const std::string MINUS_INF = "-Inf" + std::string(19, '*');
const std::string BAD_EXPRESSION = "Неверно составлено выражение\n";
const std::string BAD_BRACKETS = "Неверно расставлены скобки\n";
const std::string BAD_SYMBOL = "Не удаётся распознать символ!\n";

struct CALC_CASE {
  std::string Text;
  std::string Out;
  std::string Err;
  int Status;
};

// Where the Windows C library's extended-precision functions round differently from glibc's,
// the Windows build of the tool (VENDRIX_CALC_TARGET=windows) prints another text. Each case
// is listed with both texts, the function and how many units in the last place its two
// results lie apart.
struct LIBRARY_DIFFERENCE {
  std::string Text;
  std::string Linux;
  std::string Windows;
  std::string Function;
  int Ulps;
};

// None is known: the engine computes its elementary functions itself, and those it leaves to
// the C library (ln, arctg, arcctg, sqrt) are the x87's fyl2x, fpatan and fsqrt in both.
const std::vector<LIBRARY_DIFFERENCE> WINDOWS_DIFFERENCES = {};

const LIBRARY_DIFFERENCE* WindowsDifference(const std::string& text) {
  const char* target = std::getenv("VENDRIX_CALC_TARGET");
  if (target == nullptr || std::string(target) != "windows") return nullptr;
  for (const LIBRARY_DIFFERENCE& d : WINDOWS_DIFFERENCES) {
    if (d.Text == text) return &d;
  }
  return nullptr;
}

void ExpectCases(const std::vector<CALC_CASE>& cases) {
  for (const CALC_CASE& c : cases) {
    const TOOL_RUN run = RunCalc({"--", c.Text});
    if (const LIBRARY_DIFFERENCE* d = WindowsDifference(c.Text)) {
      EXPECT_EQ(d->Linux, c.Out) << "the difference listed for " << c.Text << " is out of date";
      EXPECT_EQ(run.Out, d->Windows) << "text: " << c.Text << ", where the Windows " << d->Function
                                     << " lies " << d->Ulps << " ulps from glibc's";
    } else {
      EXPECT_EQ(run.Out, c.Out) << "text: " << c.Text;
    }
    EXPECT_EQ(run.Err, c.Err) << "text: " << c.Text;
    EXPECT_EQ(run.Status, c.Status) << "text: " << c.Text;
  }
}

// One expression and its value: the line the result edit shows, with LF.
CALC_CASE Line(const std::string& text, const std::string& value) {
  return {text, text + "\t=\t" + value + "\n", "", 0};
}

CALC_CASE Failure(const std::string& text, const std::string& error) {
  return {text, "", "Exception name: " + error + "\n", 3};
}

TEST(CalcTool, ListsEveryExpressionOfTheCalculatorInput) {
  ExpectCases({
      Line("0", "0"),
      Line("1/3", "0.333333333333333333"),
      {"2+2 sin(0)", "2+2 \t=\t4\nsin(0)\t=\t0\n", "", 0},
      {"   ", "", "", 0},
      {"", "", "", 0},
      Line("x", NAN_TEXT),
      Line("1/0", PLUS_INF),
      Line("-1/0", MINUS_INF),
      Line("0/0", NAN_TEXT),
      {"   2*3  ", "2*3  \t=\t6\n", "", 0},
      {"\tx", "\tx\t=\t" + NAN_TEXT + "\n", "", 0},
      {"x x^2", "x \t=\t" + NAN_TEXT + "\nx^2\t=\t" + NAN_TEXT + "\n", "", 0},
  });
}

TEST(CalcTool, ReadsLiteralsAsTheTokenizerDoes) {
  ExpectCases({
      Line("2e5", "200000"),
      {"2ex", "2e\t=\t2\nx\t=\t" + NAN_TEXT + "\n", "", 0},
      {"2pi", "2\t=\t2\npi\t=\t3.14159265358979324\n", "", 0},
      Line("5.", "5"),
      Line(".5", "0.5"),
      {"2.5.3", "2.5\t=\t2.5\n.3\t=\t0.3\n", "", 0},
      Line("1e99999", PLUS_INF),
      Line("1e-99999", "0"),
      Line("1.5E-3", "0.0015"),
      Line("2e+", "2"),
      Line("0.2*3", "0.6"),
      Line("1e10", "1E+10"),
      Line("3e9", "3E+09"),
      Line("2147483647", "2147483647"),
      Line("2147483648", "2.147483648E+09"),
      Line("1.5e-21", "1.5E-21"),
      Line("1e-20", "1E-20"),
      Line("1.5e-20", "0.000000000000000000015"),
      Line("1e-5", "0.00001"),
      Line("-0", "0"),
  });
}

TEST(CalcTool, GroupsOperatorsByPriorityAndAssociativity) {
  ExpectCases({
      Line("2^3^2", "512"),
      Line("8/2/2", "2"),
      Line("1-2-3", "-4"),
      Line("2+3*4", "14"),
      Line("-2^2", "-4"),
      Line("-2*3", "-6"),
      Line("-2+3", "1"),
      Line("2*-3", "-6"),
      Line("2--3", "5"),
      Line("2^-3*4", "0.000244140625"),
      Line("()-1", "-1"),
      {"2x", "2\t=\t2\nx\t=\t" + NAN_TEXT + "\n", "", 0},
      {"2(3)", "2\t=\t2\n(3)\t=\t3\n", "", 0},
      {"sin(0)cos(0)", "sin(0)\t=\t0\ncos(0)\t=\t1\n", "", 0},
      Line("++(1,2,3)", "6"),
      Line("**(2,3,4)", "24"),
      Line("++(5)", "5"),
  });
}

TEST(CalcTool, EvaluatesTheBuiltInsWithTheirDomainRules) {
  ExpectCases({
      Line("ln(8,2)", "3"),
      Line("ln(1,10)", "0"),
      Line("sqrt(0)", "0"),
      Line("0^2", "0"),
      Line("1^x", "1"),
      Line("x^0", "1"),
      Line("-x^2", NAN_TEXT),
      Line("trunc(-0.5)", "-1"),
      Line("trunc(2.7)", "2"),
      Line("frac(-0.25)", "0.75"),
      Line("frac(-2.5)", "0.5"),
      Line("poly(2,1,0,3)", "13"),
      Line("poly(5)", "0"),
      Line("case(0,1,2)", "2"),
      Line("case(1e-30,1,2)", "1"),
      Line("case(-1,1/0,7)", "7"),
      Line("case(1,7,sqrt(-1))", "7"),
      Line("case(x,1,2)", "2"),
      Line("integral(intvar,0,1,2)", "0.5"),
      Line("integral(intvar^2,0,1,3)", "0.375"),
      Line("integral(1,1,0,100)", "-1"),
      Line("integral(intvar,2,2,10)", "0"),
      Line("intvar", NAN_TEXT),
      Line("arcsin(1)", "1.57079632679489662"),
      Line("arccos(-1)", "3.14159265358979324"),
      Line("arccos(1)", "0"),
      Line("arcctg(0)", "1.57079632679489662"),
      Line("arctg(1)*4", "3.14159265358979324"),
      Line("e", "2.71828182845904524"),
      Line("exp(0)", "1"),
      Line("abs(-2.5)", "2.5"),
      Line("sqrt(2)^2", "2"),
      Line("exp(100000)", PLUS_INF),
      Line("exp(0-100000)", "0"),
      Line("exp(11356)", "7.04914579998566244E+4931"),
      Line("exp(-80.89189189189189)", "7.39771712426114396E-36"),
      Line("13^2.5", "609.338165553414191"),
      Line("arcsin(-0.532)", "-0.56096080551807926"),
      Line("arccos(0.998)", "0.0632560988751433564"),
      Line("sqrt(1e-4839)", "3.16227766016837933E-2420"),
      Line("2^-16445", "3.6451995318824746E-4951"),
      Line("10^-20", "1E-20"),
      Line("1e4000", "1E+4000"),
      Line("1e-4900", "1E-4900"),
      Line("sin(1e19)", "-0.927063166048650385"),
      Line("sin(1e22)", "-0.852200849767188802"),
      Line("cos(1e19)", "-0.37490516955071783"),
      Line("cos(1e20)", "0.7639704044417283"),
      Line("tg(1e300)", "-1.00260458439460059"),
      Line("ctg(1e4000)", "1.4569707251522308"),
      Line("sin(2^16383)", "0.389362998589420813"),
      Line("sin(564)", "-0.99646410950497077"),
      Line("sin(pi)", "-0.000000000000000000050165576127"),
      Line("tg(pi/2)", "-3.98679762981171071E+19"),
      Failure("(-2)^2", "EARGUMENT"),
      Failure("(-8)^(1/3)", "EARGUMENT"),
      Failure("(-2)^0", "EARGUMENT"),
      Failure("0^0", "EARGUMENT"),
      Failure("0^(-1)", "EPOLE"),
      Failure("ln(0)", "EPOLE"),
      Failure("ln(-1)", "EARGUMENT"),
      Failure("ln(8,1)", "EARGUMENT"),
      Failure("ln(8,-2)", "EARGUMENT"),
      Failure("ln(0,2)", "EPOLE"),
      Failure("ln(-1,1)", "EARGUMENT"),
      Failure("sqrt(-1)", "EARGUMENT"),
      Failure("arcsin(1.5)", "EARGUMENT"),
      Failure("arccos(-1.0000001)", "EARGUMENT"),
      Failure("ctg(0)", "EPOLE"),
  });
}

// The texts of the sweep, one a line: the trigonometric functions of 0 .. 1999, of 1e10 ..
// 1e4000 and of multiples of pi/2; exp, ln, the inverse functions and the roots across their
// ranges; every third of the literals' powers of 10 from 1e-4950 to 1e4932; and powers with
// fractional exponents.
std::string SweepTexts() {
  std::ostringstream texts;
  const auto each = [&](std::initializer_list<const char*> functions, const std::string& x) {
    for (const char* f : functions) texts << f << "(" << x << ")\n";
  };
  for (int k = 0; k < 2000; ++k) each({"sin", "cos", "tg"}, std::to_string(k));
  for (int n = 10; n <= 4000; n += 10) each({"sin", "cos", "tg", "ctg"}, "1e" + std::to_string(n));
  for (int k = -40; k <= 40; ++k) {
    each({"sin", "cos", "tg"}, std::to_string(k) + "*pi/2");
    if (k != 0) each({"ctg"}, std::to_string(k) + "*pi/2");
  }
  for (int k = -45600; k <= 45400; k += 29) each({"exp"}, std::to_string(k) + "/4");
  for (int k = -1000; k <= 1000; ++k) each({"arcsin", "arccos"}, std::to_string(k) + "/1000");
  for (int k = -3000; k <= 3000; k += 11) each({"arctg", "arcctg"}, std::to_string(k) + "/37");
  for (int k = 1; k <= 3000; k += 7) each({"ln", "sqrt"}, std::to_string(k) + "/37");
  for (int n = -4950; n <= 4932; n += 3) texts << "1e" << n << "\n";
  for (int k = 1; k <= 400; k += 3) {
    for (const char* y : {"0.5", "1/3", "2.5", "-1.7", "10.1", "0.001", "-3.3"}) {
      texts << "(" << k << "/7)^" << y << "\n";
    }
  }
  return texts.str();
}

// One run of the build under test for the whole sweep, each line against the Linux build's
// vendrix-calc: the tables above say what a text prints, this that every build prints the
// same, so it runs only where VENDRIX_CALC_COMMAND names another build.
TEST(CalcTool, AnotherBuildPrintsTheLinuxBuildsTexts) {
  if (CalcCommand() == std::vector<std::string>{VENDRIX_CALC}) {
    GTEST_SKIP() << "compares another build of vendrix-calc with this one";
  }
  const std::string texts = SweepTexts();
  const TOOL_RUN expected = RunTool({VENDRIX_CALC}, {}, texts);
  const TOOL_RUN run = RunCalc({}, texts);
  EXPECT_EQ(run.Err, expected.Err);
  EXPECT_EQ(run.Status, expected.Status);
  std::istringstream expectedLines(expected.Out);
  std::istringstream lines(run.Out);
  int differences = 0;
  for (std::string want, got; std::getline(expectedLines, want);) {
    if (!std::getline(lines, got)) got = "(no line)";
    if (got != want && ++differences <= 10) ADD_FAILURE() << got << " where Linux prints " << want;
  }
  EXPECT_EQ(differences, 0) << "lines that differ";
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'),
            std::count(expected.Out.begin(), expected.Out.end(), '\n'));
}

TEST(CalcTool, TangentAtHalfPiIsLargeAndFinite) {
  const TOOL_RUN run = RunCalc({"tg(pi/2)"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("\t=\t"), std::string::npos);
  EXPECT_NE(run.Out.find("E+"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("Inf"), std::string::npos) << run.Out;
}

TEST(CalcTool, ParseErrorShowsTheMessageAndKeepsTheExpressionsBeforeIt) {
  ExpectCases({
      {"1+1 2*(", "1+1 \t=\t2\n", BAD_EXPRESSION, 2},
      {"(x", "", BAD_BRACKETS, 2},
      {"sin(x", "", BAD_EXPRESSION, 2},
      {"sin x", "", BAD_EXPRESSION, 2},
      {"sinx", "", BAD_EXPRESSION, 2},
      {"*2", "", BAD_EXPRESSION, 2},
      {"+3", "", BAD_EXPRESSION, 2},
      {"-", "", BAD_EXPRESSION, 2},
      {"-)", "", BAD_EXPRESSION, 2},
      {"2*()", "", BAD_EXPRESSION, 2},
      {"sin(())", "", BAD_EXPRESSION, 2},
      {"sin()", "", BAD_EXPRESSION, 2},
      {"ln(2,)", "", BAD_EXPRESSION, 2},
      {"ln(2 3)", "", BAD_EXPRESSION, 2},
      {"()+1", "", BAD_EXPRESSION, 2},
      {"1++2", "1\t=\t1\n", BAD_EXPRESSION, 2},
      {"2+", "2\t=\t2\n", BAD_EXPRESSION, 2},
      {"2-", "2\t=\t2\n", BAD_EXPRESSION, 2},
      {"(1,2)", "", BAD_BRACKETS, 2},
      {"(1", "", BAD_BRACKETS, 2},
      {"x )", "x \t=\t" + NAN_TEXT + "\n", BAD_BRACKETS, 2},
      {"1,2", "1\t=\t1\n", BAD_BRACKETS, 2},
      {"(1))", "(1)\t=\t1\n", BAD_BRACKETS, 2},
      {")", "", BAD_BRACKETS, 2},
      {"sin(1,2)", "", "Неверное число аргументов:  2. Надо ровно  1\n", 2},
      {"ln(1,2,3)", "", "Неверное число аргументов:  3. Надо от  1 до 2\n", 2},
      {"case(1,2)", "", "Неверное число аргументов:  2. Надо ровно  3\n", 2},
      {"x #", "x \t=\t" + NAN_TEXT + "\n", BAD_SYMBOL, 2},
      {"SIN(x)", "", BAD_SYMBOL, 2},
      {".", "", BAD_SYMBOL, 2},
      {"1\r", "1\t=\t1\n", BAD_SYMBOL, 2},
      {"2 й", "2 \t=\t2\n", BAD_SYMBOL, 2},
  });
}

TEST(CalcTool, EvaluationErrorDropsTheLinesOfItsText) {
  ExpectCases({
      Failure("1 2 sqrt(-1) 3", "EARGUMENT"),
      Failure("()", "EVALUE"),
      Failure("(", "EVALUE"),
      Failure("1 ()", "EVALUE"),
      // The expressions kept after a parse error are evaluated too: both errors show.
      {"sqrt(-1) 2*(", "", "Неверно составлено выражение\nException name: EARGUMENT\n", 3},
  });
}

TEST(CalcTool, EachArgumentIsOneTextAndTheWorstErrorDecidesTheStatus) {
  const TOOL_RUN run = RunCalc({"1 2", "(x", "ln(0)", "3"});
  EXPECT_EQ(run.Out, "1 \t=\t1\n2\t=\t2\n3\t=\t3\n");
  EXPECT_EQ(run.Err, BAD_BRACKETS + "Exception name: EPOLE\n");
  EXPECT_EQ(run.Status, 3);

  const TOOL_RUN parseOnly = RunCalc({"(x", "4"});
  EXPECT_EQ(parseOnly.Out, "4\t=\t4\n");
  EXPECT_EQ(parseOnly.Status, 2);
}

// A long calculation runs to its end unless Ctrl+C stops it: then nothing more is calculated,
// nothing is printed (no result line, no leak report) and the status is 130.
TEST(CalcTool, CtrlCStopsALongCalculationWithStatus130) {
  const std::string slow = "integral(sin(intvar),0,1,1e9)";
  const TOOL_RUN stopped = RunCalc({"1", slow, "2"}, "", "1\t=\t1\n");
  EXPECT_EQ(stopped.Status, 130);
  EXPECT_EQ(stopped.Out, "1\t=\t1\n");
  EXPECT_EQ(stopped.Err, "");

  const TOOL_RUN fromInput = RunCalc({}, "3\n" + slow + "\n4\n", "3\t=\t3\n");
  EXPECT_EQ(fromInput.Status, 130);
  EXPECT_EQ(fromInput.Out, "3\t=\t3\n");
  EXPECT_EQ(fromInput.Err, "");

  const TOOL_RUN whole = RunCalc({"integral(sin(intvar),0,pi,3e6)"});
  EXPECT_EQ(whole.Status, 0);
  EXPECT_EQ(whole.Out.rfind("integral(sin(intvar),0,pi,3e6)\t=\t1.99999999999", 0), 0u) << whole.Out;
}

// Only the exact spellings --help, -h, --version and -- are options, read wherever they stand
// until "--": the help and the version end the run at once. Every other argument is a text, a
// negative number or anything else that starts with a minus sign as well.
TEST(CalcTool, OnlyTheExactOptionSpellingsAreOptions) {
  const std::string usage = "usage: vendrix-calc [--] [TEXT...]\n";
  const std::string version = "vendrix-calc " VENDRIX_VERSION "\n";
  struct OPTION_CASE {
    std::vector<std::string> Arguments;
    std::string Out;
    std::string ErrStart;
    int Status;
  };
  const std::vector<OPTION_CASE> cases{
      {{"--version"}, version, "", 0},
      {{"1+1", "--version", "--bogus"}, version, "", 0},
      {{"--", "-1+2"}, "-1+2\t=\t1\n", "", 0},
      {{"-", "--", "--version"}, "", BAD_EXPRESSION, 2},
      {{"-2*3", "-1/0", "-0.5", "-(0)"},
       "-2*3\t=\t-6\n-1/0\t=\t" + MINUS_INF + "\n-0.5\t=\t-0.5\n-(0)\t=\t0\n", "", 0},
      {{"--", "-h"}, "", BAD_EXPRESSION, 2},
      {{"1", "--bogus"}, "1\t=\t1\n", BAD_EXPRESSION, 2},
      {{"-help"}, "", BAD_EXPRESSION, 2},
  };
  for (const OPTION_CASE& c : cases) {
    const TOOL_RUN run = RunCalc(c.Arguments);
    EXPECT_EQ(run.Out, c.Out) << c.Arguments.front();
    EXPECT_EQ(run.Err.substr(0, c.ErrStart.size()), c.ErrStart) << c.Arguments.front();
    EXPECT_EQ(run.Err.empty(), c.ErrStart.empty()) << c.Arguments.front();
    EXPECT_EQ(run.Status, c.Status) << c.Arguments.front();
  }
  for (const char* help : {"--help", "-h"}) {
    const TOOL_RUN run = RunCalc({"2*3", help});
    EXPECT_EQ(run.Out.substr(0, usage.size()), usage) << help;
    EXPECT_NE(run.Out.find("Exit status"), std::string::npos) << help;
    EXPECT_EQ(run.Err, "") << help;
    EXPECT_EQ(run.Status, 0) << help;
  }
}

TEST(CalcTool, WithoutArgumentsReadsOneTextPerLine) {
  const TOOL_RUN run = RunCalc({}, "1+1\r\n2*3\n\n   \nsqrt(-1)\n(x\n7 8");
  EXPECT_EQ(run.Out, "1+1\t=\t2\n2*3\t=\t6\n7 \t=\t7\n8\t=\t8\n");
  EXPECT_EQ(run.Err, "Exception name: EARGUMENT\n" + BAD_BRACKETS);
  EXPECT_EQ(run.Status, 3);

  const TOOL_RUN empty = RunCalc({}, "");
  EXPECT_EQ(empty.Out, "");
  EXPECT_EQ(empty.Err, "");
  EXPECT_EQ(empty.Status, 0);
}

TEST(CalcTool, DeepNestingIsAParseErrorNotACrash) {
  const std::string million(1000000, '(');
  const std::string texts[] = {
      million,
      million + "x",
      million + "x" + std::string(1000000, ')'),
      std::string(1000000, '-') + "x",
      [] {
        std::string calls;
        for (int i = 0; i < 100000; ++i) calls += "sin(";
        return calls + "x";
      }(),
  };
  for (const std::string& text : texts) {
    const TOOL_RUN run = RunCalc({}, text + "\n");
    EXPECT_EQ(run.Status, 2) << text.substr(0, 20);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(run.Err == BAD_BRACKETS || run.Err == BAD_EXPRESSION) << run.Err;
  }
}

// A chain of operators is parsed and evaluated in loops, so that its length costs no stack: a
// 100,000-term sum is calculated by every build of the tool, the 32-bit one included. Deep
// brackets are a parse error rather than a stack overflow.
TEST(CalcTool, LongOperatorChainsEvaluateAndDeepBracketsFailToParse) {
  std::string sum = "1";
  for (int i = 1; i < 100000; ++i) sum += "+1";
  const TOOL_RUN run = RunCalc({}, sum + "\n");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(run.Out == sum + "\t=\t100000\n") << run.Out.substr(run.Out.size() - 20);

  const std::string deep = std::string(1001, '(') + "1" + std::string(1001, ')');
  const TOOL_RUN nested = RunCalc({}, deep + "\n");
  EXPECT_EQ(nested.Status, 2);
  EXPECT_EQ(nested.Out, "");
  EXPECT_EQ(nested.Err, BAD_BRACKETS);
}

// Under an address-space limit the tool still starts, and within 3 GB a 100,000-term sum is
// calculated: the storage pool reserves what the limit leaves to it. Linux only.
TEST(CalcToolLimits, RunsUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory takes terabytes of address space";
#endif
  const std::vector<std::string> limited = {"bash", "-c", "ulimit -v \"$0\" && exec \"$@\"",
                                            "1000000", VENDRIX_CALC};
  const TOOL_RUN small = RunTool(limited, {"1+1"});
  EXPECT_EQ(small.Status, 0) << small.Err;
  EXPECT_EQ(small.Out, "1+1\t=\t2\n");
  std::string sum = "1";
  for (int i = 1; i < 100000; ++i) sum += "+1";
  std::vector<std::string> threeGigabytes = limited;
  threeGigabytes[3] = "3000000";
  const TOOL_RUN large = RunTool(threeGigabytes, {}, sum + "\n");
  EXPECT_EQ(large.Status, 0) << large.Err;
  EXPECT_TRUE(large.Out == sum + "\t=\t100000\n") << large.Out.substr(0, 100);
}

// Output that cannot be written is a failure of its own, said on standard error: a full disk or
// a closed pipe, for the results, the help and the version alike. Linux only (not CalcTool.*,
// which also runs the Windows build).
TEST(CalcToolOutput, AFailedWriteSaysSoWithStatus4) {
  const std::vector<std::vector<std::string>> arguments = {{"1+1"}, {"--help"}, {"--version"}};
  for (const auto& args : arguments) {
    const TOOL_RUN full = RunToolIntoFullDisk({VENDRIX_CALC}, args);
    EXPECT_EQ(full.Status, 4) << args[0];
    EXPECT_EQ(full.Err, "vendrix-calc: cannot write standard output: No space left on device\n")
        << args[0];
    const TOOL_RUN closed = RunToolIntoClosedPipe({VENDRIX_CALC}, args);
    EXPECT_EQ(closed.Status, 4) << args[0];
    EXPECT_EQ(closed.Err, "vendrix-calc: cannot write standard output: Broken pipe\n") << args[0];
  }
}

}  // namespace
