#include <engine/programs.h>

#include <engine/builtins.h>

#include <engine/double_80.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace FUNC_LIB::F80_PARSER {
namespace {

using BUILTINS::KIND;

// Each instruction leaves its value in the accumulator, a local of the run that the compiler
// keeps in a floating-point register, and in its Result register unless no instruction reads
// it there. Its operands come in forms (FORM): A from memory, from the accumulator when A is
// the value the instruction before just left, or from the held variable; B from memory, from
// the held variable, or from a constant's pair. A pair is two doubles whose sum is the value
// exactly; the held variable is the one a program reads most, read once when the run begins
// and kept as a pair, for a program in which nothing can change it (no integral, no evaluator
// of another unit). So a chain of operations goes through neither memory nor repeated 80-bit
// loads of one address, which are slow on some processors.
enum OPCODE : std::uint8_t {
  ADD,          // Result = A + B as "+" adds
  ADD_TO_SUM,   // the same for an A that is not -0, which +0 + A leaves as it is: A + B
  SUBTRACT,     // Result = A - B
  MULTIPLY,     // Result = A * B
  DIVIDE,       // Result = A / B
  PLUS,         // Result = A + B, a step of "++"
  POWER,        // Result = A ^ B
  LOGARITHM,    // Result = ln(A, B)
  SQUARE,       // Result = A ^ 2
  WHOLE_POWER,  // Result = A ^ B for a constant whole B, Count = B
  TABLED_POWER, // the same for the held variable, read from X once POWERS has filled it
  NEGATE,       // Result = -A
  CALL,         // Result = Function(A)
  COPY,         // Result = A
  HORNER,       // Result = A * X + B
  JUMP_UNLESS_POSITIVE,  // on at Count instructions further unless A > 0
  JUMP,         // on at Count instructions further
  POWERS,       // the whole powers of the held variable marked in Mask, into Result[n]
  INTEGRAL,     // Result = integral with bounds, saved variable and limit at A, A+1, A+2, A+3;
                // the integrand's instructions follow; on at Count further
  TREE,         // Result = the tree evaluation of Node
  RETURN,
  // A MULTIPLY that only the next instruction reads, fused with that next instruction, an
  // ADD or PLUS of the product (A from the accumulator) and the saved value: the one
  // instruction computes both, the second one's forms of leaving its value, which it takes
  // from the instruction after it, which it then steps over.
  MULTIPLY_ADD,
  MULTIPLY_PLUS,
  OPCODES = 32,
};
// Opcodes up to LOGARITHM take every form, up to COPY every form of A, HORNER and
// JUMP_UNLESS_POSITIVE the first two of A; the others have none.
// B_SAVED reads the value an earlier instruction left in the saved value, a second local of
// the run: the chain's value while a term is computed above it (x^2 while 3*x is, in
// x^2+3*x-1), which then needs no 80-bit store and load. An instruction leaves its value
// (LEAVE) in its register, in neither, in the saved value, or in both.
enum A_FORM : std::uint8_t { A_MEMORY, A_LAST, A_HELD };
enum B_FORM : std::uint8_t { B_MEMORY, B_HELD, B_PAIR, B_SAVED };
// The last instruction before a RETURN that no jump reaches returns its value itself (GIVE).
enum LEAVE : std::uint8_t { STORE, KEEP, SAVE, SAVE_AND_STORE, GIVE };
constexpr std::uint16_t Code(std::uint8_t op, std::uint8_t a, std::uint8_t b, std::uint8_t leave) {
  return std::uint16_t(op + OPCODES * (a + 3 * b + 12 * leave));
}
// Whether an opcode is a fusion, whose operands are read before it moves on to the second
// instruction, whose result is then written.
constexpr bool Fused(std::uint8_t op) { return op == MULTIPLY_ADD || op == MULTIPLY_PLUS; }
constexpr std::uint8_t OpcodeOf(std::uint16_t code) { return std::uint8_t(code % OPCODES); }
constexpr std::uint8_t AOf(std::uint16_t code) { return std::uint8_t(code / OPCODES % 3); }
constexpr std::uint8_t BOf(std::uint16_t code) { return std::uint8_t(code / OPCODES / 3 % 4); }
constexpr std::uint8_t LeaveOf(std::uint16_t code) { return std::uint8_t(code / OPCODES / 12); }

struct INSTRUCTION {
  std::uint16_t Op = RETURN;  // Code(opcode, forms)
  std::int32_t Count = 0;
  Float_80* Result = nullptr;
  const Float_80* A = nullptr;
  const Float_80* B = nullptr;
  union {
    Float_80 (*Function)(Float_80);
    const FUNC_NODE* Node;
    const Float_80* X;
    double Hi;  // B's pair
    std::uint64_t Mask;  // bit n for power n
  };
  double Lo = 0;
};

}  // namespace

// One pool block: this header, the instructions, then the constants and the registers.
class PROGRAM {
 public:
  std::int32_t Length = 0;
  std::size_t Bytes = 0;
  Float_80* Slots = nullptr;
  const Float_80* Held = nullptr;   // the held variable, if any
  bool Running = false;

  INSTRUCTION* Code();
};

namespace {

constexpr std::size_t PROGRAM_ALIGNMENT =
    std::max({alignof(PROGRAM), alignof(INSTRUCTION), alignof(Float_80)});

// Two doubles whose sum is the value, bit for bit where Exact (not for -0, NaN, infinities and
// values beyond the doubles' range).
struct PAIR {
  double Hi = 0;
  double Lo = 0;
  bool Exact = false;
};

[[gnu::always_inline]] inline Float_80 Sum(double hi, double lo) {
  return Float_80(hi) + Float_80(lo);
}

PAIR SplitToDoubles(Float_80 value) {
  PAIR pair;
  if (!(value - value == 0)) return pair;  // not finite; asks for no 80-bit constant
  pair.Hi = double(value);
  pair.Lo = double(value - Float_80(pair.Hi));
  pair.Exact = Sum(pair.Hi, pair.Lo) == value && (value != 0 || !std::signbit(value));
  return pair;
}

// The same pair of a variable's value read from its bits, without the floating-point round
// trips through memory: the significand rounded to 53 bits (to nearest, ties to even, as the
// conversion to double rounds) and the rest, at most 11 bits, scaled by its exponent. Values
// whose exponents keep both parts normal doubles (and +0); others go through SplitToDoubles.
PAIR ReadPair(const Float_80* cell) {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::memcpy(&significand, cell, sizeof significand);
  std::memcpy(&signAndExponent, reinterpret_cast<const char*>(cell) + 8, sizeof signAndExponent);
  const int exponent = (signAndExponent & 0x7FFF) - 16383;
  if (significand == 0 && signAndExponent == 0) return {0, 0, true};
  if (!(significand >> 63) || exponent < -950 || exponent > 1000) [[unlikely]] {
    return SplitToDoubles(*cell);
  }
  const std::uint64_t sign = std::uint64_t(signAndExponent >> 15) << 63;
  std::uint64_t high = significand >> 11;  // 53 bits, the leading one included
  const std::int64_t rest = std::int64_t(significand & 0x7FF);
  const bool up = rest > 0x400 || (rest == 0x400 && (high & 1));
  int highExponent = exponent;
  if (up && ++high == std::uint64_t{1} << 53) {
    high >>= 1;
    ++highExponent;
  }
  const std::uint64_t hiBits =
      sign | std::uint64_t(highExponent + 1023) << 52 | (high & ((std::uint64_t{1} << 52) - 1));
  const std::uint64_t scaleBits = sign | std::uint64_t(exponent - 63 + 1023) << 52;
  double hi, scale;
  std::memcpy(&hi, &hiBits, sizeof hi);
  std::memcpy(&scale, &scaleBits, sizeof scale);
  return {hi, double(up ? rest - 0x800 : rest) * scale, true};
}

constexpr std::size_t RoundUp(std::size_t n, std::size_t alignment) {
  return (n + alignment - 1) / alignment * alignment;
}

constexpr std::size_t CODE_AT = RoundUp(sizeof(PROGRAM), alignof(INSTRUCTION));

}  // namespace

INSTRUCTION* PROGRAM::Code() {
  return reinterpret_cast<INSTRUCTION*>(reinterpret_cast<char*>(this) + CODE_AT);
}

namespace {

// An operand while compiling: a register, a constant of the program, or a variable's cell.
struct OPERAND {
  enum : std::uint8_t { REGISTER, CONSTANT, CELL } Kind = REGISTER;
  std::int32_t Index = 0;
  const Float_80* Cell = nullptr;
  bool operator==(const OPERAND&) const = default;
};

OPERAND Register(std::int32_t index) { return {OPERAND::REGISTER, index, nullptr}; }

// An instruction while compiling, with its operands still symbolic.
struct STEP {
  STEP(OPCODE op, std::int32_t result, OPERAND a = OPERAND(), OPERAND b = OPERAND())
      : Op(op), Result(result), A(a), B(b) {}
  STEP() = default;

  OPCODE Op = RETURN;
  std::int32_t Count = 0;
  std::int32_t Result = 0;
  OPERAND A;
  OPERAND B;
  OPERAND X;
  Float_80 (*Function)(Float_80) = nullptr;
  const FUNC_NODE* Node = nullptr;
  std::uint64_t Mask = 0;
};

bool IsLeaf(const FUNC_NODE* node) {
  return node->Kind == TKCONST || (node->Kind == TKVARIABLE && node->Variable != nullptr);
}

// The built-in a node calls, OTHER for every node that is not an operator or function call.
BUILTINS::BUILTIN BuiltinOf(const FUNC_NODE* node) {
  if ((node->Kind != TKOPERATOR && node->Kind != TKFUNC) || node->Evaluator == nullptr) return {};
  return BUILTINS::Identify(node->Evaluator);
}

// "+", "-", "*" or "/" of two operands, as the tree evaluation's chains take them.
bool IsChainLink(const FUNC_NODE* node) {
  const KIND kind = BuiltinOf(node).Kind;
  return (kind == KIND::SUM || kind == KIND::DIFFERENCE || kind == KIND::PRODUCT ||
          kind == KIND::QUOTIENT) &&
         node->Arguments.Length() == 2;
}

OPCODE LinkOpcode(const FUNC_NODE* link) {
  switch (BuiltinOf(link).Kind) {
    case KIND::SUM: return ADD;
    case KIND::DIFFERENCE: return SUBTRACT;
    case KIND::PRODUCT: return MULTIPLY;
    default: return DIVIDE;
  }
}

// Argument i (from 1) of a node.
const FUNC_NODE* ArgumentOf(const FUNC_NODE* node, std::int32_t i) {
  const FUNC_NODE* argument = node->Arguments.Element(node->Arguments.First() + i - 1);
  storage_pool::Validate(argument);
  return argument;
}

// Compile(node, r) emits the instructions that evaluate a node, in the tree evaluation's
// order; they leave its value in register r, using the registers above r on the way, and
// Compile returns where the value is: register r, or the constant or cell of a leaf, which is
// read where the instruction that uses it runs (as the tree reads a leaf where it applies it).
class COMPILER {
 public:
  OPERAND Compile(const FUNC_NODE* node, std::int32_t r);
  // The value of a node in register r itself, and left by the last instruction run.
  OPERAND Into(const FUNC_NODE* node, std::int32_t r) {
    const OPERAND value = Compile(node, r);
    if (value != Register(r)) Emit(STEP(COPY, r, value));
    return Register(r);
  }
  // The program of the instructions compiled, which returns the value the last one leaves.
  PROGRAM* Link();

 private:
  void Commute();
  const Float_80* HeldCell() const;
  void TablePowers(const Float_80* held);
  std::vector<bool> FromLast() const;
  std::vector<bool> Entered() const;
  std::vector<bool> Stored(const std::vector<bool>& fromLast,
                           const std::vector<std::int32_t>& fromSaved) const;
  std::vector<std::int32_t> FromSaved(const std::vector<bool>& entered) const;
  std::int32_t Emit(const STEP& step) {
    if (step.Result + 1 > Registers) Registers = step.Result + 1;
    Steps.Append(step);
    return Steps.Last();
  }
  OPERAND Constant(Float_80 value) {
    Constants.Append(value);
    return {OPERAND::CONSTANT, Constants.Length() - 1, nullptr};
  }
  // The value of an argument that the tree reads before evaluating inner nodes: a variable is
  // read at once when something evaluated after it could change it.
  OPERAND ReadFirst(const FUNC_NODE* node, std::int32_t r, bool innerAfter) {
    const OPERAND value = Compile(node, r);
    if (value.Kind != OPERAND::CELL || !innerAfter) return value;
    return Into(node, r);
  }
  OPERAND Call(Float_80 (*function)(Float_80), const FUNC_NODE* argument, std::int32_t r) {
    STEP step(CALL, r, Compile(argument, r));
    step.Function = function;
    Emit(step);
    return Register(r);
  }
  void PatchJump(std::int32_t jump) {
    STEP step = Steps.Element(jump);
    step.Count = Steps.Last() + 1 - jump;
    Steps.ReplaceElement(jump, step);
  }
  OPERAND Chain(const FUNC_NODE* top, std::int32_t r);
  OPERAND PowerOf(const FUNC_NODE* node, std::int32_t r);
  OPERAND Accumulate(const FUNC_NODE* node, std::int32_t r, OPCODE op, Float_80 start);
  OPERAND LogarithmOf(const FUNC_NODE* node, std::int32_t r);
  OPERAND PolynomialOf(const FUNC_NODE* node, std::int32_t r);
  OPERAND CaseOf(const FUNC_NODE* node, std::int32_t r);
  OPERAND IntegralOf(const FUNC_NODE* node, std::int32_t r);

  open_vectors::VECTOR<STEP> Steps;
  open_vectors::VECTOR<Float_80> Constants;
  std::int32_t Registers = 0;
};

OPERAND COMPILER::Compile(const FUNC_NODE* node, std::int32_t r) {
  storage_pool::Validate(node);
  if (node->Kind == TKVARIABLE && node->Variable != nullptr) {
    return {OPERAND::CELL, 0, node->Variable};
  }
  if (node->Kind == TKCONST) return Constant(node->Value);
  const BUILTINS::BUILTIN builtin = BuiltinOf(node);
  const std::int32_t n = node->Arguments.Length();
  switch (builtin.Kind) {
    case KIND::SUM:
      return n == 2 ? Chain(node, r) : Accumulate(node, r, PLUS, +0.0L);
    case KIND::PRODUCT:
      return n == 2 ? Chain(node, r) : Accumulate(node, r, MULTIPLY, 1);
    case KIND::DIFFERENCE:
      if (n == 2) return Chain(node, r);
      if (n != 1) break;
      Emit(STEP(NEGATE, r, Compile(ArgumentOf(node, 1), r)));
      return Register(r);
    case KIND::QUOTIENT:
      if (n != 2) break;
      return Chain(node, r);
    case KIND::POWER:
      if (n != 2) break;
      return PowerOf(node, r);
    case KIND::ONE_ARGUMENT:
      if (n != 1) break;
      return Call(builtin.Function, ArgumentOf(node, 1), r);
    case KIND::LOGARITHM:
      if (n != 1 && n != 2) break;
      return LogarithmOf(node, r);
    case KIND::POLYNOMIAL:
      if (n < 1) break;
      return PolynomialOf(node, r);
    case KIND::CASE:
      if (n != 3) break;
      return CaseOf(node, r);
    case KIND::INTEGRAL:
      if (n != 4) break;
      return IntegralOf(node, r);
    case KIND::OTHER: break;
  }
  STEP step(TREE, r);
  step.Node = node;
  Emit(step);
  return Register(r);
}

// A chain of links, each the left operand of the next, in a loop from the innermost link
// outwards (the tree evaluation's order, whatever the chain's length): the left operand
// first unless it is a leaf, then the right one.
OPERAND COMPILER::Chain(const FUNC_NODE* top, std::int32_t r) {
  open_vectors::VECTOR<const FUNC_NODE*> links;
  const FUNC_NODE* node = top;
  do {
    links.Append(node);
    node = ArgumentOf(node, 1);
  } while (IsChainLink(node));
  OPERAND value = Compile(node, r);
  // A sum is never -0 (in the rounding mode the engine runs in), nor is a constant of the
  // other sign: adding +0 to either changes nothing.
  bool notMinusZero = value.Kind == OPERAND::CONSTANT &&
                      !std::signbit(Constants.Element(Constants.First() + value.Index));
  for (std::int32_t i = links.Last(); i >= links.First(); --i) {
    const FUNC_NODE* link = links.Element(i);
    const OPERAND right = Compile(ArgumentOf(link, 2), r + 1);
    OPCODE op = LinkOpcode(link);
    if (op == ADD && notMinusZero) op = ADD_TO_SUM;
    Emit(STEP(op, r, value, right));
    value = Register(r);
    notMinusZero = op == ADD || op == ADD_TO_SUM;
  }
  return value;
}

// The exponent first unless it is a leaf; whole constant exponents get their own instructions.
OPERAND COMPILER::PowerOf(const FUNC_NODE* node, std::int32_t r) {
  const FUNC_NODE* base = ArgumentOf(node, 1);
  const FUNC_NODE* exponent = ArgumentOf(node, 2);
  OPERAND a, b;
  if (IsLeaf(exponent)) {
    a = Compile(base, r);
    b = Compile(exponent, r + 1);
  } else {
    b = Compile(exponent, r + 1);
    a = Compile(base, r + 2);
  }
  STEP step(POWER, r, a, b);
  if (b.Kind == OPERAND::CONSTANT) {
    const Float_80 e = Constants.Element(Constants.First() + b.Index);
    if (e == 2) {
      step.Op = SQUARE;
    } else if (const int whole = BUILTINS::SmallWholeExponent(e)) {
      step.Op = WHOLE_POWER;
      step.Count = whole;
    }
  }
  Emit(step);
  return Register(r);
}

// "++" and "**" of other counts than two: from `start`, each argument applied in turn.
OPERAND COMPILER::Accumulate(const FUNC_NODE* node, std::int32_t r, OPCODE op, Float_80 start) {
  Emit(STEP(COPY, r, Constant(start)));
  for (std::int32_t i = 1; i <= node->Arguments.Length(); ++i) {
    Emit(STEP(op, r, Register(r), Compile(ArgumentOf(node, i), r + 1)));
  }
  return Register(r);
}

// The base (argument 2) before x.
OPERAND COMPILER::LogarithmOf(const FUNC_NODE* node, std::int32_t r) {
  if (node->Arguments.Length() == 1) {
    return Call(BUILTINS::NaturalLogarithm, ArgumentOf(node, 1), r);
  }
  const FUNC_NODE* x = ArgumentOf(node, 1);
  const OPERAND base = ReadFirst(ArgumentOf(node, 2), r, !IsLeaf(x));
  Emit(STEP(LOGARITHM, r, Compile(x, r + 1), base));
  return Register(r);
}

// x first, then the coefficients from the last by Horner's rule.
OPERAND COMPILER::PolynomialOf(const FUNC_NODE* node, std::int32_t r) {
  const std::int32_t n = node->Arguments.Length();
  bool innerAfter = false;
  for (std::int32_t i = 2; i <= n; ++i) innerAfter = innerAfter || !IsLeaf(ArgumentOf(node, i));
  const OPERAND x = ReadFirst(ArgumentOf(node, 1), r + 1, innerAfter);
  Emit(STEP(COPY, r, Constant(0)));
  for (std::int32_t i = n; i > 1; --i) {
    STEP step(HORNER, r, Register(r), Compile(ArgumentOf(node, i), r + 2));
    step.X = x;
    Emit(step);
  }
  return Register(r);
}

// The condition, then the chosen branch only.
OPERAND COMPILER::CaseOf(const FUNC_NODE* node, std::int32_t r) {
  const OPERAND condition = Compile(ArgumentOf(node, 1), r);
  const std::int32_t toOther = Emit(STEP(JUMP_UNLESS_POSITIVE, r, condition));
  Into(ArgumentOf(node, 2), r);
  const std::int32_t toEnd = Emit(STEP(JUMP, r));
  PatchJump(toOther);
  Into(ArgumentOf(node, 3), r);
  PatchJump(toEnd);
  return Register(r);
}

// The bounds, the variable as it is then and the limit in registers r .. r + 3; the integrand
// follows the INTEGRAL instruction and ends in a RETURN, which gives its value.
OPERAND COMPILER::IntegralOf(const FUNC_NODE* node, std::int32_t r) {
  Into(ArgumentOf(node, 2), r);
  Into(ArgumentOf(node, 3), r + 1);
  Emit(STEP(COPY, r + 2, {OPERAND::CELL, 0, &IntegrationCell()}));
  Into(ArgumentOf(node, 4), r + 3);
  const std::int32_t integral = Emit(STEP(INTEGRAL, r, Register(r)));
  Into(ArgumentOf(node, 1), r + 4);
  Emit(STEP(RETURN, r));
  STEP step = Steps.Element(integral);
  step.Count = Steps.Last() + 1 - integral;
  Steps.ReplaceElement(integral, step);
  return Register(r);
}

// Which instructions take A from the accumulator: those whose A is the register the
// instruction before them wrote, unless they are reached by a jump or start an integrand.
std::vector<bool> COMPILER::Entered() const {
  const std::int32_t length = Steps.Length();
  std::vector<bool> entered(std::size_t(length) + 1, false);
  for (std::int32_t i = 0; i < length; ++i) {
    const STEP step = Steps.Element(Steps.First() + i);
    if (step.Op == JUMP || step.Op == JUMP_UNLESS_POSITIVE || step.Op == INTEGRAL) {
      entered[std::size_t(i + step.Count)] = true;
      entered[std::size_t(i) + 1] = true;
    }
  }
  return entered;
}

std::vector<bool> COMPILER::FromLast() const {
  const std::int32_t length = Steps.Length();
  const std::vector<bool> entered = Entered();
  std::vector<bool> fromLast(std::size_t(length), false);
  for (std::int32_t i = 1; i < length; ++i) {
    const STEP before = Steps.Element(Steps.First() + i - 1);
    const STEP step = Steps.Element(Steps.First() + i);
    const bool leaves = before.Op <= HORNER || before.Op == TREE;
    fromLast[std::size_t(i)] = !entered[std::size_t(i)] && leaves &&
                               step.Op <= JUMP_UNLESS_POSITIVE && step.A == Register(before.Result);
  }
  return fromLast;
}

// Which instructions store their value: those up to COPY whose Result register some later
// instruction reads from memory before it is written again. Past a jump, a jump's target or
// the end of a part of the program the value is stored, whatever follows.
// For each instruction that takes B from the saved value, the instruction that leaves it there
// (-1 for none): B is a register that an instruction up to COPY wrote earlier in the same
// stretch of straight code, no instruction between them leaving its value in the saved value
// too, so that the pairs of writer and reader follow one another without overlapping.
std::vector<std::int32_t> COMPILER::FromSaved(const std::vector<bool>& entered) const {
  const std::int32_t length = Steps.Length();
  std::vector<std::int32_t> from(std::size_t(length), -1);
  std::int32_t lastReader = 0;  // the latest instruction chosen to read the saved value
  for (std::int32_t j = 0; j < length; ++j) {
    const STEP step = Steps.Element(Steps.First() + j);
    if (step.Op > LOGARITHM || step.B.Kind != OPERAND::REGISTER) continue;
    for (std::int32_t i = j - 1; i >= lastReader; --i) {
      const STEP writer = Steps.Element(Steps.First() + i);
      if (entered[std::size_t(i) + 1]) break;  // i + 1 .. j are not one stretch
      if (writer.Op > COPY && writer.Op != HORNER) break;
      if (writer.Op == HORNER && writer.Result == step.B.Index) break;
      if (writer.Result != step.B.Index) continue;
      // A later reader of the same value would find the saved value overwritten: it reads
      // the register, so the writer stores as well (Stored decides).
      from[std::size_t(j)] = i;
      lastReader = j;
      break;
    }
  }
  return from;
}

std::vector<bool> COMPILER::Stored(const std::vector<bool>& fromLast,
                                   const std::vector<std::int32_t>& fromSaved) const {
  const std::int32_t length = Steps.Length();
  std::vector<bool> stored(std::size_t(length), true);
  const auto reads = [&](const STEP& step, std::int32_t j, OPERAND r) {
    if (step.Op == INTEGRAL) {
      return r.Kind == OPERAND::REGISTER && step.A.Index <= r.Index && r.Index < step.A.Index + 4;
    }
    if (step.Op == RETURN || step.Op == POWERS) return false;
    const bool last = fromLast[std::size_t(j)];
    return (step.A == r && !last) || (step.B == r && fromSaved[std::size_t(j)] < 0) || (step.Op == HORNER && step.X == r);
  };
  for (std::int32_t i = 0; i < length; ++i) {
    const STEP step = Steps.Element(Steps.First() + i);
    if (step.Op > COPY) continue;  // HORNER's result waits in memory for the next step
    const OPERAND r = Register(step.Result);
    for (std::int32_t j = i + 1; j < length; ++j) {
      const STEP next = Steps.Element(Steps.First() + j);
      if (reads(next, j, r)) break;
      if (next.Op == RETURN) {  // which returns the value it finds in the accumulator
        stored[std::size_t(i)] = false;
        break;
      }
      if (next.Op >= JUMP_UNLESS_POSITIVE && next.Op != TREE) break;
      if (next.Result == step.Result) {
        stored[std::size_t(i)] = false;
        break;
      }
    }
  }
  return stored;
}

// A + B and A * B are the same as B + A and B * A: the value just left goes to A, and a
// constant to B, where it is read as a pair.
void COMPILER::Commute() {
  for (std::int32_t i = Steps.First(); i <= Steps.Last(); ++i) {
    STEP step = Steps.Element(i);
    const bool commutes =
        step.Op == ADD || step.Op == ADD_TO_SUM || step.Op == MULTIPLY || step.Op == PLUS;
    const bool lastToA = i > Steps.First() && Steps.Element(i - 1).Op <= HORNER &&
                         step.B == Register(Steps.Element(i - 1).Result);
    const bool constantToB = step.A.Kind == OPERAND::CONSTANT && step.B.Kind != OPERAND::CONSTANT;
    if (!commutes || !(lastToA || constantToB)) continue;
    if (step.Op == ADD_TO_SUM) step.Op = ADD;  // B may be -0
    std::swap(step.A, step.B);
    Steps.ReplaceElement(i, step);
  }
}

// The cell the instructions read most as A or B, if they read it more than once; nullptr
// when something could change a cell during a run.
const Float_80* COMPILER::HeldCell() const {
  struct COUNT {
    const Float_80* Cell;
    std::int32_t Reads;
  };
  std::vector<COUNT> counts;
  const auto count = [&](const OPERAND& o) {
    if (o.Kind != OPERAND::CELL) return;
    for (COUNT& c : counts) {
      if (c.Cell == o.Cell) {
        ++c.Reads;
        return;
      }
    }
    counts.push_back({o.Cell, 1});
  };
  for (std::int32_t i = Steps.First(); i <= Steps.Last(); ++i) {
    const STEP step = Steps.Element(i);
    if (step.Op == INTEGRAL || step.Op == TREE) return nullptr;
    count(step.A);
    count(step.B);
  }
  const COUNT* most = nullptr;
  for (const COUNT& c : counts) {
    if (most == nullptr || c.Reads > most->Reads) most = &c;
  }
  return most == nullptr || most->Reads < 2 ? nullptr : most->Cell;
}

// Whole powers of the held variable, when there are several, computed together at the start
// of a run: a power by squaring passes through the partial powers of every prefix of its
// exponent's bits, which the others share (x^4 is x^2 squared, x^8 x^4 squared, x^5 x^4 times
// x), so each partial power is computed once, by the same steps as alone, and gives the same
// bits. Nothing changes the held variable during a run, so the table holds what each power
// would compute where it stands; outside the range of bases that need no care the powers
// compute alone as before.
void COMPILER::TablePowers(const Float_80* held) {
  if (held == nullptr) return;
  const auto tabled = [&](const STEP& step) {
    return step.Op == WHOLE_POWER && step.A == OPERAND{OPERAND::CELL, 0, held};
  };
  std::uint64_t mask = 0;
  std::int32_t powers = 0, highest = 0;
  for (std::int32_t i = Steps.First(); i <= Steps.Last(); ++i) {
    const STEP step = Steps.Element(i);
    if (!tabled(step)) continue;
    mask |= std::uint64_t{1} << (step.Count - 1);
    highest = std::max(highest, step.Count);
    ++powers;
  }
  if (powers < 2) return;
  const std::int32_t table = Registers;
  Registers = table + highest + 1;
  open_vectors::VECTOR<STEP> steps;
  STEP first(POWERS, table);
  first.Mask = mask;
  steps.Append(first);
  for (std::int32_t i = Steps.First(); i <= Steps.Last(); ++i) {
    STEP step = Steps.Element(i);
    if (tabled(step)) {
      step.Op = TABLED_POWER;
      step.X = Register(table + step.Count);
    }
    steps.Append(step);
  }
  Steps = std::move(steps);
}

PROGRAM* COMPILER::Link() {
  Emit(STEP(RETURN, 0));
  Commute();
  const Float_80* const heldCell = HeldCell();
  TablePowers(heldCell);
  const std::int32_t length = Steps.Length();
  const std::int32_t slots = Constants.Length() + Registers;
  const std::size_t slotsAt =
      RoundUp(CODE_AT + sizeof(INSTRUCTION) * std::size_t(length), alignof(Float_80));
  const std::size_t bytes = slotsAt + sizeof(Float_80) * std::size_t(slots);
  void* block = storage_pool::Allocate(bytes, PROGRAM_ALIGNMENT);
  auto* program = ::new (block) PROGRAM();
  program->Length = length;
  program->Bytes = bytes;
  program->Slots = reinterpret_cast<Float_80*>(static_cast<char*>(block) + slotsAt);
  program->Held = heldCell;
  for (std::int32_t i = 0; i < slots; ++i) {
    const bool constant = i < Constants.Length();
    ::new (program->Slots + i) Float_80(constant ? Constants.Element(Constants.First() + i) : 0);
  }
  const auto address = [&](const OPERAND& o) -> Float_80* {
    switch (o.Kind) {
      case OPERAND::REGISTER: return program->Slots + Constants.Length() + o.Index;
      case OPERAND::CONSTANT: return program->Slots + o.Index;
      case OPERAND::CELL: break;
    }
    return const_cast<Float_80*>(o.Cell);
  };
  const auto held = [&](const OPERAND& o) {
    return o.Kind == OPERAND::CELL && o.Cell == program->Held;
  };
  const std::vector<bool> fromLast = FromLast();
  const std::vector<bool> entered = Entered();
  const std::vector<std::int32_t> fromSaved = FromSaved(entered);
  const std::vector<bool> stored = Stored(fromLast, fromSaved);
  std::vector<bool> saves(std::size_t(length), false);
  for (const std::int32_t i : fromSaved) {
    if (i >= 0) saves[std::size_t(i)] = true;
  }
  for (std::int32_t i = 0; i < length; ++i) {
    const STEP step = Steps.Element(Steps.First() + i);
    INSTRUCTION& instruction = *::new (program->Code() + i) INSTRUCTION();
    std::uint8_t a = A_MEMORY, b = B_MEMORY;
    if (step.Op <= JUMP_UNLESS_POSITIVE && fromLast[std::size_t(i)]) a = A_LAST;
    if (step.Op <= COPY && a == A_MEMORY && held(step.A)) a = A_HELD;
    if (step.Op <= LOGARITHM && held(step.B)) b = B_HELD;
    if (step.Op <= LOGARITHM && step.B.Kind == OPERAND::CONSTANT) {
      const PAIR pair = SplitToDoubles(Constants.Element(Constants.First() + step.B.Index));
      if (pair.Exact) {
        b = B_PAIR;
        instruction.Hi = pair.Hi;
        instruction.Lo = pair.Lo;
      }
    }
    if (fromSaved[std::size_t(i)] >= 0) b = B_SAVED;
    const bool store = step.Op > COPY || stored[std::size_t(i)];
    std::uint8_t leave = saves[std::size_t(i)] ? (store ? SAVE_AND_STORE : SAVE)
                                                : (store ? STORE : KEEP);
    if (leave == KEEP && i + 1 < length && !entered[std::size_t(i) + 1] &&
        Steps.Element(Steps.First() + i + 1).Op == RETURN) {
      leave = GIVE;
    }
    instruction.Op = Code(step.Op, a, b, step.Op > COPY ? std::uint8_t{STORE} : leave);
    instruction.Count = step.Count;
    instruction.Result = address(Register(step.Result));
    instruction.A = address(step.A);
    instruction.B = address(step.B);
    if (step.Op == TREE) {
      instruction.Node = step.Node;
    } else if (step.Op == HORNER || step.Op == TABLED_POWER) {
      instruction.X = address(step.X);
    } else if (step.Op == POWERS) {
      instruction.Mask = step.Mask;
    } else if (step.Op == CALL) {
      instruction.Function = step.Function;
    }
  }
  // Fusions, with the instructions left in place for the second to be stepped over.
  INSTRUCTION* const code = program->Code();
  for (std::int32_t i = 0; i + 1 < length; ++i) {
    const std::uint16_t first = code[i].Op, second = code[i + 1].Op;
    const std::uint8_t op = OpcodeOf(second);
    if (OpcodeOf(first) != MULTIPLY || LeaveOf(first) != KEEP || entered[std::size_t(i) + 1] ||
        (op != ADD && op != PLUS) || AOf(second) != A_LAST || BOf(second) != B_SAVED) {
      continue;
    }
    code[i].Op = Code(op == ADD ? MULTIPLY_ADD : MULTIPLY_PLUS, AOf(first), BOf(first),
                      LeaveOf(second));
    ++i;
  }
  return program;
}

Float_80 TreeValue(const FUNC_NODE* node) { return EvaluateValidated(node); }

// The powers below take BUILTINS::WholePower's steps (SquarePair, MultiplyPair) exactly.
// The powers n of the base whose bits n - 1 are set in the mask into out[n], for a base that
// WholePower takes through its loop with no care for the range (2^-250 .. 2^250, positive),
// the partial power of each prefix of their exponents computed once; false for other bases.
[[gnu::noinline]] bool TabulatePowers(Float_80 base, std::uint64_t mask, Float_80* out) {
  if (!(base >= 0x1p-250L && base < 0x1p250L)) return false;
  std::uint64_t needed = mask;  // bit m - 1 for the partial power m
  const int highest = 64 - std::countl_zero(mask);
  for (int m = highest; m >= 4; --m) {
    if ((needed >> (m - 1)) & 1) needed |= std::uint64_t{1} << ((m >> 1) - 1);
  }
  const DOUBLE_80 split = Split(base);
  const double splitHi = double(split.Hi), splitLo = double(split.Lo);
  if (highest <= 8) {
    // Every partial power to the eighth, written out so that they pass through no table: a
    // chain of 80-bit stores and loads of one address waits for each store.
    // In an order that keeps few pairs alive at once.
    const auto give = [&](int m, DOUBLE_80 r) {
      if ((mask >> (m - 1)) & 1) out[m] = r.Hi + r.Lo;
    };
    const DOUBLE_80 p2 = SquarePair({base, 0});
    give(2, p2);
    const DOUBLE_80 p3 = MultiplyPair(p2, base, {splitHi, splitLo});
    give(3, p3);
    const DOUBLE_80 p4 = SquarePair(p2);
    give(4, p4);
    give(5, MultiplyPair(p4, base, {splitHi, splitLo}));
    give(8, SquarePair(p4));
    const DOUBLE_80 p6 = SquarePair(p3);
    give(6, p6);
    give(7, MultiplyPair(p6, base, {splitHi, splitLo}));
    return true;
  }
  DOUBLE_80 partial[BUILTINS::LARGEST_WHOLE_EXPONENT + 1];
  partial[1] = {base, 0};
  for (int m = 2; m <= highest; ++m) {
    if (!((needed >> (m - 1)) & 1)) continue;
    DOUBLE_80 r = SquarePair(partial[m >> 1]);
    if (m & 1) r = MultiplyPair(r, base, {splitHi, splitLo});
    partial[m] = r;
    if ((mask >> (m - 1)) & 1) out[m] = r.Hi + r.Lo;
  }
  return true;
}

// Runs instructions from pc to the next RETURN and returns the value the last one left, the
// held variable's value being the pair given. The
// cases of each opcode with its forms are written out by these macros.
#define A_0 (*pc->A)
#define A_1 last
#define A_2 Sum(heldHi, heldLo)
#define B_0 (*pc->B)
#define B_1 Sum(heldHi, heldLo)
#define B_2 Sum(pc->Hi, pc->Lo)
#define B_3 saved
#define LEAVE_0(VALUE) *pc->Result = last = (VALUE)
#define LEAVE_1(VALUE) last = (VALUE)
#define LEAVE_2(VALUE) saved = last = (VALUE)
#define LEAVE_3(VALUE) *pc->Result = saved = last = (VALUE)
#define LEAVE_4(VALUE) return (VALUE)
#define FORM(OPCODE, A, B, LEAVE, VALUE)                     \
  case OPCODE + OPCODES * (A + 3 * B + 12 * LEAVE): {       \
    [[maybe_unused]] const Float_80 a = A_##A;                \
    [[maybe_unused]] const Float_80 b = B_##B;                \
    pc += Fused(OPCODE) ? 1 : 0;                              \
    LEAVE_##LEAVE(VALUE);                                     \
    ++pc;                                                     \
    continue;                                                 \
  }
#define FORMS_OF_A(OPCODE, B, LEAVE, VALUE) \
  FORM(OPCODE, 0, B, LEAVE, VALUE)          \
  FORM(OPCODE, 1, B, LEAVE, VALUE)          \
  FORM(OPCODE, 2, B, LEAVE, VALUE)
#define LEAVES(OPCODE, B, VALUE)        \
  FORMS_OF_A(OPCODE, B, 0, VALUE)       \
  FORMS_OF_A(OPCODE, B, 1, VALUE)       \
  FORMS_OF_A(OPCODE, B, 2, VALUE)       \
  FORMS_OF_A(OPCODE, B, 3, VALUE)       \
  FORMS_OF_A(OPCODE, B, 4, VALUE)
#define WITH_A(OPCODE, VALUE) LEAVES(OPCODE, 0, VALUE)
#define WITH_A_AND_B(OPCODE, VALUE) \
  WITH_A(OPCODE, VALUE)             \
  LEAVES(OPCODE, 1, VALUE)          \
  LEAVES(OPCODE, 2, VALUE)          \
  LEAVES(OPCODE, 3, VALUE)

Float_80 Run(const INSTRUCTION* pc, double heldHi, double heldLo);

// The loop, written once into RunProgram and once into Run for the parts it calls.
[[gnu::always_inline]] inline Float_80 RunLoop(const INSTRUCTION* pc, const double heldHi,
                                               const double heldLo) {
  Float_80 last = 0;
  Float_80 saved = 0;
  bool powers = false;  // POWERS has filled its table
  for (;;) {
    switch (pc->Op) {
      WITH_A_AND_B(ADD, BUILTINS::Add(a, b))
      WITH_A_AND_B(ADD_TO_SUM, a + b)
      WITH_A_AND_B(SUBTRACT, a - b)
      WITH_A_AND_B(MULTIPLY, a * b)
      WITH_A_AND_B(DIVIDE, a / b)
      WITH_A_AND_B(PLUS, a + b)
      WITH_A_AND_B(MULTIPLY_ADD, BUILTINS::Add(a * b, saved))
      WITH_A_AND_B(MULTIPLY_PLUS, a * b + saved)
      WITH_A_AND_B(POWER, BUILTINS::FastPower(a, b))
      WITH_A_AND_B(LOGARITHM, BUILTINS::LogarithmToBase(a, b))
      WITH_A(SQUARE, a > 0 ? a * a : Power(a, 2))
      WITH_A(WHOLE_POWER, a > 0 ? BUILTINS::WholePower(a, pc->Count) : Power(a, *pc->B))
      WITH_A(TABLED_POWER, powers ? *pc->X
                                  : a > 0 ? BUILTINS::WholePower(a, pc->Count) : Power(a, *pc->B))
      WITH_A(NEGATE, -a)
      WITH_A(CALL, pc->Function(a))
      WITH_A(COPY, a)
      case Code(HORNER, A_MEMORY, B_MEMORY, STORE):
        *pc->Result = last = *pc->A * *pc->X + *pc->B;
        ++pc;
        continue;
      case Code(HORNER, A_LAST, B_MEMORY, STORE):
        *pc->Result = last = last * *pc->X + *pc->B;
        ++pc;
        continue;
      case Code(JUMP_UNLESS_POSITIVE, A_MEMORY, B_MEMORY, STORE):
        pc += *pc->A > 0 ? 1 : pc->Count;
        continue;
      case Code(JUMP_UNLESS_POSITIVE, A_LAST, B_MEMORY, STORE):
        pc += last > 0 ? 1 : pc->Count;
        continue;
      case JUMP:
        pc += pc->Count;
        continue;
      case POWERS:
        powers = TabulatePowers(Sum(heldHi, heldLo), pc->Mask, pc->Result);
        ++pc;
        continue;
      case INTEGRAL: {
        const Float_80* in = pc->A;
        const INSTRUCTION* integrand = pc + 1;
        *pc->Result = last = BUILTINS::Integrate(in[0], in[1], in[2], in[3],
                                                 [integrand] { return Run(integrand, 0, 0); });
        pc += pc->Count;
        continue;
      }
      case TREE:
        *pc->Result = last = TreeValue(pc->Node);
        ++pc;
        continue;
      case RETURN: return last;
      // Link gives no other codes: the dispatch needs no range check.
      default: __builtin_unreachable();
    }
  }
}

// Each instruction steps on and jumps back to the dispatch itself: merged into one block, as
// the compiler would otherwise merge them, that is a third jump an instruction.
#if defined(__clang__)
#define RUN_ATTRIBUTES gnu::noinline
#else
#define RUN_ATTRIBUTES gnu::noinline, gnu::optimize("no-crossjumping")
#endif
[[RUN_ATTRIBUTES]] Float_80 Run(const INSTRUCTION* pc, const double heldHi, const double heldLo) {
  return RunLoop(pc, heldHi, heldLo);
}
#undef RUN_ATTRIBUTES

#undef WITH_A_AND_B
#undef WITH_A
#undef LEAVES
#undef FORMS_OF_A
#undef FORM
#undef LEAVE_4
#undef LEAVE_3
#undef LEAVE_2
#undef LEAVE_1
#undef LEAVE_0
#undef B_3
#undef B_2
#undef B_1
#undef B_0
#undef A_2
#undef A_1
#undef A_0

// Marks a program as running for the duration of a run.
class RUNNING {
 public:
  explicit RUNNING(PROGRAM* program) noexcept : Program(program) { Program->Running = true; }
  RUNNING(const RUNNING&) = delete;
  RUNNING& operator=(const RUNNING&) = delete;
  ~RUNNING() { Program->Running = false; }

 private:
  PROGRAM* Program;
};

}  // namespace

PROGRAM* CompileProgram(const FUNC_NODE* root) {
  if (root == nullptr) return nullptr;
  COMPILER compiler;
  compiler.Into(root, 0);
  return compiler.Link();
}

PROGRAM* FreeProgram(PROGRAM* program) {
  if (program == nullptr) return nullptr;
  const std::size_t bytes = program->Bytes;
  program->~PROGRAM();
  storage_pool::Deallocate(program, bytes, PROGRAM_ALIGNMENT);
  return nullptr;
}

Float_80 RunProgram(PROGRAM* program, const FUNC_NODE* root) {
  storage_pool::Validate(program);
  if (program->Running) [[unlikely]] return Evaluate(root);
  PAIR held;
  if (program->Held != nullptr) {
    held = ReadPair(program->Held);
    // A value no pair holds: the tree evaluation reads it as it is.
    if (!held.Exact) [[unlikely]] return Evaluate(root);
  }
  const RUNNING running(program);
  return Run(program->Code(), held.Hi, held.Lo);
}

std::int32_t ProgramLength(const PROGRAM* program) {
  storage_pool::Validate(program);
  return program->Length;
}

}  // namespace FUNC_LIB::F80_PARSER
