// The tokenizer: reads the tokens of an expression text one at a time, each the longest
// dictionary entry that starts at the position or else a number literal, separators (TKEMPTY
// entries) skipped.
#pragma once

#include <engine/number_text.h>
#include <engine/trees.h>

#include <cstdint>

namespace FUNC_LIB::F80_PARSER {

// Where the tokenizer stands in a text, and the token it read last.
struct TOKEN_CURSOR {
  // The current token: the dictionary's own entry, or Literal for a number, so that reading a
  // token copies nothing (a separator costs no allocation).
  const FUNC_NODE* Token = nullptr;
  FUNC_NODE Literal;                     // the last number literal read, until a node takes it
  const KEY_BASED_VECTORS* Text = nullptr;
  const FUNC_DICTIONARY* Dictionary = nullptr;
  std::int32_t Pos = 0;                  // just after the current token
  std::int32_t TokenStart = 0;           // where the scan for the current token began
  bool HaveToken = false;
  bool AnyToken = false;                 // a token was read since the cursor was set up
};

// Reads the token after Pos into Token (separators skipped); false when none starts there.
bool GetToken(TOKEN_CURSOR& cursor);

// Moves Pos past the separators that follow it, TokenStart to the start of the last one.
void SkipSeparators(TOKEN_CURSOR& cursor);

}  // namespace FUNC_LIB::F80_PARSER
