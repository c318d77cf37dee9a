// open_vectors: a growable vector with its own index range (First .. Last, not fixed to start at
// 1), storage from the checked storage pool, validated before every access.
//
// Growth: a full vector of length L grows to capacity floor(3L/2) + 1 (1, 2, 4, 7, 11, ...);
// SetLength below the length reallocates to the exact size. Element and ReplaceElement raise
// EASSERTION_FAILED outside First .. Last. Copies are deep (element values are copied).
// Elements must be trivially copyable (bytes, node references, points).
#pragma once

#include <engine/named_error.h>
#include <engine/storage_pool.h>

#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace open_vectors {

[[noreturn]] void RaiseIndexError();

// A plain array with its index range, as ToArray hands it out.
template <class E>
struct ARRAY {
  std::int32_t Low = 1;
  std::vector<E> Elements;
  std::int32_t High() const { return Low + static_cast<std::int32_t>(Elements.size()) - 1; }
};

template <class E>
class VECTOR {
  static_assert(std::is_trivially_copyable_v<E> && std::is_default_constructible_v<E>);

 public:
  VECTOR() noexcept = default;
  VECTOR(const VECTOR& other) : FirstIndex(other.FirstIndex), LastIndex(other.FirstIndex - 1) {
    if (other.Storage == nullptr) return;
    Storage = NewStorage(other.Length());
    CopyFrom(other.Slots(), other.Length());
    LastIndex = other.LastIndex;
  }
  VECTOR(VECTOR&& other) noexcept
      : Storage(std::exchange(other.Storage, nullptr)),
        FirstIndex(std::exchange(other.FirstIndex, 1)),
        LastIndex(std::exchange(other.LastIndex, 0)) {}
  VECTOR& operator=(const VECTOR& other) {
    if (this == &other) return *this;
    VECTOR copy(other);
    Release();
    Swap(copy);
    return *this;
  }
  VECTOR& operator=(VECTOR&& other) noexcept {
    if (this == &other) return *this;
    Release();
    Swap(other);
    return *this;
  }
  ~VECTOR() { Release(); }

  static VECTOR Empty() { return VECTOR(); }

  // Elements first .. first + size - 1; an exact copy, no storage for an empty span.
  static VECTOR ToVector(std::span<const E> elements, std::int32_t first) {
    VECTOR v;
    const auto n = static_cast<std::int32_t>(elements.size());
    v.FirstIndex = first;
    v.LastIndex = first - 1;
    if (n == 0) return v;
    v.Storage = NewStorage(n);
    v.CopyFrom(elements.data(), n);
    v.LastIndex = first + n - 1;
    return v;
  }

  ARRAY<E> ToArray() const {
    ARRAY<E> a;
    if (Storage == nullptr) return a;
    a.Low = FirstIndex;
    a.Elements.assign(Slots(), Slots() + Length());
    return a;
  }

  // element i becomes f(element i, ordinal), the ordinal counting from 1.
  template <class F>
  void UpdateEach(F&& f) {
    for (std::int32_t i = FirstIndex; i <= LastIndex; ++i) {
      ReplaceElement(i, f(Element(i), i - FirstIndex + 1));
    }
  }
  template <class P>
  void ForEach(P&& p) const {
    for (std::int32_t i = FirstIndex; i <= LastIndex; ++i) p(Element(i), i - FirstIndex + 1);
  }

  std::int32_t First() const { return FirstIndex; }
  std::int32_t Last() const { return LastIndex; }
  std::int32_t Length() const { return LastIndex - FirstIndex + 1; }
  // Slots allocated; 0 without storage.
  std::int32_t Capacity() const {
    if (Storage == nullptr) return 0;
    return static_cast<std::int32_t>(storage_pool::BlockSize(Storage) / sizeof(E));
  }
  bool HasStorage() const { return Storage != nullptr; }
  // The element at First, validated; nullptr without storage. Valid until the next change.
  const E* Data() const { return Storage == nullptr ? nullptr : Slots(); }
  // The same without the pool check, for a caller that has just validated the pool block that
  // holds this vector.
  [[gnu::always_inline]] const E* UncheckedData() const noexcept { return Storage; }

  void SetLength(std::int32_t n) {
    if (n < 0) RaiseIndexError();
    if (Storage == nullptr) {
      if (n != 0) Storage = NewStorage(n);
    } else if (n == 0) {
      const std::int32_t first = FirstIndex;
      Release();
      FirstIndex = first;
      LastIndex = first - 1;
      return;
    } else if (n < Length() || n > Capacity()) {
      Reallocate(n);
    }
    LastIndex = FirstIndex + n - 1;
  }

  void Append(const E& e) {
    if (Storage == nullptr) {
      Storage = NewStorage(1);
      FirstIndex = 1;
      LastIndex = 0;
    } else if (Length() == Capacity()) {
      Reallocate(Length() + Length() / 2 + 1);
    }
    Storage[Length()] = e;
    ++LastIndex;
  }

  [[gnu::always_inline]] E Element(std::int32_t i) const {
    if (!storage_pool::IsLive(Storage) || i < FirstIndex || i > LastIndex) [[unlikely]] {
      RaiseElementError();
    }
    return Storage[i - FirstIndex];
  }
  void ReplaceElement(std::int32_t i, const E& e) {
    if (!storage_pool::IsLive(Storage) || i < FirstIndex || i > LastIndex) RaiseElementError();
    Storage[i - FirstIndex] = e;
  }

 private:
  static E* NewStorage(std::int32_t n) {
    auto* slots = static_cast<E*>(storage_pool::Allocate(sizeof(E) * static_cast<std::size_t>(n),
                                                         alignof(E)));
    for (std::int32_t i = 0; i < n; ++i) ::new (static_cast<void*>(slots + i)) E();
    return slots;
  }
  const E* Slots() const {
    storage_pool::Validate(Storage);
    return Storage;
  }
  void CopyFrom(const E* source, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) Storage[i] = source[i];
  }
  // New storage of exactly n slots holding the first min(n, Length) elements.
  void Reallocate(std::int32_t n) {
    E* old = const_cast<E*>(Slots());
    E* fresh = NewStorage(n);
    const std::int32_t keep = n < Length() ? n : Length();
    for (std::int32_t i = 0; i < keep; ++i) fresh[i] = old[i];
    Storage = fresh;
    storage_pool::Deallocate(old, storage_pool::BlockSize(old), alignof(E));
  }
  void Release() {
    if (Storage != nullptr) {
      storage_pool::Deallocate(Storage, storage_pool::BlockSize(Storage), alignof(E));
    }
    Storage = nullptr;
    FirstIndex = 1;
    LastIndex = 0;
  }
  void Swap(VECTOR& other) noexcept {
    std::swap(Storage, other.Storage);
    std::swap(FirstIndex, other.FirstIndex);
    std::swap(LastIndex, other.LastIndex);
  }
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseElementError() const {
    if (Storage != nullptr) storage_pool::Validate(Storage);
    RaiseIndexError();
  }

  E* Storage = nullptr;
  std::int32_t FirstIndex = 1;
  std::int32_t LastIndex = 0;
};

}  // namespace open_vectors
