// Function trees: the record that is a dictionary entry, a token and a tree node (FUNC_NODE),
// the dictionary of entries, the trees' storage and their evaluation. Every node comes from the
// checked storage pool and is validated before use.
#pragma once

#include <engine/dictionaries.h>
#include <engine/float_80.h>
#include <engine/named_error.h>
#include <engine/number_text.h>
#include <engine/open_vectors.h>
#include <engine/storage_pool.h>

#include <cstdint>
#include <memory>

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

struct EVALUE : NAMED<"EVALUE"> {};

struct FUNC_NODE;
using FUNC_TREE_VECTORS = open_vectors::VECTOR<FUNC_NODE*>;

// An evaluator computes a node's value from the node's argument subtrees, evaluating what it
// needs with Evaluate(arguments.Element(i)), i from 1.
using EVALUATOR = Float_80 (*)(const FUNC_TREE_VECTORS& arguments);

inline constexpr std::int32_t UNBOUNDED_ARGS = 2147483647;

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

// A tree held while it is built: FreeTree releases it unless it is released first.
struct TREE_FREE {
  void operator()(FUNC_NODE* node) const { FreeTree(node); }
};
using OWNED_TREE = std::unique_ptr<FUNC_NODE, TREE_FREE>;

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

}  // namespace FUNC_LIB::F80_PARSER
