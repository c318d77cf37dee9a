/*
 * Splits an expression text into tokens by longest dictionary match, with a number scan as the
 * fallback. All state lives in the caller's TOKEN_CURSOR, which both entry points advance.
 */
#include <engine/tokenizer.h>

namespace FUNC_LIB::F80_PARSER {
namespace {

FUNC_NODE LiteralToken(const KEY_BASED_VECTORS& text, std::int32_t from, const NUMBER_SCAN& scan) {
  FUNC_NODE token;
  token.Name = Slice(text, from, scan.End - 1);
  token.Description = ToText("const");
  token.Kind = TKCONST;
  token.Value = scan.Value;
  return token;
}

void Accept(TOKEN_CURSOR& c, const FUNC_NODE* token, std::int32_t end) {
  c.Token = token;
  c.TokenStart = c.Pos;
  c.Pos = end;
  c.AnyToken = true;
}

}  // namespace

bool GetToken(TOKEN_CURSOR& c) {
  std::int32_t p = c.Pos;
  for (;;) {
    const auto match = c.Dictionary->LongestEntry(*c.Text, p);
    if (match.Item == nullptr) break;
    if (match.Item->Kind != TKEMPTY) {
      Accept(c, match.Item, match.End);
      return true;
    }
    // Only the local p moves past a separator, so a call that returns false leaves the cursor as
    // it was.
    p = match.End;
  }
  const NUMBER_SCAN scan = ScanNumber(*c.Text, p);
  if (scan.End == p) return false;
  // The next number overwrites Literal, so a Token that points at it is good only until then.
  c.Literal = LiteralToken(*c.Text, p, scan);
  Accept(c, &c.Literal, scan.End);
  return true;
}

void SkipSeparators(TOKEN_CURSOR& c) {
  for (;;) {
    const auto match = c.Dictionary->LongestEntry(*c.Text, c.Pos);
    if (match.Item == nullptr || match.Item->Kind != TKEMPTY) return;
    c.TokenStart = c.Pos;
    c.Pos = match.End;
  }
}

}  // namespace FUNC_LIB::F80_PARSER
