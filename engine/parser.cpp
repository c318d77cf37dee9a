#include <engine/func_lib.h>
#include <engine/parser.h>
#include <engine/programs.h>

#include <climits>
#include <memory>
#include <span>

namespace FUNC_LIB::F80_PARSER {
namespace {

bool IsInner(TOKEN_KIND kind) { return kind == TKFUNC || kind == TKOPERATOR; }

struct TREE_FREE {
  void operator()(FUNC_NODE* node) const { FreeTree(node); }
};
using TREE = std::unique_ptr<FUNC_NODE, TREE_FREE>;

// The characters from .. to of a text as a vector with those positions.
KEY_BASED_VECTORS Slice(const KEY_BASED_VECTORS& text, std::int32_t from, std::int32_t to) {
  if (to < from) return KEY_BASED_VECTORS::ToVector({}, from);
  const char* first = text.Data() + (from - text.First());
  return KEY_BASED_VECTORS::ToVector(std::span<const char>(first, static_cast<std::size_t>(to - from + 1)), from);
}

char CharAt(const KEY_BASED_VECTORS& text, std::int32_t i) {
  return i >= text.First() && i <= text.Last() ? text.Element(i) : '\0';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal exponent digits; beyond the 32-bit range the exponent saturates.
std::int32_t ScanExponent(const KEY_BASED_VECTORS& text, std::int32_t& i) {
  std::int32_t e = 0;
  for (char c; IsDigit(c = CharAt(text, i)); ++i) {
    const int digit = c - '0';
    e = e > (INT32_MAX - digit) / 10 ? INT32_MAX : e * 10 + digit;
  }
  return e;
}

FUNC_NODE LiteralToken(const KEY_BASED_VECTORS& text, std::int32_t from, const NUMBER_SCAN& scan) {
  FUNC_NODE token;
  token.Name = Slice(text, from, scan.End - 1);
  token.Description = ToText("const");
  token.Kind = TKCONST;
  token.Value = scan.Value;
  return token;
}

void Accept(PARSE_CONTEXT& c, const FUNC_NODE* token, std::int32_t end) {
  c.Token = token;
  c.TokenStart = c.Pos;
  c.Pos = end;
  c.AnyToken = true;
}

// Counts the parser's nesting; too deep is a parse error before the stack runs out.
class NESTING {
 public:
  explicit NESTING(PARSE_CONTEXT& context) : Context(context) {
    if (++Context.Depth > MAX_NESTING) {
      --Context.Depth;
      Context.Fail(Context.Token->Kind == TKOPEN_BRACKET ? PEBRACKETS : PETOKEN);
    }
  }
  NESTING(const NESTING&) = delete;
  NESTING& operator=(const NESTING&) = delete;
  ~NESTING() { --Context.Depth; }

 private:
  PARSE_CONTEXT& Context;
};

// A node for the current token; a number literal hands over its storage.
TREE TokenNode(PARSE_CONTEXT& c) {
  if (c.Token == &c.Literal) return TREE(NewNode(std::move(c.Literal)));
  return TREE(NewNode(*c.Token));
}

// An operator node with its argument slots allocated at once, all empty.
TREE OperatorNode(const FUNC_NODE& op, std::int32_t arity) {
  TREE node(NewNode(op));
  node->Arguments.SetLength(arity);
  return node;
}

// Puts child into argument slot i of parent, which owns it from then on, even if it is empty.
void Adopt(TREE& parent, std::int32_t i, TREE child) {
  storage_pool::Validate(parent.get());
  parent->Arguments.ReplaceElement(parent->Arguments.First() + i - 1, child.release());
}

TREE ParseExpr(PARSE_CONTEXT& c, TREE left, TOKEN_KIND stop, std::int32_t bound, bool inGroup);

TREE ReadOperand(PARSE_CONTEXT& c) {
  TREE leaf = TokenNode(c);
  c.HaveToken = GetToken(c);
  return leaf;
}

// "(" expression ")"; a "(" at the end of the text gives no node and no error.
TREE ReadBracketed(PARSE_CONTEXT& c) {
  c.HaveToken = GetToken(c);
  if (!c.HaveToken) return {};
  TREE inner = ParseExpr(c, {}, TKCLOSE_BRACKET, 0, true);
  if (!c.HaveToken || c.Token->Kind != TKCLOSE_BRACKET) c.Fail(PEBRACKETS);
  c.HaveToken = GetToken(c);
  return inner;
}

// name "(" expression { "," expression } ")"
TREE ReadCall(PARSE_CONTEXT& c) {
  TREE call = TokenNode(c);
  c.HaveToken = GetToken(c);
  if (!c.HaveToken || c.Token->Kind != TKOPEN_BRACKET) c.Fail(PETOKEN);
  do {
    c.HaveToken = GetToken(c);
    if (!c.HaveToken) c.Fail(PETOKEN);
    TREE argument = ParseExpr(c, {}, TKDELIMITER, 0, true);
    const bool empty = argument == nullptr;
    storage_pool::Validate(call.get());
    call->Arguments.Append(argument.release());
    if (!c.HaveToken || empty) c.Fail(PETOKEN);
  } while (c.Token->Kind != TKCLOSE_BRACKET);
  const FUNC_NODE& f = *call;
  const std::int32_t count = f.Arguments.Length();
  if (count < f.MinArgs || count > f.MaxArgs) c.FailCount(count, f.MinArgs, f.MaxArgs);
  c.HaveToken = GetToken(c);
  return call;
}

// prefix-operator operand, the operand read with the operator's own priority as the bound
TREE ReadPrefix(PARSE_CONTEXT& c, bool inGroup) {
  const FUNC_NODE& op = *c.Token;
  if (!op.Prefix) c.Fail(PETOKEN);
  c.HaveToken = GetToken(c);
  if (!c.HaveToken) c.Fail(PETOKEN);
  TREE unary = OperatorNode(op, 1);
  TREE operand = ParseExpr(c, {}, TKOPERATOR, op.Priority, inGroup);
  if (operand == nullptr) c.Fail(PETOKEN);
  Adopt(unary, 1, std::move(operand));
  return unary;
}

// left operator operand; an operator at the end of the text is left for the next expression
TREE ReadInfix(PARSE_CONTEXT& c, TREE left, bool inGroup) {
  const FUNC_NODE& op = *c.Token;
  c.HaveToken = GetToken(c);
  if (!c.HaveToken) {
    c.Pos = c.TokenStart;
    return left;
  }
  TREE binary = OperatorNode(op, 2);
  Adopt(binary, 1, std::move(left));
  TREE right = ParseExpr(c, {}, TKOPERATOR, op.Priority, inGroup);
  const bool empty = right == nullptr;
  Adopt(binary, 2, std::move(right));
  if (empty) c.Fail(PETOKEN);
  return binary;
}

bool ContinuesWith(const FUNC_NODE& op, TOKEN_KIND stop, std::int32_t bound) {
  if (stop != TKOPERATOR) return true;
  return std::int64_t{op.Priority} + (op.RightAssoc ? 1 : 0) > bound;
}

// The loop continues a chain of operators of one priority without a deeper call, which is why a
// flat chain is not nesting.
TREE OperatorLoop(PARSE_CONTEXT& c, TREE result, TOKEN_KIND stop, std::int32_t bound,
                  bool inGroup) {
  while (c.HaveToken) {
    const TOKEN_KIND kind = c.Token->Kind;
    if (kind == TKDELIMITER || kind == TKCLOSE_BRACKET) {
      if (c.TokenStart == c.Start) {
        c.Pos = c.TokenStart;
        c.Fail(PEBRACKETS);
      }
      if (!inGroup) c.Pos = c.TokenStart;
      return result;
    }
    if (kind != TKOPERATOR) {
      c.Pos = c.TokenStart;
      c.HaveToken = false;
      return result;
    }
    if (!ContinuesWith(*c.Token, stop, bound)) return result;
    result = ParseExpr(c, std::move(result), TKOPERATOR, c.Token->Priority, inGroup);
  }
  return result;
}

TREE ParseExpr(PARSE_CONTEXT& c, TREE left, TOKEN_KIND stop, std::int32_t bound, bool inGroup) {
  const NESTING nesting(c);
  TREE result;
  switch (c.Token->Kind) {
    case TKCONST:
    case TKVARIABLE: result = ReadOperand(c); break;
    case TKOPEN_BRACKET: result = ReadBracketed(c); break;
    case TKFUNC: result = ReadCall(c); break;
    case TKOPERATOR:
      result = left != nullptr ? ReadInfix(c, std::move(left), inGroup) : ReadPrefix(c, inGroup);
      break;
    default: result = std::move(left); break;
  }
  return OperatorLoop(c, std::move(result), stop, bound, inGroup);
}

void SkipSeparators(PARSE_CONTEXT& c) {
  for (;;) {
    const auto match = c.Dictionary->LongestEntry(*c.Text, c.Pos);
    if (match.Item == nullptr || match.Item->Kind != TKEMPTY) return;
    c.TokenStart = c.Pos;
    c.Pos = match.End;
  }
}

// The node alone: an inner node's copy gets argument slots of its own, all empty, so that a
// clone that fails part-way frees only what it has copied.
TREE CopyAlone(const FUNC_NODE* node) {
  storage_pool::Validate(node);
  FUNC_NODE* copy = NewNode(*node);
  copy->Arguments.UpdateEach([](FUNC_NODE*, std::int32_t) { return nullptr; });
  return TREE(copy);
}

struct ITEM_FREE {
  void operator()(FUNC_LIST_ITEM* item) const {
    storage_pool::Validate(item);
    std::destroy_at(item);
    storage_pool::DeallocateFor(item);
  }
};
using ITEM = std::unique_ptr<FUNC_LIST_ITEM, ITEM_FREE>;

ITEM NewItem(const PARSED_FUNCTION& function) {
  FUNC_LIST_ITEM* item = storage_pool::AllocateFor<FUNC_LIST_ITEM>();
  try {
    return ITEM(std::construct_at(item, FUNC_LIST_ITEM{function, nullptr}));
  } catch (...) {
    storage_pool::DeallocateFor(item);
    throw;
  }
}

}  // namespace

KEY_BASED_VECTORS ToText(std::string_view text, std::int32_t first) {
  return KEY_BASED_VECTORS::ToVector(std::span<const char>(text.data(), text.size()), first);
}

std::string ToString(const KEY_BASED_VECTORS& text) {
  const char* bytes = text.Data();
  return bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(text.Length()));
}

FUNC_NODE* NewNode(const FUNC_NODE& record) {
  FUNC_NODE* node = storage_pool::AllocateFor<FUNC_NODE>();
  try {
    return std::construct_at(node, record);
  } catch (...) {
    storage_pool::DeallocateFor(node);
    throw;
  }
}

FUNC_NODE* NewNode(FUNC_NODE&& record) {
  FUNC_NODE* node = storage_pool::AllocateFor<FUNC_NODE>();
  return std::construct_at(node, std::move(record));
}

FUNC_NODE* FreeTree(FUNC_NODE* node) {
  while (node != nullptr) {
    storage_pool::Validate(node);
    FUNC_NODE* first = nullptr;
    if (IsInner(node->Kind)) {
      node->Arguments.UpdateEach([&first](FUNC_NODE* child, std::int32_t ordinal) {
        if (ordinal == 1) {
          first = child;
        } else {
          FreeTree(child);
        }
        return nullptr;
      });
    }
    std::destroy_at(node);
    storage_pool::DeallocateFor(node);
    node = first;
  }
  return nullptr;
}

FUNC_NODE* CloneTree(const FUNC_NODE* node) {
  if (node == nullptr) return nullptr;
  TREE root = CopyAlone(node);
  FUNC_NODE* copy = root.get();
  while (IsInner(node->Kind) && node->Arguments.Length() > 0) {
    const FUNC_TREE_VECTORS& from = node->Arguments;
    for (std::int32_t i = from.First() + 1; i <= from.Last(); ++i) {
      copy->Arguments.ReplaceElement(i, CloneTree(from.Element(i)));
    }
    const FUNC_NODE* first = from.Element(from.First());
    if (first == nullptr) break;
    TREE next = CopyAlone(first);
    copy->Arguments.ReplaceElement(from.First(), next.get());
    copy = next.release();
    node = first;
  }
  return root.release();
}

void RaiseBadNode(const FUNC_NODE* node) {
  if (node != nullptr) storage_pool::Validate(node);
  throw EVALUE();
}

void PARSE_CONTEXT::Fail(PARSE_RESULT result) {
  Target->Error.Result = result;
  throw EPARSER();
}

void PARSE_CONTEXT::FailCount(std::int32_t count, std::int32_t min, std::int32_t max) {
  Target->Error = {PEARG_COUNT, count, min, max};
  throw EPARSER();
}

NUMBER_SCAN ScanNumber(const KEY_BASED_VECTORS& text, std::int32_t position) {
  std::int32_t i = position;
  Float_80 value = 0;
  bool digits = false;
  const bool negative = CharAt(text, i) == '-';
  if (negative) ++i;
  for (char c; IsDigit(c = CharAt(text, i)); ++i, digits = true) value = value * 10 + (c - '0');
  if (CharAt(text, i) == '.') {
    ++i;
    Float_80 scale = 0.1L;
    for (char c; IsDigit(c = CharAt(text, i)); ++i, digits = true) {
      value += (c - '0') * scale;
      scale *= 0.1L;
    }
  }
  if (CharAt(text, i) == 'E' || CharAt(text, i) == 'e') {
    ++i;
    bool negativeExponent = false;
    if (CharAt(text, i) == '+') {
      ++i;
    } else if (CharAt(text, i) == '-') {
      negativeExponent = true;
      ++i;
    }
    const std::int32_t e = ScanExponent(text, i);
    // A zero mantissa stays zero: 0 times an overflowed power would be NaN.
    if (value != 0) value *= Power(10, negativeExponent ? -Float_80(e) : Float_80(e));
  }
  if (!digits) return {position, 0};
  return {i, negative ? -value : value};
}

bool GetToken(PARSE_CONTEXT& c) {
  std::int32_t p = c.Pos;
  for (;;) {
    const auto match = c.Dictionary->LongestEntry(*c.Text, p);
    if (match.Item == nullptr) break;
    if (match.Item->Kind != TKEMPTY) {
      Accept(c, match.Item, match.End);
      return true;
    }
    p = match.End;
  }
  const NUMBER_SCAN scan = ScanNumber(*c.Text, p);
  if (scan.End == p) return false;
  c.Literal = LiteralToken(*c.Text, p, scan);
  Accept(c, &c.Literal, scan.End);
  return true;
}

// Delegating first makes a copy whose compilation fails release its tree.
PARSED_FUNCTION::PARSED_FUNCTION(const PARSED_FUNCTION& other) : PARSED_FUNCTION() {
  TextBytes = other.TextBytes;
  Error = other.Error;
  Root = CloneTree(other.Root);
  Compiled = CompileProgram(Root);
}

PARSED_FUNCTION::PARSED_FUNCTION(PARSED_FUNCTION&& other) noexcept
    : TextBytes(std::move(other.TextBytes)),
      Error(other.Error),
      Root(std::exchange(other.Root, nullptr)),
      Compiled(std::exchange(other.Compiled, nullptr)) {}

PARSED_FUNCTION& PARSED_FUNCTION::operator=(const PARSED_FUNCTION& other) {
  if (this != &other) *this = PARSED_FUNCTION(other);
  return *this;
}

PARSED_FUNCTION& PARSED_FUNCTION::operator=(PARSED_FUNCTION&& other) noexcept {
  if (this == &other) return *this;
  Compiled = FreeProgram(Compiled);
  Root = FreeTree(Root);
  TextBytes = std::move(other.TextBytes);
  Error = other.Error;
  Root = std::exchange(other.Root, nullptr);
  Compiled = std::exchange(other.Compiled, nullptr);
  return *this;
}

PARSED_FUNCTION::~PARSED_FUNCTION() {
  FreeProgram(Compiled);
  FreeTree(Root);
}

PARSE_END PARSED_FUNCTION::Parse(const KEY_BASED_VECTORS& text, const FUNC_DICTIONARY& dictionary,
                                 std::int32_t start) {
  Compiled = FreeProgram(Compiled);
  Root = FreeTree(Root);
  PARSE_CONTEXT c;
  c.Start = c.Pos = c.TokenStart = start;
  c.Target = this;
  c.Text = &text;
  c.Dictionary = &dictionary;
  c.HaveToken = GetToken(c);
  TREE tree;
  if (c.HaveToken) tree = ParseExpr(c, {}, TKMIN, 0, false);
  SkipSeparators(c);
  TextBytes = Slice(text, start, c.Pos - 1);
  Root = tree.release();
  Compiled = CompileProgram(Root);
  return {c.Pos, c.AnyToken};
}

// Delegating first makes a copy that fails halfway release the items it built.
FUNC_LIST::FUNC_LIST(const FUNC_LIST& other) : FUNC_LIST() {
  Error = other.Error;
  for (const FUNC_LIST_ITEM* item = other.Head; item != nullptr; item = item->Next) {
    storage_pool::Validate(item);
    AppendItem(NewItem(item->Function).release());
  }
}

FUNC_LIST::FUNC_LIST(FUNC_LIST&& other) noexcept
    : ItemCount(std::exchange(other.ItemCount, 0)),
      Error(other.Error),
      Head(std::exchange(other.Head, nullptr)),
      Tail(std::exchange(other.Tail, nullptr)) {}

FUNC_LIST& FUNC_LIST::operator=(const FUNC_LIST& other) {
  if (this != &other) *this = FUNC_LIST(other);
  return *this;
}

FUNC_LIST& FUNC_LIST::operator=(FUNC_LIST&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  ItemCount = std::exchange(other.ItemCount, 0);
  Error = other.Error;
  Head = std::exchange(other.Head, nullptr);
  Tail = std::exchange(other.Tail, nullptr);
  return *this;
}

FUNC_LIST::~FUNC_LIST() { Clear(); }

void FUNC_LIST::Clear() {
  while (Head != nullptr) {
    storage_pool::Validate(Head);
    ITEM item(std::exchange(Head, Head->Next));
  }
  Tail = nullptr;
  ItemCount = 0;
}

void FUNC_LIST::AppendItem(FUNC_LIST_ITEM* item) {
  if (Tail != nullptr) {
    storage_pool::Validate(Tail);
    Tail->Next = item;
  } else {
    Head = item;
  }
  Tail = item;
  ++ItemCount;
}

std::int32_t FUNC_LIST::Parse(const KEY_BASED_VECTORS& text, const FUNC_DICTIONARY& dictionary,
                              std::int32_t start) {
  Clear();
  std::int32_t pos = start;
  while (pos >= text.First() && pos <= text.Last()) {
    ITEM item = NewItem(PARSED_FUNCTION());
    PARSE_END end;
    try {
      end = item->Function.Parse(text, dictionary, pos);
    } catch (...) {
      Error = item->Function.ErrorInfo();
      throw;
    }
    pos = end.End;
    if (!end.AnyToken) break;
    AppendItem(item.release());
  }
  if (pos < text.Last()) {
    Error.Result = PEUNDEFINED;
    throw EPARSER();
  }
  return pos;
}

std::int32_t FUNC_LIST::Parse(std::string_view text, const FUNC_DICTIONARY& dictionary,
                              std::int32_t first) {
  if (!text.empty() && text.back() == '\0') return Parse(ToText(text, first), dictionary, first);
  std::string terminated(text);
  terminated.push_back('\0');
  return Parse(ToText(terminated, first), dictionary, first);
}

void FUNC_LIST::ForEach(const VISITOR& visitor) {
  std::int32_t ordinal = 1;
  for (FUNC_LIST_ITEM* item = Head; item != nullptr; ++ordinal) {
    storage_pool::Validate(item);
    if (!visitor(item->Function, ordinal)) return;
    // The visitor may have parsed this list again; the check catches a released item.
    storage_pool::Validate(item);
    item = item->Next;
  }
}

}  // namespace FUNC_LIB::F80_PARSER
