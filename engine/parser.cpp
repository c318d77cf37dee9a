/*
 * Turns text into operator trees by recursive descent with priorities, compiles each tree into a
 * program and keeps the results in a linked list. FUNC_LIST::Parse starts each PARSED_FUNCTION
 * where the one before ended; that one reads a first token and calls ParseExpr, which takes an
 * operand or operator and leaves the operators after it to OperatorLoop. The reading functions
 * share one PARSE_CONTEXT: each expects its first token to be current and moves past what it used,
 * and HaveToken turns false once the expression cannot go on. Failures are recorded in the target
 * function before EPARSER is thrown, and TREE owners free half-built trees during unwinding.
 */
#include <engine/parser.h>
#include <engine/programs.h>

#include <memory>

namespace FUNC_LIB::F80_PARSER {
namespace {

using TREE = OWNED_TREE;

// Counts the parser's nesting; too deep is a parse error before the stack runs out.
class NESTING {
 public:
  explicit NESTING(PARSE_CONTEXT& context) : Context(context) {
    if (++Context.Depth > MAX_NESTING) {
      // A constructor that throws gets no destructor call, so the count is taken back here.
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
  // Moving empties c.Literal, so a number token can be made into a node only once.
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
  // i counts from 1 whatever the vector's first index is: with First() at 0, argument 2 goes to
  // element 1.
  parent->Arguments.ReplaceElement(parent->Arguments.First() + i - 1, child.release());
}

TREE ParseExpr(PARSE_CONTEXT& c, TREE left, TOKEN_KIND stop, std::int32_t bound, bool inGroup);

TREE ReadOperand(PARSE_CONTEXT& c) {
  // The node must be built before GetToken replaces the current token.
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
    // No priority ends an argument, so ParseExpr comes back with a delimiter or closing bracket as
    // the current token, or with HaveToken false. That is why the loop needs to test for the
    // closing bracket only.
    TREE argument = ParseExpr(c, {}, TKDELIMITER, 0, true);
    const bool empty = argument == nullptr;
    storage_pool::Validate(call.get());
    call->Arguments.Append(argument.release());
    if (!c.HaveToken || empty) c.Fail(PETOKEN);
  } while (c.Token->Kind != TKCLOSE_BRACKET);
  // The limits come from the call's own node, since c.Token has moved on to the closing bracket.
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
  // Bound before GetToken moves c.Token on, so that op stays this operator while its right operand
  // is read.
  const FUNC_NODE& op = *c.Token;
  c.HaveToken = GetToken(c);
  if (!c.HaveToken) {
    c.Pos = c.TokenStart;
    return left;
  }
  TREE binary = OperatorNode(op, 2);
  Adopt(binary, 1, std::move(left));
  TREE right = ParseExpr(c, {}, TKOPERATOR, op.Priority, inGroup);
  // Noted before the move, which leaves right empty in either case.
  const bool empty = right == nullptr;
  Adopt(binary, 2, std::move(right));
  if (empty) c.Fail(PETOKEN);
  return binary;
}

// Decides whether an operator belongs to the operand being read or to the caller's chain. At equal
// priority, say 5 against a bound of 5, a left-associative operator gives 5 > 5 and stops, so
// 1-2-3 becomes (1-2)-3; a right-associative one gives 6 > 5 and goes on, so a^b^c becomes
// a^(b^c). The 64-bit sum keeps the highest priority from overflowing.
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
      // A delimiter or closing bracket as the very first token has no expression before it. In a
      // list, "1)" yields the item 1 and then fails here, when the next Parse starts at the
      // bracket.
      if (c.TokenStart == c.Start) {
        c.Pos = c.TokenStart;
        c.Fail(PEBRACKETS);
      }
      // Inside brackets or a call the enclosing reader consumes this token; outside, it is given
      // back to the text.
      if (!inGroup) c.Pos = c.TokenStart;
      return result;
    }
    if (kind != TKOPERATOR) {
      c.Pos = c.TokenStart;
      // Two operands side by side, as in "1 2", end the expression: clearing HaveToken stops every
      // enclosing loop, and the second operand starts the next expression. Within brackets the
      // same state makes ReadBracketed fail.
      c.HaveToken = false;
      return result;
    }
    if (!ContinuesWith(*c.Token, stop, bound)) return result;
    // The tree so far becomes the left operand. The call returns at the next operator of equal
    // priority if that is left-associative, and this loop picks it up at the original depth.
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
      // An operator with nothing to its left can only be a prefix operator.
      result = left != nullptr ? ReadInfix(c, std::move(left), inGroup) : ReadPrefix(c, inGroup);
      break;
    default: result = std::move(left); break;
  }
  return OperatorLoop(c, std::move(result), stop, bound, inGroup);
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

void PARSE_CONTEXT::Fail(PARSE_RESULT result) {
  // EPARSER carries no details, so they must be in the target before the throw.
  Target->Error.Result = result;
  throw EPARSER();
}

void PARSE_CONTEXT::FailCount(std::int32_t count, std::int32_t min, std::int32_t max) {
  Target->Error = {PEARG_COUNT, count, min, max};
  throw EPARSER();
}

// Delegating first makes a copy whose compilation fails release its tree.
PARSED_FUNCTION::PARSED_FUNCTION(const PARSED_FUNCTION& other) : PARSED_FUNCTION() {
  TextBytes = other.TextBytes;
  Error = other.Error;
  Root = CloneTree(other.Root);
  // Compiled afresh rather than copied, because a program can point to nodes and constants of its
  // own tree and block.
  Compiled = CompileProgram(Root);
}

PARSED_FUNCTION::PARSED_FUNCTION(PARSED_FUNCTION&& other) noexcept
    : TextBytes(std::move(other.TextBytes)),
      Error(other.Error),
      Root(std::exchange(other.Root, nullptr)),
      Compiled(std::exchange(other.Compiled, nullptr)) {}

PARSED_FUNCTION& PARSED_FUNCTION::operator=(const PARSED_FUNCTION& other) {
  // The copy is finished before anything here is released, so a copy that throws leaves this
  // object as it was.
  if (this != &other) *this = PARSED_FUNCTION(other);
  return *this;
}

PARSED_FUNCTION& PARSED_FUNCTION::operator=(PARSED_FUNCTION&& other) noexcept {
  if (this == &other) return *this;
  // The program goes first, as its instructions may refer to nodes of the tree.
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
  // Reached only when parsing succeeded, which is how a parse error keeps the earlier text. The
  // tree still belongs to its TREE owner here, should Slice throw.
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
    // Head moves on before the item is freed at the end of the pass. Freeing in a loop keeps stack
    // use constant for a list of any length.
    ITEM item(std::exchange(Head, Head->Next));
  }
  Tail = nullptr;
  ItemCount = 0;
}

// Takes ownership of item, whose Next must be null. Head and Tail are null together, exactly when
// the list is empty.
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
      // The failing item is never appended and is freed during unwinding, so its details are
      // copied out first.
      Error = item->Function.ErrorInfo();
      throw;
    }
    pos = end.End;
    // Without a token there is no expression, and the unused item is freed. An expression that
    // read a token but has no tree, such as a lone "(", is still appended.
    if (!end.AnyToken) break;
    AppendItem(item.release());
  }
  // The last position holds the terminating NUL. For "1" at position 1 the NUL is at 2, and
  // stopping at 2 means all was read; stopping earlier means no token matched there.
  if (pos < text.Last()) {
    Error.Result = PEUNDEFINED;
    throw EPARSER();
  }
  return pos;
}

std::int32_t FUNC_LIST::Parse(std::string_view text, const FUNC_DICTIONARY& dictionary,
                              std::int32_t first) {
  // The emptiness test must come first, as back() needs a character. Empty text becomes a single
  // NUL and gives an empty list.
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
