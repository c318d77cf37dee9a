/*
 * Creates, copies and frees expression trees whose nodes live in the checked storage pool. Copying
 * and freeing both loop down the first argument and recurse only into the others, so a chain
 * nested through first arguments adds no stack depth.
 */
#include <engine/trees.h>

#include <memory>

namespace FUNC_LIB::F80_PARSER {
namespace {

bool IsInner(TOKEN_KIND kind) { return kind == TKFUNC || kind == TKOPERATOR; }

// The node alone: an inner node's copy gets argument slots of its own, all empty, so that a
// clone that fails part-way frees only what it has copied.
OWNED_TREE CopyAlone(const FUNC_NODE* node) {
  storage_pool::Validate(node);
  FUNC_NODE* copy = NewNode(*node);
  copy->Arguments.UpdateEach([](FUNC_NODE*, std::int32_t) { return nullptr; });
  return OWNED_TREE(copy);
}

}  // namespace

FUNC_NODE* NewNode(const FUNC_NODE& record) {
  FUNC_NODE* node = storage_pool::AllocateFor<FUNC_NODE>();
  try {
    return std::construct_at(node, record);
  } catch (...) {
    // Nothing owns the raw block yet, so a throwing copy has to return it here.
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
      // Returning nullptr empties each slot, so the node holds no child pointers when it is
      // destroyed; the first child is kept for the next round.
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
  OWNED_TREE root = CopyAlone(node);
  FUNC_NODE* copy = root.get();
  while (IsInner(node->Kind) && node->Arguments.Length() > 0) {
    const FUNC_TREE_VECTORS& from = node->Arguments;
    for (std::int32_t i = from.First() + 1; i <= from.Last(); ++i) {
      copy->Arguments.ReplaceElement(i, CloneTree(from.Element(i)));
    }
    const FUNC_NODE* first = from.Element(from.First());
    if (first == nullptr) break;
    // next owns the copy until its parent's slot holds it; from then on root reaches it, and a
    // later throw frees the whole partial clone.
    OWNED_TREE next = CopyAlone(first);
    copy->Arguments.ReplaceElement(from.First(), next.get());
    copy = next.release();
    node = first;
  }
  return root.release();
}

void RaiseBadNode(const FUNC_NODE* node) {
  // A stale node raises EINVALID_ACCESS here instead of EVALUE; null goes straight to EVALUE.
  if (node != nullptr) storage_pool::Validate(node);
  throw EVALUE();
}

}  // namespace FUNC_LIB::F80_PARSER
