#include <engine/func_lib.h>

#include <engine/builtins.h>
#include <engine/elementary.h>

#include <array>
#include <climits>
#include <cmath>

namespace FUNC_LIB {
namespace {

using F80_PARSER::Evaluate;
using F80_PARSER::FUNC_NODE;
using F80_PARSER::FUNC_TREE_VECTORS;
using F80_PARSER::UNBOUNDED_ARGS;

Float_80 ComputedNaN() {
  volatile Float_80 zero = 0;
  return zero / zero;
}

Float_80 IntegrationVariable = ComputedNaN();

// Argument i (from 1) evaluated.
[[gnu::always_inline]] inline Float_80 Arg(const FUNC_TREE_VECTORS& args, std::int32_t i) {
  return Evaluate(args.Element(args.First() + i - 1));
}

[[gnu::always_inline]] inline bool IsLeaf(const FUNC_NODE* node) {
  return node->Kind == F80_PARSER::TKCONST ||
         (node->Kind == F80_PARSER::TKVARIABLE && node->Variable != nullptr);
}

enum class BINARY { SUM, PRODUCT, DIFFERENCE, QUOTIENT, POWER };

// The argument slots of the node being evaluated, read without a pool check of their own:
// Evaluate validated the node that holds the vector just before calling its evaluator.
[[gnu::always_inline]] inline FUNC_NODE* const* Slots(const FUNC_TREE_VECTORS& args) {
  return args.UncheckedData();
}

template <BINARY OP>
[[gnu::always_inline]] inline Float_80 Apply(Float_80 a, Float_80 b) {
  if constexpr (OP == BINARY::SUM) return BUILTINS::Add(a, b);
  if constexpr (OP == BINARY::PRODUCT) return a * b;
  if constexpr (OP == BINARY::DIFFERENCE) return a - b;
  if constexpr (OP == BINARY::QUOTIENT) return a / b;
  if constexpr (OP == BINARY::POWER) return BUILTINS::FastPower(a, b);
}

Float_80 Sum(const FUNC_TREE_VECTORS& args);
Float_80 Product(const FUNC_TREE_VECTORS& args);
Float_80 Difference(const FUNC_TREE_VECTORS& args);
Float_80 Quotient(const FUNC_TREE_VECTORS& args);

// A link of a chain of left operands: "+", "-", "*" or "/" with two operands, which evaluates
// its left operand first whenever that is an inner node. Flat texts such as 1+2-3+... build
// long chains of them.
[[gnu::always_inline]] inline bool IsChainLink(const FUNC_NODE* node) {
  const EVALUATOR e = node->Evaluator;
  return (node->Kind == F80_PARSER::TKOPERATOR || node->Kind == F80_PARSER::TKFUNC) &&
         (e == Sum || e == Difference || e == Product || e == Quotient) &&
         node->Arguments.Length() == 2;
}

Float_80 EvaluateChain(const FUNC_NODE* top);

// op(value of argument 1, value of argument 2) for a vector of exactly two arguments. Both are
// validated once, then evaluated in the operator's order (the exponent of "^" first, else the
// first argument first), except that a leaf goes after an inner node: then no value waits in
// memory across the inner node's call. This is safe because a leaf raises nothing and an
// evaluation that completes leaves every constant and variable as it found it.
template <BINARY OP>
[[gnu::always_inline]] inline Float_80 Binary(const FUNC_TREE_VECTORS& args) {
  FUNC_NODE* const* slots = Slots(args);
  const FUNC_NODE* a = slots[0];
  const FUNC_NODE* b = slots[1];
  storage_pool::Validate(a);
  storage_pool::Validate(b);
  if (IsLeaf(b) || (OP != BINARY::POWER && !IsLeaf(a))) {
    const Float_80 first = IsChainLink(a) ? EvaluateChain(a) : F80_PARSER::EvaluateValidated(a);
    return Apply<OP>(first, F80_PARSER::EvaluateValidated(b));
  }
  const Float_80 second = F80_PARSER::EvaluateValidated(b);
  return Apply<OP>(F80_PARSER::EvaluateValidated(a), second);
}

Float_80 Sum(const FUNC_TREE_VECTORS& args) {
  if (args.Length() == 2) [[likely]] return Binary<BINARY::SUM>(args);
  Float_80 sum = +0.0L;
  for (std::int32_t i = args.First(); i <= args.Last(); ++i) sum += Evaluate(args.Element(i));
  return sum;
}

Float_80 Product(const FUNC_TREE_VECTORS& args) {
  if (args.Length() == 2) [[likely]] return Binary<BINARY::PRODUCT>(args);
  Float_80 product = 1;
  for (std::int32_t i = args.First(); i <= args.Last(); ++i) product *= Evaluate(args.Element(i));
  return product;
}

Float_80 Difference(const FUNC_TREE_VECTORS& args) {
  if (args.Length() == 2) [[likely]] return Binary<BINARY::DIFFERENCE>(args);
  if (args.Length() != 1) return FailFunction();
  return -Evaluate(Slots(args)[0]);
}

Float_80 Quotient(const FUNC_TREE_VECTORS& args) {
  if (args.Length() != 2) return FailFunction();
  return Binary<BINARY::QUOTIENT>(args);
}

// The exponent is evaluated first, then the base.
Float_80 PowerOperator(const FUNC_TREE_VECTORS& args) {
  if (args.Length() != 2) return FailFunction();
  return Binary<BINARY::POWER>(args);
}

// value op (the link's right operand): the step of a chain link.
[[gnu::always_inline]] inline Float_80 ApplyLink(const FUNC_NODE* link, Float_80 value) {
  const FUNC_NODE* right = Slots(link->Arguments)[1];
  storage_pool::Validate(right);
  const Float_80 operand = F80_PARSER::EvaluateValidated(right);
  const EVALUATOR e = link->Evaluator;
  if (e == Sum) return Apply<BINARY::SUM>(value, operand);
  if (e == Difference) return Apply<BINARY::DIFFERENCE>(value, operand);
  if (e == Product) return Apply<BINARY::PRODUCT>(value, operand);
  return Apply<BINARY::QUOTIENT>(value, operand);
}

[[gnu::always_inline]] inline const FUNC_NODE* LeftOf(const FUNC_NODE* link) {
  const FUNC_NODE* node = Slots(link->Arguments)[0];
  storage_pool::Validate(node);
  return node;
}

// A chain of more links than EvaluateChain keeps in place. Its links are walked once to count
// them, once to mark every k-th, k the square root of their number, and once more a stretch
// of k at a time from the innermost mark outwards: 2 sqrt(n) references on the stack and no
// storage taken, whatever the chain's length.
[[gnu::noinline]] Float_80 EvaluateLongChain(const FUNC_NODE* top) {
  std::size_t n = 0;
  const FUNC_NODE* innermost = top;
  do {
    ++n;
    innermost = LeftOf(innermost);
  } while (IsChainLink(innermost));
  std::size_t k = static_cast<std::size_t>(std::sqrt(static_cast<double>(n)));
  while (k * k < n) ++k;
  const std::size_t stretches = (n + k - 1) / k;
  auto** marks = static_cast<const FUNC_NODE**>(__builtin_alloca(stretches * sizeof(FUNC_NODE*)));
  auto** stretch = static_cast<const FUNC_NODE**>(__builtin_alloca(k * sizeof(FUNC_NODE*)));
  const FUNC_NODE* node = top;
  for (std::size_t s = 0; s < stretches; ++s) {
    marks[s] = node;
    for (std::size_t i = 0; i < k && s * k + i < n; ++i) node = LeftOf(node);
  }
  Float_80 value = F80_PARSER::EvaluateValidated(innermost);
  for (std::size_t s = stretches; s-- > 0;) {
    const std::size_t count = std::min(k, n - s * k);
    node = marks[s];
    for (std::size_t i = 0; i < count; ++i, node = LeftOf(node)) stretch[i] = node;
    for (std::size_t i = count; i-- > 0;) value = ApplyLink(stretch[i], value);
  }
  return value;
}

// The value of a validated chain link, found in a loop from the innermost link outwards: the
// same operations on the same values in the same order as the recursion through Binary, with
// no stack frame per link. The links of a short chain are kept in place.
Float_80 EvaluateChain(const FUNC_NODE* top) {
  std::array<const FUNC_NODE*, 16> links;
  std::size_t count = 0;
  const FUNC_NODE* node = top;
  do {
    if (count == links.size()) return EvaluateLongChain(top);
    links[count++] = node;
    node = LeftOf(node);
  } while (IsChainLink(node));
  Float_80 value = F80_PARSER::EvaluateValidated(node);
  while (count > 0) value = ApplyLink(links[--count], value);
  return value;
}

// The one-argument functions: F applied to the single evaluated argument.
template <Float_80 (*F)(Float_80)>
Float_80 OneArgument(const FUNC_TREE_VECTORS& args) {
  if (args.Length() != 1) return FailFunction();
  return F(Evaluate(Slots(args)[0]));
}

Float_80 Exp(Float_80 x) { return elementary::Exp(x); }
Float_80 Sin(Float_80 x) { return elementary::Sin(x); }
Float_80 Cos(Float_80 x) { return elementary::Cos(x); }
Float_80 Tg(Float_80 x) { return elementary::Tan(x); }
Float_80 Arctg(Float_80 x) { return std::atan(x); }
Float_80 Abs(Float_80 x) { return std::fabs(x); }
Float_80 Trunc(Float_80 x) { return std::floor(x); }

Float_80 Sqrt(Float_80 x) {
  if (x < 0) return FailArgument();
  return x == 0 ? x : std::sqrt(x);
}

Float_80 Ctg(Float_80 x) {
  if (x == 0) return FailPole();
  return elementary::Cot(x);
}

Float_80 Arcsin(Float_80 x) {
  if (std::fabs(x) > 1) return FailArgument();
  return elementary::Asin(x);
}

Float_80 Arccos(Float_80 x) {
  if (std::fabs(x) > 1) return FailArgument();
  return elementary::Acos(x);
}

Float_80 Arcctg(Float_80 x) { return std::atan2(1.0L, x); }

// x - trunc(x) rounds to 1 for tiny negative x; the largest value below 1 keeps it in [0, 1).
Float_80 Frac(Float_80 x) {
  const Float_80 f = x - std::floor(x);
  return f >= 1 ? std::nextafter(1.0L, 0.0L) : f;
}

// The base is evaluated first.
Float_80 Logarithm(const FUNC_TREE_VECTORS& args) {
  if (args.Length() == 1) return BUILTINS::NaturalLogarithm(Arg(args, 1));
  if (args.Length() != 2) return FailFunction();
  const Float_80 base = Arg(args, 2);
  return BUILTINS::LogarithmToBase(Arg(args, 1), base);
}

// poly(x, c0, c1, ..., cn) = c0 + c1 x + ... + cn x^n by Horner's rule, last coefficient first.
Float_80 Polynomial(const FUNC_TREE_VECTORS& args) {
  if (args.Length() < 1) return FailFunction();
  const Float_80 x = Arg(args, 1);
  Float_80 r = 0;
  for (std::int32_t i = args.Last(); i > args.First(); --i) r = r * x + Evaluate(args.Element(i));
  return r;
}

// Only the chosen branch is evaluated.
Float_80 Case(const FUNC_TREE_VECTORS& args) {
  if (args.Length() != 3) return FailFunction();
  return Arg(args, 1) > 0 ? Arg(args, 2) : Arg(args, 3);
}

// The bounds first, then the point limit, then the samples of the integrand (BUILTINS::Integrate).
Float_80 Integral(const FUNC_TREE_VECTORS& args) {
  const Float_80 a = Arg(args, 2);
  const Float_80 b = Arg(args, 3);
  const Float_80 saved = IntegrationVariable;
  if (args.Length() != 4) return FailFunction();
  const Float_80 limit = Arg(args, 4);
  const FUNC_NODE* f = args.Element(args.First());
  return BUILTINS::Integrate(a, b, saved, limit, [f] { return Evaluate(f); });
}

FUNC_NODE Descriptor(std::string_view name, std::string_view description, TOKEN_KIND kind) {
  FUNC_NODE d;
  d.Name = F80_PARSER::ToText(name);
  d.Description = F80_PARSER::ToText(description);
  d.Kind = kind;
  return d;
}

struct FUNCTION_ROW {
  const char* Name;
  const char* Description;
  EVALUATOR Evaluator;
  std::int32_t MinArgs;
  std::int32_t MaxArgs;
};

void AddFunctions(FUNC_DICTIONARY& dictionary, std::initializer_list<FUNCTION_ROW> rows) {
  for (const FUNCTION_ROW& row : rows) {
    AddFunction(dictionary, row.Name, row.Description, row.Evaluator, row.MinArgs, row.MaxArgs);
  }
}

}  // namespace

void AddSymbol(FUNC_DICTIONARY& dictionary, std::string_view name, std::string_view description,
               TOKEN_KIND kind) {
  using namespace F80_PARSER;
  if (kind != TKEMPTY && kind != TKDELIMITER && kind != TKOPEN_BRACKET && kind != TKCLOSE_BRACKET) {
    throw EASSERTION_FAILED();
  }
  dictionary.Insert(name, Descriptor(name, description, kind));
}

void AddOperator(FUNC_DICTIONARY& dictionary, std::string_view name, std::string_view description,
                 EVALUATOR evaluator, std::int32_t priority, bool prefix, bool rightAssoc) {
  FUNC_NODE d = Descriptor(name, description, F80_PARSER::TKOPERATOR);
  d.Evaluator = evaluator;
  d.Priority = priority;
  d.Prefix = prefix;
  d.RightAssoc = rightAssoc;
  dictionary.Insert(name, d);
}

void AddFunction(FUNC_DICTIONARY& dictionary, std::string_view name, std::string_view description,
                 EVALUATOR evaluator, std::int32_t minArgs, std::int32_t maxArgs) {
  FUNC_NODE d = Descriptor(name, description, F80_PARSER::TKFUNC);
  d.Evaluator = evaluator;
  d.MinArgs = minArgs;
  d.MaxArgs = maxArgs;
  dictionary.Insert(name, d);
}

void AddConstant(FUNC_DICTIONARY& dictionary, std::string_view name, std::string_view description,
                 Float_80 value) {
  FUNC_NODE d = Descriptor(name, description, F80_PARSER::TKCONST);
  d.Value = value;
  dictionary.Insert(name, d);
}

void AddVariable(FUNC_DICTIONARY& dictionary, std::string_view name, Float_80& cell) {
  FUNC_NODE d = Descriptor(name, "Переменная", F80_PARSER::TKVARIABLE);
  d.Variable = &cell;
  dictionary.Insert(name, d);
}

void RegisterOperators(FUNC_DICTIONARY& dictionary) {
  using namespace F80_PARSER;
  AddSymbol(dictionary, " ", "Пустой символ", TKEMPTY);
  AddSymbol(dictionary, "\t", "Пустой символ", TKEMPTY);
  AddSymbol(dictionary, ",", "Разделитель операндов", TKDELIMITER);
  AddSymbol(dictionary, "(", "Открывающая скобочка", TKOPEN_BRACKET);
  AddSymbol(dictionary, ")", "Закрывающая скобочка", TKCLOSE_BRACKET);
  AddOperator(dictionary, "+", "Складывает 2 числа", Sum, 5, false, false);
  AddOperator(dictionary, "-", "Вычитает 2 числа", Difference, 5, true, false);
  AddOperator(dictionary, "*", "Перемножает 2 числа", Product, 6, false, false);
  AddOperator(dictionary, "/", "Делит 2 числа", Quotient, 6, false, false);
  AddOperator(dictionary, "^", "Возводит первое число в степень второго", PowerOperator, 7, false,
              true);
}

void RegisterElementaryFunctions(FUNC_DICTIONARY& dictionary) {
  AddFunctions(dictionary, {
      {"++", "Складывает много чисел", Sum, 1, UNBOUNDED_ARGS},
      {"**", "Перемножает много чисел", Product, 1, UNBOUNDED_ARGS},
      {"exp", "Экспонента", OneArgument<Exp>, 1, 1},
      {"ln", "Логарифм", Logarithm, 1, 2},
      {"sqrt", "Квадратный корень", OneArgument<Sqrt>, 1, 1},
      {"sin", "Синус", OneArgument<Sin>, 1, 1},
      {"cos", "Косинус", OneArgument<Cos>, 1, 1},
      {"tg", "Тангенс", OneArgument<Tg>, 1, 1},
      {"ctg", "Котангенс", OneArgument<Ctg>, 1, 1},
      {"arcsin", "Арксинус", OneArgument<Arcsin>, 1, 1},
      {"arccos", "Арккосинус", OneArgument<Arccos>, 1, 1},
      {"arctg", "Арктангенс", OneArgument<Arctg>, 1, 1},
      {"arcctg", "Арккотангенс", OneArgument<Arcctg>, 1, 1},
  });
}

void RegisterNumberFunctions(FUNC_DICTIONARY& dictionary) {
  AddFunctions(dictionary, {
      {"abs", "Модуль числа", OneArgument<Abs>, 1, 1},
      {"trunc", "Целая часть числа", OneArgument<Trunc>, 1, 1},
      {"frac", "Дробная часть числа", OneArgument<Frac>, 1, 1},
      {"poly", "Многочлен от числа", Polynomial, 1, UNBOUNDED_ARGS},
      {"case",
       "Оператор выбора: возвращает второй аргумент, если первый > 0, или третий, если иначе",
       Case, 3, 3},
  });
}

void RegisterConstants(FUNC_DICTIONARY& dictionary) {
  AddConstant(dictionary, "e", "Основание натурального логарифма", elementary::Exp(1));
  AddConstant(dictionary, "pi", "Отношение длины окружности к диаметру", 4 * std::atan2(1.0L, 1.0L));
}

void RegisterIntegral(FUNC_DICTIONARY& dictionary) {
  AddVariable(dictionary, "intvar", IntegrationVariable);
  AddFunction(dictionary, "integral",
              "Интеграл функции по переменной intvar, по промежутку, заданному 2 и 3 параметрами. "
              "Предельное число точек ограничено 4 параметром",
              Integral, 4, 4);
}

void FillDictionary(FUNC_DICTIONARY& dictionary, Float_80& xCell) {
  RegisterOperators(dictionary);
  RegisterElementaryFunctions(dictionary);
  RegisterNumberFunctions(dictionary);
  RegisterConstants(dictionary);
  AddVariable(dictionary, "x", xCell);
  RegisterIntegral(dictionary);
}

Float_80& IntegrationCell() { return IntegrationVariable; }

POLL_HOOK SetPollHook(POLL_HOOK hook) {
  const POLL_HOOK replaced = BUILTINS::POLL::Hook;
  BUILTINS::POLL::Hook = hook;
  BUILTINS::POLL::SamplesLeft = POLL_SAMPLES;
  return replaced;
}

namespace BUILTINS {

void POLL::Run() {
  SamplesLeft = POLL_SAMPLES;
  if (Hook != nullptr && Hook()) throw EINTERRUPTED();
}

Float_80 NaturalLogarithm(Float_80 x) {
  if (x < 0) return FailArgument();
  if (x == 0) return FailPole();
  if (x == 1) return 0;
  return std::log(x);
}

Float_80 LogarithmToBase(Float_80 x, Float_80 base) {
  if (x < 0) return FailArgument();
  if (base <= 0 || base == 1) return FailArgument();
  if (x == 0) return FailPole();
  if (x == 1) return 0;
  return std::log(x) / std::log(base);
}

std::int32_t PointLimit(Float_80 n) {
  if (std::isnan(n)) return 0;
  const Float_80 rounded = std::round(n);
  if (rounded >= Float_80(INT32_MAX)) return INT32_MAX;
  if (rounded <= Float_80(INT32_MIN)) return INT32_MIN;
  return static_cast<std::int32_t>(rounded);
}

BUILTIN Identify(EVALUATOR evaluator) {
  struct ROW {
    EVALUATOR Evaluator;
    BUILTIN Builtin;
  };
  static const ROW ROWS[] = {
      {Sum, {KIND::SUM}},
      {Product, {KIND::PRODUCT}},
      {Difference, {KIND::DIFFERENCE}},
      {Quotient, {KIND::QUOTIENT}},
      {PowerOperator, {KIND::POWER}},
      {Logarithm, {KIND::LOGARITHM}},
      {Polynomial, {KIND::POLYNOMIAL}},
      {Case, {KIND::CASE}},
      {Integral, {KIND::INTEGRAL}},
      {OneArgument<Exp>, {KIND::ONE_ARGUMENT, Exp}},
      {OneArgument<Sqrt>, {KIND::ONE_ARGUMENT, Sqrt}},
      {OneArgument<Sin>, {KIND::ONE_ARGUMENT, Sin}},
      {OneArgument<Cos>, {KIND::ONE_ARGUMENT, Cos}},
      {OneArgument<Tg>, {KIND::ONE_ARGUMENT, Tg}},
      {OneArgument<Ctg>, {KIND::ONE_ARGUMENT, Ctg}},
      {OneArgument<Arcsin>, {KIND::ONE_ARGUMENT, Arcsin}},
      {OneArgument<Arccos>, {KIND::ONE_ARGUMENT, Arccos}},
      {OneArgument<Arctg>, {KIND::ONE_ARGUMENT, Arctg}},
      {OneArgument<Arcctg>, {KIND::ONE_ARGUMENT, Arcctg}},
      {OneArgument<Abs>, {KIND::ONE_ARGUMENT, Abs}},
      {OneArgument<Trunc>, {KIND::ONE_ARGUMENT, Trunc}},
      {OneArgument<Frac>, {KIND::ONE_ARGUMENT, Frac}},
  };
  for (const ROW& row : ROWS) {
    if (row.Evaluator == evaluator) return row.Builtin;
  }
  return {};
}

}  // namespace BUILTINS

}  // namespace FUNC_LIB
