// The parser: reads expressions of a text (the tokenizer's tokens) into function trees, as one
// PARSED_FUNCTION per expression and a FUNC_LIST for the expressions of one text, and evaluates
// them through their compiled programs. Made concrete for Float_80. This header includes the
// units below it: number text, trees, tokenizer, and the errors of arithmetic.h.
#pragma once

#include <engine/arithmetic.h>
#include <engine/float_80.h>
#include <engine/named_error.h>
#include <engine/number_text.h>
#include <engine/tokenizer.h>
#include <engine/trees.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace FUNC_LIB::F80_PARSER {

enum PARSE_RESULT : std::uint8_t {
  PEALL_CORRECT,
  PETOKEN,
  PEBRACKETS,
  PEARG_COUNT,
  PEUNDEFINED,
};

// Count, Min and Max are written only together with PEARG_COUNT.
struct PARSE_ERROR {
  PARSE_RESULT Result = PEALL_CORRECT;
  std::int32_t Count = 0;
  std::int32_t Min = 0;
  std::int32_t Max = 0;
};

struct EPARSER : NAMED<"EPARSER"> {};

struct COUNTED_VALUE {
  Float_80 Value = 0;  // NaN unless Status is ESOK
  EVAL_STATUS Status = ESOK;
};

// The compiled program of a tree (engine/programs.h): its value is the tree's.
class PROGRAM;
Float_80 RunProgram(PROGRAM* program, const FUNC_NODE* root);

struct PARSE_END {
  std::int32_t End = 0;   // position after the expression and the separators that follow it
  bool AnyToken = false;  // at least one token was read
};

// One parsed expression. Empty (no tree) or parsed; a failing Parse leaves it empty, fills
// ErrorInfo and keeps the Text of the previous success. Its tree is compiled once into a
// program, which its evaluations run: same bits, errors and counts as the tree evaluation.
class PARSED_FUNCTION {
 public:
  PARSED_FUNCTION() noexcept = default;
  PARSED_FUNCTION(const PARSED_FUNCTION& other);
  PARSED_FUNCTION(PARSED_FUNCTION&& other) noexcept;
  PARSED_FUNCTION& operator=(const PARSED_FUNCTION& other);
  PARSED_FUNCTION& operator=(PARSED_FUNCTION&& other) noexcept;
  ~PARSED_FUNCTION();

  // Reads one expression of `text` from `start`; raises EPARSER.
  PARSE_END Parse(const KEY_BASED_VECTORS& text, const FUNC_DICTIONARY& dictionary,
                  std::int32_t start);
  // Raises EVALUE when there is no tree; errors of evaluators pass through.
  Float_80 Evaluate() const {
    const COUNTED_ERRORS raised(nullptr);
    return Value();
  }
  // The same with EARGUMENT, EPOLE and EFUNCTION of the built-ins returned as Status instead
  // of raised; every other error (EVALUE, the pool's) is raised as by Evaluate.
  COUNTED_VALUE EvaluateCounted() const {
    EVAL_STATUS status = ESOK;
    const COUNTED_ERRORS counted(&status);
    const Float_80 value = Value();
    if (status != ESOK) [[unlikely]] {
      return {std::numeric_limits<Float_80>::quiet_NaN(), status};
    }
    return {value, ESOK};
  }
  // The expression as last parsed successfully, surrounding separators included.
  std::string Text() const { return ToString(TextBytes); }
  // The same with its positions in the parsed text.
  const KEY_BASED_VECTORS& TextVector() const { return TextBytes; }
  PARSE_ERROR ErrorInfo() const { return Error; }
  const FUNC_NODE* Tree() const { return Root; }
  const PROGRAM* Program() const { return Compiled; }

 private:
  friend struct PARSE_CONTEXT;
  Float_80 Value() const {
    if (Compiled == nullptr) return F80_PARSER::Evaluate(Root);
    return RunProgram(Compiled, Root);
  }

  KEY_BASED_VECTORS TextBytes;
  PARSE_ERROR Error;
  FUNC_NODE* Root = nullptr;
  PROGRAM* Compiled = nullptr;  // nullptr without a tree
};

struct FUNC_LIST_ITEM {
  PARSED_FUNCTION Function;
  FUNC_LIST_ITEM* Next = nullptr;
};

// The expressions read from one text, in text order. After a failing Parse it holds the
// expressions read before the failing one.
class FUNC_LIST {
 public:
  using VISITOR = std::function<bool(PARSED_FUNCTION& function, std::int32_t ordinal)>;

  FUNC_LIST() noexcept = default;
  FUNC_LIST(const FUNC_LIST& other);
  FUNC_LIST(FUNC_LIST&& other) noexcept;
  FUNC_LIST& operator=(const FUNC_LIST& other);
  FUNC_LIST& operator=(FUNC_LIST&& other) noexcept;
  ~FUNC_LIST();

  // Reads every expression of `text` from `start`. The text ends with one NUL byte (which no
  // entry matches); text other than separators left before it raises EPARSER with PEUNDEFINED.
  // Returns the end position; raises EPARSER.
  std::int32_t Parse(const KEY_BASED_VECTORS& text, const FUNC_DICTIONARY& dictionary,
                     std::int32_t start);
  // The same for a user's text at positions first .. first + size - 1; the terminating NUL is
  // appended unless the text already ends with one.
  std::int32_t Parse(std::string_view text, const FUNC_DICTIONARY& dictionary,
                     std::int32_t first = 1);
  PARSE_ERROR ErrorInfo() const { return Error; }
  std::int32_t Count() const { return ItemCount; }
  // visitor(function, ordinal) from the first item on, ordinals from 1, until it returns false.
  void ForEach(const VISITOR& visitor);

 private:
  void Clear();
  void AppendItem(FUNC_LIST_ITEM* item);

  std::int32_t ItemCount = 0;
  PARSE_ERROR Error;
  FUNC_LIST_ITEM* Head = nullptr;
  FUNC_LIST_ITEM* Tail = nullptr;
};

// The state of one PARSED_FUNCTION::Parse: the tokenizer's cursor and the parser's own.
struct PARSE_CONTEXT : TOKEN_CURSOR {
  std::int32_t Start = 0;                // where this Parse began
  PARSED_FUNCTION* Target = nullptr;     // receives the failure details
  std::int32_t Depth = 0;                // nesting of the parser's calls

  [[noreturn]] void Fail(PARSE_RESULT result);
  [[noreturn]] void FailCount(std::int32_t count, std::int32_t min, std::int32_t max);
};

// Deeper nesting of brackets, calls, prefix operators or right operands is a parse error; a
// chain of left-associative operators (1+2-3+...) is not nesting and has no limit.
inline constexpr std::int32_t MAX_NESTING = 1000;

}  // namespace FUNC_LIB::F80_PARSER
