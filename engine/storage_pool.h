// The checked storage pool: the one allocator of every engine heap object (tree nodes, trie
// nodes, list items, vector storage).
//
// - Every block carries a header just before its address: links of the live list, size,
//   alignment, serial number, a checksum over these fields and, as its last word, a tag derived
//   from the address and the block's state. All blocks lie in one reserved address range, so
//   checking an address is a range compare plus one compare of that tag word, and a foreign
//   address is never dereferenced. A guard word follows every block. Deallocate checks the
//   checksum and the guard; a mismatch raises EINVALID_ACCESS after the block and its
//   allocation trace are printed on standard output, and marks the pool corrupted.
// - No address is ever handed out twice. Blocks are carved from the range in address order;
//   what is freed and released gives its memory back to the system (a 2 MB piece at a time,
//   once nothing in it is live or held back), never its addresses. That is the block's
//   generation: a stale address names a block of an earlier generation, whose tag reads
//   "released" or zero, never that of the block now living elsewhere, so it fails the check
//   however many blocks were freed since. Running out of the range (terabytes of allocations
//   in one process) raises EOUT_OF_STORAGE.
// - Stack traces (up to MAX_TRACE_FRAMES frames) are recorded at every allocation and
//   deallocation, by walking the frame pointers (the unwinder only where that chain breaks).
// - Freed blocks are held back, neither reused nor overwritten, until more than
//   `QuarantineBytes` are held; only then the oldest are released.
// - In AddressSanitizer builds the headers, the guard words and every freed block are
//   poisoned, so any access to them is reported at once.
// - An invalid deallocation, a double free and an access to freed or never-allocated storage
//   raise one of the ESTORAGE errors below.
// - `Report` lists the blocks never freed, each with its allocation trace; it is empty when
//   everything was returned and the pool is intact, and says so first when it is corrupted.
//
// Single-threaded: the pool is used from the user-interface thread only.
#pragma once

#include <engine/named_error.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define VENDRIX_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VENDRIX_POOL_ASAN 1
#endif
#endif

namespace storage_pool {

struct ESTORAGE : NAMED<"ESTORAGE"> {};
// Validate or a read of a block that is freed, or of an address the pool never handed out;
// Deallocate of a block whose header or guard word was overwritten.
struct EINVALID_ACCESS : NAMED<"EINVALID_ACCESS", ESTORAGE> {};
// Deallocate of an address that is not a live block, or with another size or alignment.
struct EINVALID_DEALLOCATION : NAMED<"EINVALID_DEALLOCATION", ESTORAGE> {};
// Deallocate of a block that was already freed.
struct EDOUBLE_FREE : NAMED<"EDOUBLE_FREE", ESTORAGE> {};
// The reserved range is used up, or the request cannot be met (alignment not a power of two).
struct EOUT_OF_STORAGE : NAMED<"EOUT_OF_STORAGE", ESTORAGE> {};

inline constexpr int MAX_TRACE_FRAMES = 20;

// The settings the main procedure uses are the defaults.
struct POOL_SETTINGS {
  int TraceFrames = MAX_TRACE_FRAMES;          // 0 .. MAX_TRACE_FRAMES
  std::size_t QuarantineBytes = 50'000'000;    // freed bytes held back before release
};

// May be called at any time; applies to the blocks allocated and freed afterwards.
void Configure(const POOL_SETTINGS& settings = POOL_SETTINGS{});

// A block of at least `size` bytes aligned to `alignment` (a power of two). Raises
// EOUT_OF_STORAGE.
void* Allocate(std::size_t size, std::size_t alignment);
// Frees a block; size and alignment must be those of its allocation. nullptr is ignored.
void Deallocate(void* address, std::size_t size, std::size_t alignment);

// The requested size of a live block. Raises EINVALID_ACCESS.
std::size_t BlockSize(const void* address);

// Raises EINVALID_ACCESS: the failure path of Validate.
[[noreturn, gnu::cold]] void RaiseInvalidAccess(const void* address);

namespace detail {
// Live addresses lie in [CheckLow, CheckLow + CheckSpan); zero span until the first allocation.
inline std::uintptr_t CheckLow = 0;
inline std::uintptr_t CheckSpan = 0;
inline constexpr auto LIVE_KEY = static_cast<std::uintptr_t>(0x6A09E667F3BCC909u);
// Sanitizer builds read the (poisoned) tag word outside the sanitizer's view.
bool IsLiveUnchecked(const void* address) noexcept;
}  // namespace detail

// True when the address is the start of a live block; safe for any value.
#ifdef VENDRIX_POOL_ASAN
inline bool IsLive(const void* address) noexcept { return detail::IsLiveUnchecked(address); }
#else
[[gnu::always_inline]] inline bool IsLive(const void* address) noexcept {
  const auto a = reinterpret_cast<std::uintptr_t>(address);
  if (a - detail::CheckLow >= detail::CheckSpan) return false;
  std::uintptr_t tag;
  std::memcpy(&tag, reinterpret_cast<const void*>(a - sizeof tag), sizeof tag);
  return tag == (a ^ detail::LIVE_KEY);
}
#endif

// The check before every access to an engine block.
[[gnu::always_inline]] inline void Validate(const void* address) {
  if (!IsLive(address)) [[unlikely]] RaiseInvalidAccess(address);
}

// Number and total requested size of the live blocks.
std::size_t LiveBlocks();
std::size_t LiveBytes();

// The unreleased blocks, oldest first, each with its allocation trace; "" when none and the
// pool is intact. A corrupted pool's report opens with a line saying so.
std::string Report();
// Writes Report() on standard output (nothing when it is empty).
void PrintReport();
// The recorded traces of a live or held-back block, for debugging; "" for any other address.
std::string Describe(const void* address);

// Typed helpers over Allocate/Deallocate for engine records.
template <class T>
T* AllocateFor() {
  return static_cast<T*>(Allocate(sizeof(T), alignof(T)));
}
template <class T>
void DeallocateFor(T* address) {
  Deallocate(address, sizeof(T), alignof(T));
}

}  // namespace storage_pool
