#include "engine_fixture.h"

#include <tests/support/quad_reference.h>

#include "elementary_reference.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <tuple>

namespace engine_test {
namespace {

using quad_reference::QuadPower;
using quad_reference::UlpError;

constexpr Float_80 INF = std::numeric_limits<Float_80>::infinity();
const Float_80 PI = 4 * std::atan2(1.0L, 1.0L);

TEST(Power, Rules) {
  const Float_80 nan = std::numeric_limits<Float_80>::quiet_NaN();
  struct CASE {
    Float_80 Base, Exponent, Expected;
  } values[] = {
      {0, 2, 0},   {0, 0.5L, 0}, {2, 0, 1},      {nan, 0, 1},  {0.5L, 0, 1}, {1, nan, 1},
      {1, -7, 1},  {3, 1, 3},    {3, 2, 9},      {2, 10, 1024}, {2, -1, 0.5L}, {4, 0.5L, 2},
      {10, 3, 1000}, {2, 64, 18446744073709551616.0L}, {1e3000L, 2, INF},
  };
  for (const CASE& c : values) {
    EXPECT_EQ(Power(c.Base, c.Exponent), c.Expected) << c.Base << " ^ " << c.Exponent;
  }
  EXPECT_TRUE(std::isnan(Power(2, nan)));
  EXPECT_TRUE(std::isnan(Power(nan, 2)));
  EXPECT_NEAR(static_cast<double>(Power(2, 0.1L)), 1.0717734625362931, 1e-15);
  for (const auto& [base, exponent] : {std::pair{-8.0L, 1.0L / 3}, {-2.0L, 2.0L}, {-2.0L, 0.0L},
                                       {0.0L, 0.0L}, {-1.0L, nan}}) {
    EXPECT_THROW(Power(base, exponent), EARGUMENT) << base << " ^ " << exponent;
  }
  EXPECT_THROW(Power(0, -1), EPOLE);
}

// Whole exponents from 2 to 64 are rounded once from the exact power: within half an ulp and
// a hair (powl, which they replace, errs by up to about one ulp), through Power and through
// "^". The bases cover both sides of 1, neighbours of 1 and magnitudes near the ends of the
// range, where the library power takes over.
TEST_F(ENGINE, WholeExponentsAreRoundedOnceFromTheExactPower) {
  std::vector<Float_80> bases = {0.7L, 1.1L, 1.2345678901234567891L, 2.9999L, 3.3L, 1e-300L,
                                 7e300L, std::nextafter(1.0L, 2.0L), std::nextafter(1.0L, 0.0L),
                                 0x1p-250L, 0x1p249L, 0x1p-16000L, 0x1p16000L, 1e-4900L};
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 3000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    bases.push_back(std::ldexp(Float_80(state | 0x8000000000000000u), int(state % 64) - 95));
  }
  FUNC_LIST list;
  list.Parse("x^5 x^12 x^63", Dictionary);
  double worst = 0;
  for (Float_80 base : bases) {
    for (int n = 2; n <= 64; ++n) {
      const Float_80 value = Power(base, n);
      const __float128 reference = QuadPower(base, n);
      if (std::fpclassify(value) != FP_NORMAL) {
        EXPECT_EQ(value, std::pow(base, Float_80(n))) << base << " ^ " << n;
        continue;
      }
      worst = std::max(worst, UlpError(value, reference));
      EXPECT_LE(UlpError(value, reference), 0.5000001) << base << " ^ " << n;
    }
    X = base;
    list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
      const Float_80 exponent = std::stold(f.Text().substr(f.Text().find('^') + 1));
      EXPECT_EQ(f.Evaluate(), Power(base, exponent)) << f.Text() << " at " << base;
      return true;
    });
  }
  EXPECT_GT(worst, 0.4);  // the sweep reaches results that are not exact
  // Exact powers stay exact.
  EXPECT_EQ(Power(3, 40), 12157665459056928801.0L);
  EXPECT_EQ(Power(0.5L, 64), 0x1p-64L);
  EXPECT_EQ(Power(7, 22), 3909821048582988049.0L);
}

// Whole exponents of any size up to 2^32, negative ones too, and the literals whose exponent
// part is such a power of 10: rounded once from the exact power, subnormal results included,
// where powl errs by about an ulp (and mingw-w64's otherwise than glibc's).
TEST_F(ENGINE, LargeAndNegativeWholeExponentsAreRoundedOnce) {
  const auto reference = [](Float_80 base, int n) {
    return n < 0 ? 1 / QuadPower(base, -n) : QuadPower(base, n);
  };
  for (int n = -4950; n <= 4932; ++n) {
    const Float_80 value = Power(10, n);
    if (std::fpclassify(value) == FP_NORMAL) {
      EXPECT_LE(UlpError(value, reference(10, n)), 0.5000001) << "10 ^ " << n;
    } else {
      const __float128 error = __float128(value) - reference(10, n);
      EXPECT_LE(double(error < 0 ? -error : error), 0.5000001 * 0x1p-16445L) << "10 ^ " << n;
    }
  }
  for (const auto& [base, n] : {std::pair{0.9L, 65}, {1.5L, -65}, {7e300L, 3}, {2.5e-3000L, -1},
                                {1.000001L, 100000}, {0.999L, -4097}, {3.0L, 10000}}) {
    EXPECT_LE(UlpError(Power(base, n), reference(base, n)), 0.5000001) << base << " ^ " << n;
  }
  for (const auto& [base, n, expected] :
       {std::tuple{10.0L, 5000, INF}, {10.0L, -5000, 0.0L}, {0x1p-16000L, 2, 0.0L},
        {2.0L, -16445, 0x1p-16445L}, {0.5L, 16383, 0x1p-16383L}, {INF, 3, INF}, {INF, -3, 0.0L}}) {
    EXPECT_EQ(Power(base, n), expected) << base << " ^ " << n;
  }
  EXPECT_EQ(Value("1e-20"), Float_80(1 / QuadPower(10, 20)));
  EXPECT_EQ(Value("1e4000"), Float_80(QuadPower(10, 4000)));
  EXPECT_EQ(Value("2^-3"), 0.125L);
}

struct VALUE_CASE {
  const char* Text;
  Float_80 Expected;
  Float_80 Tolerance = 0;
};

TEST_F(ENGINE, BuiltInValues) {
  const VALUE_CASE cases[] = {
      {"1/0", INF},
      {"-1/0", -INF},
      {"0^2", 0},
      {"1^(0/0)", 1},
      {"(0/0)^0", 1},
      {"2^-1", 0.5L},
      {"2^3^2", 512},
      {"8^(1/3)", 2, 1e-18L},
      {"exp(0)", 1},
      {"exp(1)", std::exp(1.0L)},
      {"exp(100000)", INF},
      {"e", std::exp(1.0L)},
      {"pi", PI},
      {"ln(e)", 1, 1e-18L},
      {"ln(1)", 0},
      {"ln(1,10)", 0},
      {"ln(8,2)", 3, 4e-19L},
      {"ln(100,10)", 2, 4e-19L},
      {"sqrt(0)", 0},
      {"sqrt(2)^2", 2, 1e-18L},
      {"sin(0)", 0},
      {"cos(0)", 1},
      {"arcsin(1)", PI / 2},
      {"arcsin(-1)", -PI / 2},
      {"arccos(1)", 0},
      {"arccos(-1)", PI},
      {"arctg(1)", PI / 4},
      {"arcctg(0)", PI / 2},
      {"arcctg(-1)", 3 * PI / 4, 1e-18L},
      {"arcctg(1)", PI / 4, 1e-18L},
      {"ctg(pi/4)", 1, 1e-18L},
      {"abs(-2.5)", 2.5L},
      {"trunc(2.7)", 2},
      {"trunc(-2.5)", -3},
      {"trunc(-0.5)", -1},
      {"trunc(3)", 3},
      {"trunc(1e30)", 1e30L},
      {"frac(-2.5)", 0.5L},
      {"frac(-0.25)", 0.75L},
      {"frac(3)", 0},
      {"frac(2.75)", 0.75L},
      {"poly(2,1,0,3)", 13},
      {"poly(5)", 0},
      {"poly(2,7)", 7},
      {"poly(-1,1,1,1,1)", 0},
      {"case(0,1,2)", 2},
      {"case(1e-30,1,2)", 1},
      {"case(-1,1/0,7)", 7},
      {"case(1,7,sqrt(-1))", 7},
      {"case(0/0,1,2)", 2},
      {"++(1,2,3)", 6},
      {"**(2,3,4)", 24},
      {"++(5)", 5},
      {"integral(intvar,0,1,2)", 0.5L},
      {"integral(intvar^2,0,1,3)", 0.375L},
      {"integral(intvar^2,0,1,4)", 0.375L},
      {"integral(intvar^2,0,1,5)", 0.34375L},
      {"integral(intvar^2,0,1,2.5)", 0.375L},
      {"integral(intvar^2,0,1,2.4)", 0.5L},
      {"integral(intvar^2,0,1,0)", 0.5L},
      {"integral(intvar^2,0,1,-7)", 0.5L},
      {"integral(intvar^2,0,1,0/0)", 0.5L},
      {"integral(1,1,0,100)", -1},
      {"integral(intvar,2,2,10)", 0},
      {"integral(sin(intvar),0,pi,1025)", 2, 2e-6L},
      {"integral(intvar*x,0,1,2)", 1.5L},
      {"integral(integral(intvar,0,intvar,2),0,1,2)", 0.25L},
      {"integral(intvar+integral(intvar,0,1,2),0,1,2)", 1},
  };
  X = 3;
  for (const VALUE_CASE& c : cases) {
    const Float_80 value = Value(c.Text);
    if (c.Tolerance == 0) {
      EXPECT_EQ(value, c.Expected) << c.Text;
    } else {
      EXPECT_NEAR(static_cast<double>(value - c.Expected), 0.0, static_cast<double>(c.Tolerance))
          << c.Text;
    }
  }
  EXPECT_TRUE(std::isnan(Value("0/0")));
  EXPECT_TRUE(std::isnan(Value("frac(1/0)")));
  EXPECT_TRUE(std::isnan(Value("intvar"))) << "integrals restore the integration variable";
  const Float_80 nearPole = Value("tg(pi/2)");
  EXPECT_TRUE(std::isfinite(nearPole));
  EXPECT_GT(std::fabs(nearPole), 1e18L);
  const Float_80 tiny = Value("frac(0-1e-30)");
  EXPECT_GE(tiny, 0);
  EXPECT_LT(tiny, 1);
  EXPECT_TRUE(std::signbit(Value("-0")));
  EXPECT_TRUE(std::signbit(Value("sqrt(-0)")));
}

TEST_F(ENGINE, BuiltInErrors) {
  const std::function<void(const char*)> argument = [&](const char* text) {
    EXPECT_THROW(Value(text), EARGUMENT) << text;
  };
  const std::function<void(const char*)> pole = [&](const char* text) {
    EXPECT_THROW(Value(text), EPOLE) << text;
  };
  for (const char* text : {"(0-8)^(1/3)", "(0-2)^2", "(0-2)^0", "0^0", "x^2", "ln(0-1)",
                           "ln(8,1)", "ln(8,0-2)", "ln(8,0)", "ln(0-1,1)", "sqrt(0-1)",
                           "arcsin(1.5)", "arccos(0-1.0000001)", "case(1,sqrt(0-1),2)"}) {
    X = -3;
    argument(text);
  }
  for (const char* text : {"0^(0-1)", "ln(0)", "ln(0,2)", "ctg(0)", "1+ln(0)"}) pole(text);
  // Evaluation order shows in which error wins.
  pole("ln(sqrt(0-1),ln(0))");       // the base before the number
  pole("sqrt(0-1)^ln(0)");           // the exponent before the base
  argument("sqrt(0-1)-ln(0)");       // the left operand first
  argument("sqrt(0-1)/ln(0)");
  argument("integral(1,sqrt(0-1),ln(0),2)");  // the bounds in order
}

// |value - reference| in ulps of the reference, the value's sign included; 0 for the same
// infinity.
double UlpsFrom(Float_80 value, Float_80 hi, Float_80 lo) {
  if (std::isinf(hi)) return value == hi ? 0 : INFINITY;
  const Float_80 least = std::numeric_limits<Float_80>::denorm_min();
  const Float_80 ulp = hi == 0 ? least : std::max(std::ldexp(1.0L, std::ilogb(hi) - 63), least);
  return double(std::fabs((value - hi) - lo) / ulp);
}

// The expressions of a text, each evaluated at x.
std::vector<Float_80> ValuesAt(FUNC_LIST& list, Float_80& cell, Float_80 x) {
  cell = x;
  std::vector<Float_80> values;
  list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
    values.push_back(f.Evaluate());
    return true;
  });
  return values;
}

// Arguments whose reduction modulo pi/2 is hard: huge ones up to the end of the range, the
// 80-bit reals closest to a multiple of pi/2, multiples of pi/2 rounded to 80 bits, tiny and
// subnormal ones. Every build computes the same bits within 1.5 ulps of mpmath's value.
TEST_F(ENGINE, TrigonometricFunctionsOfHardArguments) {
  FUNC_LIST list;
  list.Parse("sin(x) cos(x) tg(x) ctg(x)", Dictionary);
  const char* names[] = {"sin", "cos", "tg", "ctg"};
  for (const elementary_reference::TRIG_REFERENCE& r : elementary_reference::TRIG) {
    for (const Float_80 sign : {1, -1}) {
      const Float_80 x = sign * r.X;
      if (x == 0) {
        X = x;
        EXPECT_THROW(Value("ctg(x)"), EPOLE);
        continue;
      }
      const std::vector<Float_80> values = ValuesAt(list, X, x);
      for (int f = 0; f < 4; ++f) {
        const Float_80 odd = f == 1 ? 1 : sign;
        EXPECT_LE(UlpsFrom(values[f], odd * r.Values[f][0], odd * r.Values[f][1]), 1.5)
            << names[f] << "(" << double(x) << ")";
      }
    }
  }
  EXPECT_TRUE(std::signbit(Value("sin(-0)")));
  EXPECT_TRUE(std::signbit(Value("tg(-0)")));
  for (const char* text : {"sin(1/0)", "cos(0-1/0)", "tg(1/0)", "ctg(1/0)", "sin(0/0)"}) {
    EXPECT_TRUE(std::isnan(Value(text))) << text;
  }
}

// sin, cos and tg of 0 .. 1999 against a quadruple-precision rotation by 1 radian, whose
// error stays some 30 bits below an ulp of these results.
TEST_F(ENGINE, TrigonometricFunctionsOfWholeNumbers) {
  // sin 1 and cos 1 to 128 bits, from mpmath.
  const __float128 sin1 = __float128(0xD76AA47848677021p-64L) - 0xE4585BD8EBC30F36p-130L;
  const __float128 cos1 = __float128(0x8A51407DA8345C92p-64L) - 0xF6E649A25E390B59p-130L;
  FUNC_LIST list;
  list.Parse("sin(x) cos(x) tg(x)", Dictionary);
  __float128 s = 0, c = 1;
  double worst = 0;
  for (int k = 0; k < 2000; ++k) {
    const std::vector<Float_80> values = ValuesAt(list, X, k);
    const __float128 references[] = {s, c, s / c};
    for (int f = 0; f < 3; ++f) {
      const Float_80 hi = Float_80(references[f]);
      const double ulps = UlpsFrom(values[f], hi, Float_80(references[f] - hi));
      worst = std::max(worst, ulps);
      EXPECT_LE(ulps, 1.5) << f << " at " << k;
    }
    const __float128 next = s * cos1 + c * sin1;
    c = c * cos1 - s * sin1;
    s = next;
  }
  EXPECT_GT(worst, 0.3);  // the sweep reaches results that are not exact
}

// exp of the ends of its range, subnormal results included, and of x/8 across the range,
// against mpmath's values and a quadruple-precision product of powers of e^(1/8).
TEST_F(ENGINE, ExponentialWithinAnUlpAcrossItsRange) {
  FUNC_LIST list;
  list.Parse("exp(x)", Dictionary);
  for (const elementary_reference::EXP_REFERENCE& r : elementary_reference::EXP) {
    EXPECT_LE(UlpsFrom(ValuesAt(list, X, r.X)[0], r.Value[0], r.Value[1]), 1.5) << double(r.X);
  }
  const __float128 step = __float128(0x910B022DB7AE67CEp-63L) + 0xED688384E06B8D42p-128L;
  constexpr int LAST = 90000;  // e^(LAST / 8) is near the top of the range
  __float128 up = 1, down = 1;
  double worst = 0;
  for (int k = 0; k <= LAST; ++k, up *= step, down /= step) {
    for (const auto& [x, reference] : {std::pair{k / 8.0L, up}, {-k / 8.0L, down}}) {
      const Float_80 hi = Float_80(reference);
      const double ulps = UlpsFrom(ValuesAt(list, X, x)[0], hi, Float_80(reference - hi));
      worst = std::max(worst, ulps);
      ASSERT_LE(ulps, 1.5) << "exp(" << double(x) << ")";
    }
  }
  EXPECT_GT(worst, 0.3);
  EXPECT_EQ(Value("exp(0-100000)"), 0);
  EXPECT_EQ(Value("exp(0-1/0)"), 0);
  EXPECT_EQ(Value("exp(1/0)"), INF);
  EXPECT_TRUE(std::isnan(Value("exp(0/0)")));
}

// arcsin and arccos at and near the ends of their domain and where 1 - x^2 is hardest, both
// signs, against mpmath's values.
TEST_F(ENGINE, InverseSineAndCosineWithinTheirDomain) {
  FUNC_LIST list;
  list.Parse("arcsin(x) arccos(x)", Dictionary);
  for (const elementary_reference::ARC_REFERENCE& r : elementary_reference::ARC) {
    const std::vector<Float_80> values = ValuesAt(list, X, r.X);
    EXPECT_LE(UlpsFrom(values[0], r.Values[0][0], r.Values[0][1]), 1.5) << double(r.X);
    EXPECT_LE(UlpsFrom(values[1], r.Values[1][0], r.Values[1][1]), 1.5) << double(r.X);
  }
  EXPECT_TRUE(std::signbit(Value("arcsin(-0)")));
  EXPECT_TRUE(std::isnan(Value("arccos(0/0)")));
}

// Powers with exponents that are not whole numbers: e^(y ln x) with y ln x to some 90 bits,
// near 1 with huge exponents and near the ends of the range too, against mpmath's values.
TEST_F(ENGINE, FractionalPowersWithinAnUlp) {
  for (const elementary_reference::POW_REFERENCE& r : elementary_reference::POW) {
    EXPECT_LE(UlpsFrom(Power(r.X, r.Y), r.Value[0], r.Value[1]), 1.5)
        << double(r.X) << " ^ " << double(r.Y);
  }
  EXPECT_EQ(Power(INF, 0.5L), INF);
  EXPECT_EQ(Power(INF, -2.5L), 0);
  EXPECT_EQ(Power(0.5L, INF), 0);
  EXPECT_EQ(Power(2, -INF), 0);
  EXPECT_TRUE(std::isnan(Power(2, std::numeric_limits<Float_80>::quiet_NaN())));
}

// The name of the error Evaluate raises for the first expression of a text, or "" for none.
std::string RaisedError(PARSED_FUNCTION& f) {
  try {
    f.Evaluate();
  } catch (const NAMED_ERROR& error) {
    return error.Name();
  }
  return "";
}

std::string StatusName(EVAL_STATUS status) {
  switch (status) {
    case ESOK: return "";
    case ESARGUMENT: return "EARGUMENT";
    case ESPOLE: return "EPOLE";
    case ESFUNCTION: return "EFUNCTION";
  }
  return "?";
}

// The drawing's path reports the very error the raising path throws, evaluation order
// included, and otherwise the same value.
TEST_F(ENGINE, CountedEvaluationReportsWhatEvaluateRaises) {
  FUNC_LIST list;
  list.Parse("(0-8)^(1/3) (0-2)^2 0^0 x^2 ln(0-1) ln(8,1) sqrt(0-1) arcsin(1.5) "
             "case(1,sqrt(0-1),2) case(0-1,sqrt(0-1),2) 0^(0-1) ln(0) ctg(0) 1+ln(0) "
             "ln(sqrt(0-1),ln(0)) sqrt(0-1)^ln(0) sqrt(0-1)-ln(0) sqrt(0-1)^0 "
             "integral(1,sqrt(0-1),ln(0),2) integral(sqrt(intvar-0.5),0,1,4) "
             "x^3+x*2 sin(x)/x 1/(x+3)",
             Dictionary);
  X = -3;
  int failing = 0;
  list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
    const std::string raised = RaisedError(f);
    const COUNTED_VALUE counted = f.EvaluateCounted();
    EXPECT_EQ(StatusName(counted.Status), raised) << f.Text();
    if (raised.empty()) {
      EXPECT_EQ(counted.Value, f.Evaluate()) << f.Text();
    } else {
      EXPECT_TRUE(std::isnan(counted.Value)) << f.Text();
      ++failing;
    }
    return true;
  });
  EXPECT_EQ(failing, 20);
  IntegrationCell() = std::numeric_limits<Float_80>::quiet_NaN();
}

// An evaluator that evaluates another expression on its own, as a window answering input
// during a long evaluation would.
PARSED_FUNCTION* Inner = nullptr;
std::string InnerError;
Float_80 EvaluateInner(const FUNC_TREE_VECTORS& arguments) {
  InnerError = RaisedError(*Inner);
  return Evaluate(arguments.Element(1));
}

TEST_F(ENGINE, AnEvaluationInsideACountedOneStillRaises) {
  AddFunction(Dictionary, "inner", "", EvaluateInner, 1, 1);
  FUNC_LIST inner, outer;
  inner.Parse("ln(0)", Dictionary);
  inner.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
    Inner = &f;
    return false;
  });
  outer.Parse("inner(sqrt(0-1)) inner(2)", Dictionary);
  std::vector<COUNTED_VALUE> values;
  outer.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
    InnerError.clear();
    values.push_back(f.EvaluateCounted());
    EXPECT_EQ(InnerError, "EPOLE") << f.Text();
    return true;
  });
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].Status, ESARGUMENT);
  EXPECT_EQ(values[1].Status, ESOK);
  EXPECT_EQ(values[1].Value, 2);
  EXPECT_EQ(CountedErrors(), nullptr);
}

// An evaluator with a visible trace: records the value of its argument.
std::vector<Float_80> Samples;
Float_80 Record(const FUNC_TREE_VECTORS& arguments) {
  const Float_80 value = Evaluate(arguments.Element(1));
  Samples.push_back(value);
  return value;
}

TEST_F(ENGINE, IntegralSamplesEachPointOnceAndDoublesWithinTheLimit) {
  TreeToo = false;  // rec records every sample
  AddFunction(Dictionary, "rec", "", Record, 1, 1);
  const std::pair<const char*, std::size_t> limits[] = {
      {"2", 2}, {"0", 2}, {"0-5", 2}, {"1/0", 1073741825u}, {"3", 3}, {"4", 3}, {"5", 5},
      {"8", 5}, {"9", 9}, {"16", 9}, {"17", 17}, {"32", 17}, {"33", 33}};
  for (const auto& [limit, samples] : limits) {
    if (samples > 100000) continue;  // the saturated limit is only checked for its value
    Samples.clear();
    Value(std::string("integral(rec(intvar),0,1,") + limit + ")");
    EXPECT_EQ(Samples.size(), samples) << limit;
  }
  Samples.clear();
  Value("integral(rec(intvar),0,1,5)");
  EXPECT_EQ(Samples, (std::vector<Float_80>{0, 1, 0.5L, 0.25L, 0.75L}));
}

TEST_F(ENGINE, IntegralStopsRefiningOnceTheSumIsNaN) {
  TreeToo = false;  // rec records every sample
  AddFunction(Dictionary, "rec", "", Record, 1, 1);
  Samples.clear();
  EXPECT_TRUE(std::isnan(Value("integral(rec(0/(intvar-0.5)),0,1,100)")));
  EXPECT_EQ(Samples.size(), 3u);
}

// A failed sample whose NaN is lost on the way (x^0 is 1) still ends a counted integral's
// refinement, as the raised error would have ended it at once.
TEST_F(ENGINE, CountedIntegralStopsAtTheFirstFailedSample) {
  AddFunction(Dictionary, "rec", "", Record, 1, 1);
  FUNC_LIST list;
  list.Parse("integral(rec(sqrt(intvar-0.5)^0),0,1,100000)", Dictionary);
  list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
    Samples.clear();
    EXPECT_EQ(f.EvaluateCounted().Status, ESARGUMENT);
    EXPECT_EQ(Samples.size(), 1u);
    return false;
  });
  IntegrationCell() = std::numeric_limits<Float_80>::quiet_NaN();
}

// The hook's view of the samples: how many had been taken at each call; true at the third.
std::vector<std::size_t> PollsAt;
bool PollAndStopAtTheThird() {
  PollsAt.push_back(Samples.size());
  return PollsAt.size() == 3;
}

TEST_F(ENGINE, PollHookRunsEveryPollSamplesAndItsAnswerInterrupts) {
  TreeToo = false;  // the hook counts every sample
  AddFunction(Dictionary, "rec", "", Record, 1, 1);
  const std::size_t n = POLL_SAMPLES;
  // Plain and counted evaluations alike, with the samples of nested integrals counted together:
  // an outer sample counts once, then its inner integral 5 times, and its own rec records
  // after those 5, so a poll during an inner integral has seen one record less than counts.
  struct CASE {
    const char* Text;
    bool Counted;
    std::vector<std::size_t> Expected;
  } cases[] = {
      {"integral(rec(intvar),0,1,100000)", false, {n - 1, 2 * n - 1, 3 * n - 1}},
      {"integral(rec(intvar),0,1,100000)", true, {n - 1, 2 * n - 1, 3 * n - 1}},
      {"integral(rec(integral(rec(intvar),0,1,5)),0,1,100000)", true,
       {n - 2, 2 * n - 2, 3 * n - 2}},
  };
  for (const CASE& c : cases) {
    FUNC_LIST list;
    list.Parse(std::string_view(c.Text), Dictionary);
    Samples.clear();
    PollsAt.clear();
    EXPECT_EQ(SetPollHook(PollAndStopAtTheThird), nullptr);
    list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
      if (c.Counted) {
        EXPECT_THROW(f.EvaluateCounted(), EINTERRUPTED) << c.Text;
      } else {
        EXPECT_THROW(f.Evaluate(), EINTERRUPTED) << c.Text;
      }
      return false;
    });
    EXPECT_EQ(SetPollHook(nullptr), PollAndStopAtTheThird);
    EXPECT_EQ(PollsAt, c.Expected) << c.Text;
  }
  // Without a hook the same integral runs to the end.
  Samples.clear();
  EXPECT_NEAR(double(Value("integral(rec(intvar),0,1,5000)")), 0.5, 1e-12);
  EXPECT_EQ(Samples.size(), 4097u);
  IntegrationCell() = std::numeric_limits<Float_80>::quiet_NaN();
}

// After a failed integral the cell holds the failed sample, whether the error was raised or
// counted (as the drawing and the value table evaluate).
TEST_F(ENGINE, IntegrationVariableAfterAFailedSampleHoldsThatSample) {
  const Float_80 nan = std::numeric_limits<Float_80>::quiet_NaN();
  const std::pair<const char*, Float_80> cases[] = {
      {"integral(sqrt(intvar-0.5),0,1,2)", 0},
      {"integral(case(intvar-0.5,sqrt(0-1),intvar),0,1,2)", 1},
      {"integral(case(abs(intvar-0.625)-0.01,intvar,sqrt(0-1)),0,1,9)", 0.625L},
      {"integral(sqrt(intvar-0.5)^0,0,1,100000)", 0},
      {"integral(integral(sqrt(intvar-0.3),1,intvar+0.25,3),0,1,5)", 0.25L},
      {"integral(intvar,0,ln(0),2)", nan},
      {"sqrt(0-1)+integral(intvar,0,1,2)", nan},
  };
  for (const auto& [text, expected] : cases) {
    FUNC_LIST list;
    list.Parse(std::string_view(text), Dictionary);
    list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
      for (const bool counted : {false, true}) {
        IntegrationCell() = nan;
        if (counted) {
          EXPECT_NE(f.EvaluateCounted().Status, ESOK) << text;
        } else {
          EXPECT_ANY_THROW(f.Evaluate()) << text;
        }
        const Float_80 cell = Value("intvar");
        EXPECT_TRUE(cell == expected || (std::isnan(cell) && std::isnan(expected)))
            << text << (counted ? " counted: " : " raised: ") << cell;
      }
      return false;
    });
  }
  IntegrationCell() = nan;
}

// An interrupted integral, nested or not, plain or counted, leaves the cell as it found it.
TEST_F(ENGINE, AnInterruptedIntegralRestoresTheIntegrationVariable) {
  AddFunction(Dictionary, "rec", "", Record, 1, 1);
  for (const char* text : {"integral(rec(intvar),0,1,100000)",
                           "integral(rec(integral(rec(intvar),0,intvar,5)),0,1,100000)"}) {
    FUNC_LIST list;
    list.Parse(std::string_view(text), Dictionary);
    list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
      for (const bool counted : {false, true}) {
        IntegrationCell() = 7;
        PollsAt.clear();
        SetPollHook(PollAndStopAtTheThird);
        if (counted) {
          EXPECT_THROW(f.EvaluateCounted(), EINTERRUPTED) << text;
        } else {
          EXPECT_THROW(f.Evaluate(), EINTERRUPTED) << text;
        }
        SetPollHook(nullptr);
        EXPECT_EQ(Value("intvar"), 7) << text << (counted ? " counted" : " raised");
      }
      return false;
    });
  }
  IntegrationCell() = std::numeric_limits<Float_80>::quiet_NaN();
}

// A node for the entry `name` with constant arguments 1, 2, ...: a tree the parser would refuse.
FUNC_NODE* HandBuilt(const FUNC_DICTIONARY& dictionary, const char* name, int count) {
  FUNC_NODE entry;
  EXPECT_TRUE(dictionary.Find(name, entry)) << name;
  FUNC_NODE* node = NewNode(entry);
  for (int i = 1; i <= count; ++i) {
    FUNC_NODE constant;
    constant.Kind = TKCONST;
    constant.Value = i;
    node->Arguments.Append(NewNode(constant));
  }
  return node;
}

TEST_F(ENGINE, EvaluatorsRejectCountsTheParserNeverBuilds) {
  const std::pair<const char*, int> wrong[] = {
      {"-", 0}, {"-", 3}, {"/", 1}, {"^", 3}, {"sin", 2}, {"exp", 0}, {"ln", 3},
      {"case", 2}, {"poly", 0}, {"integral", 3}, {"integral", 5}};
  for (const auto& [name, count] : wrong) {
    FUNC_NODE* node = HandBuilt(Dictionary, name, count);
    EXPECT_THROW(Evaluate(node), EFUNCTION) << name << " with " << count;
    FreeTree(node);
  }
  const std::pair<const char*, Float_80> accepted[] = {{"+", 0}, {"*", 0}, {"+", 6}, {"-", -1}};
  for (const auto& [name, value] : accepted) {
    const int count = value == 6 ? 3 : (value == -1 ? 1 : 0);
    FUNC_NODE* node = HandBuilt(Dictionary, name, count);
    EXPECT_EQ(Evaluate(node), name[0] == '*' ? 1 : value) << name;
    FreeTree(node);
  }
  EXPECT_EQ(storage_pool::LiveBlocks(), BaseBlocks);
}

// Hand-built trees with counts the parser never builds: EFUNCTION as a status.
TEST_F(ENGINE, CountedEvaluationReportsWrongCounts) {
  for (const auto& [name, count] : {std::pair{"/", 1}, {"sin", 2}, {"integral", 3}}) {
    FUNC_NODE* node = HandBuilt(Dictionary, name, count);
    EVAL_STATUS status = ESOK;
    {
      const COUNTED_ERRORS counted(&status);
      EXPECT_TRUE(std::isnan(Evaluate(node))) << name;
    }
    EXPECT_EQ(status, ESFUNCTION) << name;
    FreeTree(node);
  }
}

TEST_F(ENGINE, RegisteredDescriptors) {
  struct CASE {
    const char* Name;
    TOKEN_KIND Kind;
    std::int32_t Priority;
    bool Prefix, RightAssoc;
    std::int32_t MinArgs, MaxArgs;
    const char* Description;
  } cases[] = {
      {" ", TKEMPTY, 0, false, false, 0, 0, "Пустой символ"},
      {"\t", TKEMPTY, 0, false, false, 0, 0, "Пустой символ"},
      {",", TKDELIMITER, 0, false, false, 0, 0, "Разделитель операндов"},
      {"(", TKOPEN_BRACKET, 0, false, false, 0, 0, "Открывающая скобочка"},
      {")", TKCLOSE_BRACKET, 0, false, false, 0, 0, "Закрывающая скобочка"},
      {"+", TKOPERATOR, 5, false, false, 0, 0, "Складывает 2 числа"},
      {"-", TKOPERATOR, 5, true, false, 0, 0, "Вычитает 2 числа"},
      {"*", TKOPERATOR, 6, false, false, 0, 0, "Перемножает 2 числа"},
      {"/", TKOPERATOR, 6, false, false, 0, 0, "Делит 2 числа"},
      {"^", TKOPERATOR, 7, false, true, 0, 0, "Возводит первое число в степень второго"},
      {"++", TKFUNC, 0, false, false, 1, UNBOUNDED_ARGS, "Складывает много чисел"},
      {"ln", TKFUNC, 0, false, false, 1, 2, "Логарифм"},
      {"arcctg", TKFUNC, 0, false, false, 1, 1, "Арккотангенс"},
      {"poly", TKFUNC, 0, false, false, 1, UNBOUNDED_ARGS, "Многочлен от числа"},
      {"case", TKFUNC, 0, false, false, 3, 3,
       "Оператор выбора: возвращает второй аргумент, если первый > 0, или третий, если иначе"},
      {"e", TKCONST, 0, false, false, 0, 0, "Основание натурального логарифма"},
      {"pi", TKCONST, 0, false, false, 0, 0, "Отношение длины окружности к диаметру"},
      {"x", TKVARIABLE, 0, false, false, 0, 0, "Переменная"},
      {"intvar", TKVARIABLE, 0, false, false, 0, 0, "Переменная"},
      {"integral", TKFUNC, 0, false, false, 4, 4,
       "Интеграл функции по переменной intvar, по промежутку, заданному 2 и 3 параметрами. "
       "Предельное число точек ограничено 4 параметром"},
  };
  for (const CASE& c : cases) {
    FUNC_NODE d;
    ASSERT_TRUE(Dictionary.Find(c.Name, d)) << c.Name;
    EXPECT_EQ(d.Kind, c.Kind) << c.Name;
    EXPECT_EQ(ToString(d.Name), c.Name);
    EXPECT_EQ(ToString(d.Description), c.Description) << c.Name;
    EXPECT_EQ(d.Priority, c.Priority) << c.Name;
    EXPECT_EQ(d.Prefix, c.Prefix) << c.Name;
    EXPECT_EQ(d.RightAssoc, c.RightAssoc) << c.Name;
    EXPECT_EQ(d.MinArgs, c.MinArgs) << c.Name;
    EXPECT_EQ(d.MaxArgs, c.MaxArgs) << c.Name;
    EXPECT_EQ(d.Arguments.Length(), 0) << c.Name;
    EXPECT_EQ(d.Evaluator != nullptr, c.Kind == TKOPERATOR || c.Kind == TKFUNC) << c.Name;
    EXPECT_EQ(d.Variable != nullptr, c.Kind == TKVARIABLE) << c.Name;
  }
  FUNC_NODE x;
  Dictionary.Find("x", x);
  EXPECT_EQ(x.Variable, &X);
  EXPECT_THROW(AddSymbol(Dictionary, "?", "", TKFUNC), EASSERTION_FAILED);
}

TEST(NamedErrors, SayTheirNames) {
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[] { throw EPARSER(); }, "EPARSER"},
      {[] { throw EVALUE(); }, "EVALUE"},
      {[] { throw EFUNCTION(); }, "EFUNCTION"},
      {[] { throw EARGUMENT(); }, "EARGUMENT"},
      {[] { throw EPOLE(); }, "EPOLE"},
      {[] { throw EASSERTION_FAILED(); }, "EASSERTION_FAILED"},
      {[] { throw storage_pool::EINVALID_ACCESS(); }, "EINVALID_ACCESS"},
  };
  for (const auto& [raise, name] : cases) {
    try {
      raise();
    } catch (const NAMED_ERROR& e) {
      EXPECT_STREQ(e.Name(), name);
      EXPECT_STREQ(e.what(), name);
    }
  }
}

}  // namespace
}  // namespace engine_test
