// The expression engine's data model, tokenizer and parser, made concrete for Float_80:
// dictionary entries and tree nodes (FUNC_NODE), the dictionary (FUNC_DICTIONARY), function
// trees and their evaluation, and the parse results PARSED_FUNCTION (one expression) and
// FUNC_LIST (the expressions of one text). Every heap object comes from the checked storage
// pool and is validated before use.
#pragma once

#include <engine/dictionaries.h>
#include <engine/float_80.h>
#include <engine/named_error.h>
#include <engine/open_vectors.h>
#include <engine/storage_pool.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace FUNC_LIB::F80_PARSER {

enum TOKEN_KIND : std::uint8_t {
  TKMIN,
  TKEMPTY,
  TKCONST,
  TKVARIABLE,
  TKOPEN_BRACKET,
  TKCLOSE_BRACKET,
  TKFUNC,
  TKDELIMITER,
  TKOPERATOR,
  TKMAX,
};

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
struct EVALUE : NAMED<"EVALUE"> {};

struct FUNC_NODE;
using FUNC_TREE_VECTORS = open_vectors::VECTOR<FUNC_NODE*>;
using KEY_BASED_VECTORS = open_vectors::VECTOR<char>;

// An evaluator computes a node's value from the node's argument subtrees, evaluating what it
// needs with Evaluate(arguments.Element(i)), i from 1.
using EVALUATOR = Float_80 (*)(const FUNC_TREE_VECTORS& arguments);

inline constexpr std::int32_t UNBOUNDED_ARGS = 2147483647;

// Counted errors. The drawing and the value table only count a failed sample as NaN, and
// unwinding an exception per sample outside a function's domain costs far more than the sample:
// while CountedErrors points at a status, the built-ins store the first EARGUMENT, EPOLE or
// EFUNCTION there and return NaN instead of raising it. PARSED_FUNCTION::EvaluateCounted sets
// it; PARSED_FUNCTION::Evaluate clears it for its own duration, so an evaluation started inside
// a counted one still raises.
enum EVAL_STATUS : std::uint8_t {
  ESOK,
  ESARGUMENT,
  ESPOLE,
  ESFUNCTION,
};

inline EVAL_STATUS* CountedErrors = nullptr;

// Points CountedErrors at `status` (or at nothing) until the end of its scope.
class COUNTED_ERRORS {
 public:
  explicit COUNTED_ERRORS(EVAL_STATUS* status) noexcept : Saved(CountedErrors) {
    CountedErrors = status;
  }
  COUNTED_ERRORS(const COUNTED_ERRORS&) = delete;
  COUNTED_ERRORS& operator=(const COUNTED_ERRORS&) = delete;
  ~COUNTED_ERRORS() { CountedErrors = Saved; }

 private:
  EVAL_STATUS* Saved;
};

struct COUNTED_VALUE {
  Float_80 Value = 0;  // NaN unless Status is ESOK
  EVAL_STATUS Status = ESOK;
};

// A dictionary entry, a token, or a node of a function tree. Copies copy Name and Description
// and give the copy its own Arguments storage with the same child references; destroying a
// record releases its own storage, never the children.
struct FUNC_NODE {
  KEY_BASED_VECTORS Name;         // for a number literal: its characters at their text positions
  KEY_BASED_VECTORS Description;  // UTF-8; "const" for number literals
  TOKEN_KIND Kind = TKMIN;
  Float_80 Value = 0;             // TKCONST
  Float_80* Variable = nullptr;   // TKVARIABLE: storage owned by the registrant
  EVALUATOR Evaluator = nullptr;  // TKFUNC, TKOPERATOR
  FUNC_TREE_VECTORS Arguments;    // owning child references in a tree, index base 1
  std::int32_t Priority = 0;      // TKOPERATOR: larger binds tighter
  bool Prefix = false;            // TKOPERATOR: may stand before a single operand
  bool RightAssoc = false;        // TKOPERATOR: chains group to the right
  std::int32_t MinArgs = 0;       // TKFUNC
  std::int32_t MaxArgs = 0;       // TKFUNC; UNBOUNDED_ARGS means no upper bound
};

using FUNC_DICTIONARY = dictionaries::DICTIONARY<FUNC_NODE>;

// Byte vectors to and from std::string; ToText gives positions first .. first + size - 1.
KEY_BASED_VECTORS ToText(std::string_view text, std::int32_t first = 1);
std::string ToString(const KEY_BASED_VECTORS& text);

// Tree operations. A node of a tree owns its children; FreeTree releases a whole subtree and
// returns nullptr for the caller to store back; CloneTree is a deep copy. Both walk the chain of
// first arguments in a loop, so the stack they need grows with the nesting of the other
// arguments only (a flat sum costs no depth). Each raises the pool's error for a node that is
// not a live pool block.
FUNC_NODE* NewNode(const FUNC_NODE& record);
// The same taking over the record's storage (a number literal the tokenizer built).
FUNC_NODE* NewNode(FUNC_NODE&& record);
FUNC_NODE* FreeTree(FUNC_NODE* node);
FUNC_NODE* CloneTree(const FUNC_NODE* node);

[[noreturn, gnu::cold]] void RaiseBadNode(const FUNC_NODE* node);

// The value of a tree: TKCONST gives Value, TKVARIABLE the value its Variable holds now,
// TKFUNC and TKOPERATOR what Evaluator returns. nullptr and any other kind raise EVALUE;
// errors of evaluators pass through unchanged.
[[gnu::always_inline, gnu::hot]] inline Float_80 EvaluateValidated(const FUNC_NODE* node);

[[gnu::always_inline, gnu::hot]] inline Float_80 Evaluate(const FUNC_NODE* node) {
  if (!storage_pool::IsLive(node)) [[unlikely]] RaiseBadNode(node);
  return EvaluateValidated(node);
}

// Evaluate of a node the caller has just validated through the pool.
inline Float_80 EvaluateValidated(const FUNC_NODE* node) {
  if (node->Kind == TKVARIABLE && node->Variable != nullptr) return *node->Variable;
  if (node->Kind == TKCONST) return node->Value;
  if ((node->Kind == TKOPERATOR || node->Kind == TKFUNC) && node->Evaluator != nullptr) [[likely]] {
    return node->Evaluator(node->Arguments);
  }
  RaiseBadNode(node);
}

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

// The tokenizer's state during one PARSED_FUNCTION::Parse, shared with the parser.
struct PARSE_CONTEXT {
  // The current token: the dictionary's own entry, or Literal for a number, so that reading a
  // token copies nothing (a separator costs no allocation).
  const FUNC_NODE* Token = nullptr;
  FUNC_NODE Literal;                     // the last number literal read, until a node takes it
  std::int32_t Start = 0;                // where this Parse began
  PARSED_FUNCTION* Target = nullptr;     // receives the failure details
  const KEY_BASED_VECTORS* Text = nullptr;
  const FUNC_DICTIONARY* Dictionary = nullptr;
  std::int32_t Pos = 0;                  // just after the current token
  std::int32_t TokenStart = 0;           // where the scan for the current token began
  bool HaveToken = false;
  bool AnyToken = false;
  std::int32_t Depth = 0;                // nesting of the parser's calls

  [[noreturn]] void Fail(PARSE_RESULT result);
  [[noreturn]] void FailCount(std::int32_t count, std::int32_t min, std::int32_t max);
};

// Deeper nesting of brackets, calls, prefix operators or right operands is a parse error; a
// chain of left-associative operators (1+2-3+...) is not nesting and has no limit.
inline constexpr std::int32_t MAX_NESTING = 1000;

// Reads the token after Pos into Token (separators skipped); false when none starts there.
bool GetToken(PARSE_CONTEXT& context);

struct NUMBER_SCAN {
  std::int32_t End = 0;  // equals the start when there is no literal
  Float_80 Value = 0;
};
// Reads a number literal at the position; positions past the text read as NUL.
NUMBER_SCAN ScanNumber(const KEY_BASED_VECTORS& text, std::int32_t position);

}  // namespace FUNC_LIB::F80_PARSER
