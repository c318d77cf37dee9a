#include <engine/func_lib.h>
#include <engine/parser.h>

#include <algorithm>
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

// A subtree under construction with its height (a leaf has height 1).
struct SUBTREE {
  TREE Node;
  std::int32_t Height = 0;
};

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

void Accept(PARSE_CONTEXT& c, std::int32_t end) {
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
      Context.Fail(Context.Token.Kind == TKOPEN_BRACKET ? PEBRACKETS : PETOKEN);
    }
  }
  NESTING(const NESTING&) = delete;
  NESTING& operator=(const NESTING&) = delete;
  ~NESTING() { --Context.Depth; }

 private:
  PARSE_CONTEXT& Context;
};

SUBTREE NewSubtree(const FUNC_NODE& token) { return {TREE(NewNode(token)), 1}; }

// Appends child to parent's arguments; the parent owns it from then on, even if it is empty.
void Adopt(PARSE_CONTEXT& c, SUBTREE& parent, SUBTREE child) {
  storage_pool::Validate(parent.Node.get());
  parent.Node->Arguments.Append(child.Node.get());
  child.Node.release();
  parent.Height = std::max(parent.Height, child.Height + 1);
  if (parent.Height > MAX_NESTING) c.Fail(PETOKEN);
}

SUBTREE ParseExpr(PARSE_CONTEXT& c, SUBTREE left, TOKEN_KIND stop, std::int32_t bound, bool inGroup);

SUBTREE ReadOperand(PARSE_CONTEXT& c) {
  SUBTREE leaf = NewSubtree(c.Token);
  c.HaveToken = GetToken(c);
  return leaf;
}

// "(" expression ")"; a "(" at the end of the text gives no node and no error.
SUBTREE ReadBracketed(PARSE_CONTEXT& c) {
  c.HaveToken = GetToken(c);
  if (!c.HaveToken) return {};
  SUBTREE inner = ParseExpr(c, {}, TKCLOSE_BRACKET, 0, true);
  if (!c.HaveToken || c.Token.Kind != TKCLOSE_BRACKET) c.Fail(PEBRACKETS);
  c.HaveToken = GetToken(c);
  return inner;
}

// name "(" expression { "," expression } ")"
SUBTREE ReadCall(PARSE_CONTEXT& c) {
  SUBTREE call = NewSubtree(c.Token);
  c.HaveToken = GetToken(c);
  if (!c.HaveToken || c.Token.Kind != TKOPEN_BRACKET) c.Fail(PETOKEN);
  do {
    c.HaveToken = GetToken(c);
    if (!c.HaveToken) c.Fail(PETOKEN);
    SUBTREE argument = ParseExpr(c, {}, TKDELIMITER, 0, true);
    const bool empty = argument.Node == nullptr;
    Adopt(c, call, std::move(argument));
    if (!c.HaveToken || empty) c.Fail(PETOKEN);
  } while (c.Token.Kind != TKCLOSE_BRACKET);
  const FUNC_NODE& f = *call.Node;
  const std::int32_t count = f.Arguments.Length();
  if (count < f.MinArgs || count > f.MaxArgs) c.FailCount(count, f.MinArgs, f.MaxArgs);
  c.HaveToken = GetToken(c);
  return call;
}

// prefix-operator operand, the operand read with the operator's own priority as the bound
SUBTREE ReadPrefix(PARSE_CONTEXT& c, bool inGroup) {
  if (!c.Token.Prefix) c.Fail(PETOKEN);
  SUBTREE unary = NewSubtree(c.Token);
  const std::int32_t priority = c.Token.Priority;
  c.HaveToken = GetToken(c);
  if (!c.HaveToken) c.Fail(PETOKEN);
  SUBTREE operand = ParseExpr(c, {}, TKOPERATOR, priority, inGroup);
  if (operand.Node == nullptr) c.Fail(PETOKEN);
  Adopt(c, unary, std::move(operand));
  return unary;
}

// left operator operand; an operator at the end of the text is left for the next expression
SUBTREE ReadInfix(PARSE_CONTEXT& c, SUBTREE left, bool inGroup) {
  SUBTREE binary = NewSubtree(c.Token);
  const std::int32_t priority = c.Token.Priority;
  c.HaveToken = GetToken(c);
  if (!c.HaveToken) {
    c.Pos = c.TokenStart;
    return left;
  }
  Adopt(c, binary, std::move(left));
  SUBTREE right = ParseExpr(c, {}, TKOPERATOR, priority, inGroup);
  const bool empty = right.Node == nullptr;
  Adopt(c, binary, std::move(right));
  if (empty) c.Fail(PETOKEN);
  return binary;
}

bool ContinuesWith(const FUNC_NODE& op, TOKEN_KIND stop, std::int32_t bound) {
  if (stop != TKOPERATOR) return true;
  return std::int64_t{op.Priority} + (op.RightAssoc ? 1 : 0) > bound;
}

SUBTREE OperatorLoop(PARSE_CONTEXT& c, SUBTREE result, TOKEN_KIND stop, std::int32_t bound,
                     bool inGroup) {
  while (c.HaveToken) {
    const TOKEN_KIND kind = c.Token.Kind;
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
    if (!ContinuesWith(c.Token, stop, bound)) return result;
    result = ParseExpr(c, std::move(result), TKOPERATOR, c.Token.Priority, inGroup);
  }
  return result;
}

SUBTREE ParseExpr(PARSE_CONTEXT& c, SUBTREE left, TOKEN_KIND stop, std::int32_t bound, bool inGroup) {
  const NESTING nesting(c);
  SUBTREE result;
  switch (c.Token.Kind) {
    case TKCONST:
    case TKVARIABLE: result = ReadOperand(c); break;
    case TKOPEN_BRACKET: result = ReadBracketed(c); break;
    case TKFUNC: result = ReadCall(c); break;
    case TKOPERATOR:
      result = left.Node != nullptr ? ReadInfix(c, std::move(left), inGroup) : ReadPrefix(c, inGroup);
      break;
    default: result = std::move(left); break;
  }
  return OperatorLoop(c, std::move(result), stop, bound, inGroup);
}

void SkipSeparators(PARSE_CONTEXT& c) {
  for (;;) {
    const dictionaries::MATCH match = c.Dictionary->LongestMatch(*c.Text, c.Pos, c.Token);
    if (!match.Found || c.Token.Kind != TKEMPTY) return;
    c.TokenStart = c.Pos;
    c.Pos = match.End;
  }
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

FUNC_NODE* FreeTree(FUNC_NODE* node) {
  if (node == nullptr) return nullptr;
  storage_pool::Validate(node);
  if (IsInner(node->Kind)) {
    node->Arguments.UpdateEach([](FUNC_NODE* child, std::int32_t) { return FreeTree(child); });
  }
  std::destroy_at(node);
  storage_pool::DeallocateFor(node);
  return nullptr;
}

FUNC_NODE* CloneTree(const FUNC_NODE* node) {
  if (node == nullptr) return nullptr;
  storage_pool::Validate(node);
  TREE copy(NewNode(*node));
  if (IsInner(node->Kind)) {
    // The copy starts with empty slots, so a failure part-way frees only what was cloned.
    const std::int32_t count = node->Arguments.Length();
    copy->Arguments.SetLength(0);
    copy->Arguments.SetLength(count);
    for (std::int32_t i = node->Arguments.First(); i <= node->Arguments.Last(); ++i) {
      copy->Arguments.ReplaceElement(i, CloneTree(node->Arguments.Element(i)));
    }
  }
  return copy.release();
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
    const dictionaries::MATCH match = c.Dictionary->LongestMatch(*c.Text, p, c.Token);
    if (!match.Found) break;
    if (c.Token.Kind != TKEMPTY) {
      Accept(c, match.End);
      return true;
    }
    p = match.End;
  }
  const NUMBER_SCAN scan = ScanNumber(*c.Text, p);
  if (scan.End == p) return false;
  c.Token = LiteralToken(*c.Text, p, scan);
  Accept(c, scan.End);
  return true;
}

PARSED_FUNCTION::PARSED_FUNCTION(const PARSED_FUNCTION& other)
    : TextBytes(other.TextBytes), Error(other.Error), Root(CloneTree(other.Root)) {}

PARSED_FUNCTION::PARSED_FUNCTION(PARSED_FUNCTION&& other) noexcept
    : TextBytes(std::move(other.TextBytes)),
      Error(other.Error),
      Root(std::exchange(other.Root, nullptr)) {}

PARSED_FUNCTION& PARSED_FUNCTION::operator=(const PARSED_FUNCTION& other) {
  if (this != &other) *this = PARSED_FUNCTION(other);
  return *this;
}

PARSED_FUNCTION& PARSED_FUNCTION::operator=(PARSED_FUNCTION&& other) noexcept {
  if (this == &other) return *this;
  Root = FreeTree(Root);
  TextBytes = std::move(other.TextBytes);
  Error = other.Error;
  Root = std::exchange(other.Root, nullptr);
  return *this;
}

PARSED_FUNCTION::~PARSED_FUNCTION() { FreeTree(Root); }

PARSE_END PARSED_FUNCTION::Parse(const KEY_BASED_VECTORS& text, const FUNC_DICTIONARY& dictionary,
                                 std::int32_t start) {
  Root = FreeTree(Root);
  PARSE_CONTEXT c;
  c.Start = c.Pos = c.TokenStart = start;
  c.Target = this;
  c.Text = &text;
  c.Dictionary = &dictionary;
  c.HaveToken = GetToken(c);
  SUBTREE tree;
  if (c.HaveToken) tree = ParseExpr(c, {}, TKMIN, 0, false);
  SkipSeparators(c);
  TextBytes = Slice(text, start, c.Pos - 1);
  Root = tree.Node.release();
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
