// dictionaries: a dictionary from byte strings to items, stored as a 256-way trie. Every trie
// node comes from the checked storage pool and is validated before each access. Copies are deep;
// there is no removal: destroying the dictionary releases every node.
#pragma once

#include <engine/open_vectors.h>
#include <engine/storage_pool.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace dictionaries {

// Result of LongestMatch: the position just after the matched key, or the start when not found.
struct MATCH {
  std::int32_t End = 0;
  bool Found = false;
};

template <class T>
class DICTIONARY {
 public:
  struct TRIE_NODE {
    std::array<TRIE_NODE*, 256> Children{};
    bool IsEntry = false;
    T Item{};
  };

  DICTIONARY() noexcept = default;
  // Delegating first makes a copy that fails halfway release what it built.
  DICTIONARY(const DICTIONARY& other) : DICTIONARY() {
    if (other.Root == nullptr) return;
    Root = NewNode();
    CopyInto(Root, other.Root);
  }
  DICTIONARY(DICTIONARY&& other) noexcept : Root(std::exchange(other.Root, nullptr)) {}
  DICTIONARY& operator=(const DICTIONARY& other) {
    if (this == &other) return *this;
    DICTIONARY copy(other);
    Clear();
    std::swap(Root, copy.Root);
    return *this;
  }
  DICTIONARY& operator=(DICTIONARY&& other) noexcept {
    if (this == &other) return *this;
    Clear();
    std::swap(Root, other.Root);
    return *this;
  }
  ~DICTIONARY() { Clear(); }

  // Stores a copy of the item under the key; an entry of the same key is replaced.
  void Insert(std::string_view key, const T& item) {
    if (Root == nullptr) Root = NewNode();
    TRIE_NODE* node = Root;
    for (const char c : key) {
      storage_pool::Validate(node);
      TRIE_NODE*& child = node->Children[static_cast<unsigned char>(c)];
      if (child == nullptr) child = NewNode();
      node = child;
    }
    storage_pool::Validate(node);
    node->Item = item;
    node->IsEntry = true;
  }

  bool Contains(std::string_view key) const {
    const TRIE_NODE* node = Walk(key);
    return node != nullptr && node->IsEntry;
  }

  // Copies the entry into out and returns true; false (out untouched) when the key is absent.
  bool Find(std::string_view key, T& out) const {
    const TRIE_NODE* node = Walk(key);
    if (node == nullptr || !node->IsEntry) return false;
    out = node->Item;
    return true;
  }

  // The longest key spelled by the text from `start` on (positions in the text's own range);
  // on success the entry is copied into out. The walk follows the trie as far as it has a path,
  // so an entry is recognised whatever character follows it.
  MATCH LongestMatch(const open_vectors::VECTOR<char>& text, std::int32_t start, T& out) const {
    const ENTRY_MATCH match = LongestEntry(text, start);
    if (match.Item == nullptr) return {start, false};
    out = *match.Item;
    return {match.End, true};
  }

  // The same without the copy: the stored entry itself, valid until the dictionary changes;
  // Item is nullptr (and End the start) when no key matches.
  struct ENTRY_MATCH {
    std::int32_t End = 0;
    const T* Item = nullptr;
  };
  ENTRY_MATCH LongestEntry(const open_vectors::VECTOR<char>& text, std::int32_t start) const {
    ENTRY_MATCH match{start, nullptr};
    const TRIE_NODE* node = Root;
    for (std::int32_t i = start; node != nullptr && i >= text.First() && i <= text.Last();) {
      storage_pool::Validate(node);
      node = node->Children[static_cast<unsigned char>(text.Element(i))];
      ++i;
      if (node == nullptr) break;
      storage_pool::Validate(node);
      if (node->IsEntry) match = {i, &node->Item};
    }
    return match;
  }

  // visitor(key, item) for every entry, keys in ascending byte order, a key before its
  // extensions.
  template <class P>
  void ForEach(P&& visitor) const {
    if (Root == nullptr) return;
    open_vectors::VECTOR<char> key;
    key.SetLength(4);
    Visit(Root, key, 0, visitor);
  }

 private:
  static TRIE_NODE* NewNode() {
    TRIE_NODE* node = storage_pool::AllocateFor<TRIE_NODE>();
    try {
      return std::construct_at(node);
    } catch (...) {
      storage_pool::DeallocateFor(node);
      throw;
    }
  }
  static void FreeNode(TRIE_NODE* node) {
    storage_pool::Validate(node);
    for (TRIE_NODE* child : node->Children) {
      if (child != nullptr) FreeNode(child);
    }
    std::destroy_at(node);
    storage_pool::DeallocateFor(node);
  }
  void Clear() {
    if (Root != nullptr) FreeNode(std::exchange(Root, nullptr));
  }
  // Fills the attached node `target` from `source` top-down; nodes are attached before their
  // children are built, so a failure leaves a trie the destructor can release.
  static void CopyInto(TRIE_NODE* target, const TRIE_NODE* source) {
    storage_pool::Validate(source);
    target->IsEntry = source->IsEntry;
    target->Item = source->Item;
    for (int b = 0; b < 256; ++b) {
      if (source->Children[b] == nullptr) continue;
      target->Children[b] = NewNode();
      CopyInto(target->Children[b], source->Children[b]);
    }
  }
  const TRIE_NODE* Walk(std::string_view key) const {
    const TRIE_NODE* node = Root;
    for (const char c : key) {
      if (node == nullptr) return nullptr;
      storage_pool::Validate(node);
      node = node->Children[static_cast<unsigned char>(c)];
    }
    if (node != nullptr) storage_pool::Validate(node);
    return node;
  }
  template <class P>
  static void Visit(const TRIE_NODE* node, open_vectors::VECTOR<char>& key, std::int32_t depth,
                    P& visitor) {
    storage_pool::Validate(node);
    if (node->IsEntry) visitor(KeyText(key, depth), static_cast<const T&>(node->Item));
    for (int b = 0; b < 256; ++b) {
      if (node->Children[b] == nullptr) continue;
      if (depth == key.Length()) key.SetLength(2 * depth + 1);
      key.ReplaceElement(key.First() + depth, static_cast<char>(b));
      Visit(node->Children[b], key, depth + 1, visitor);
    }
  }
  static std::string_view KeyText(const open_vectors::VECTOR<char>& key, std::int32_t depth) {
    return std::string_view(key.Data(), static_cast<std::size_t>(depth));
  }

  TRIE_NODE* Root = nullptr;
};

}  // namespace dictionaries
