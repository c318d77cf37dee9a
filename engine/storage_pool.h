// The checked storage pool: the one allocator of every engine heap object (tree nodes, trie
// nodes, list items, vector storage).
//
// - Every block carries a 32-byte header just before its address: size, alignment, serial
//   number, the ids of its allocation and free traces, a checksum over these fields, the
//   header's own address and, as its last word, a tag derived from the address and the block's
//   state. A guard of 8 to 15 bytes follows every block; its pattern holds no 0x00 and no 0xFF
//   byte. All blocks lie in one reserved address range, so checking an address is one compare
//   (range and alignment together) plus one compare of the tag word, and a foreign or misaligned
//   address is never dereferenced.
// - Blocks are carved in address order from runs of 2 MB (a larger block gets a run of its
//   own). A freed block is held back, neither reused nor overwritten, until more than
//   `QuarantineBytes` of freed records (header and guard included) are held; then the oldest are
//   released. A run whose blocks are all released goes back to the system. Its addresses are
//   not handed out again while the region has fresh addresses; once it has none, returned
//   ranges are reused, the one returned longest ago first, and when none fits, the hold-back
//   gives up its oldest blocks early.
// - What is detected, then: an access to, or a free of, a block freed within the last
//   `QuarantineBytes` of frees, always (unless the region cannot hold that much besides the
//   live blocks); a freed block further back, as long as its run has not been handed out again.
//   The region is what the system grants, at most: 16 TB on 64-bit Linux (1 GB in sanitizer
//   builds, whose shadow memory grows with the addresses used), 64 GB on 64-bit Windows, 1 GB on
//   32-bit systems, and half an address-space limit (ulimit -v) where one is set; down to 4 MB
//   where no more is granted. Stale addresses are then detected for as long as the
//   region's fresh part lasts: on 64-bit Linux, for terabytes of allocations.
// - Stack traces (up to MAX_TRACE_FRAMES frames) are recorded at every allocation and
//   deallocation, by walking the frame pointers (the system's unwinder only where that chain
//   breaks), and kept once each in a table of distinct traces; a block holds their ids.
// - In AddressSanitizer builds the headers, the guards and every freed block are poisoned, so
//   any access to them is reported at once.
// - Every fault found (an invalid deallocation, a double free, an access to freed or
//   never-allocated storage, an overwritten header or guard) is printed on standard output with
//   the block's allocation trace, its free trace where known and the trace of the faulty call,
//   raises one of the ESTORAGE errors below, and is remembered: the report at exit opens with it.
// - `Report` lists the blocks never freed, oldest first, each with its allocation trace; it is
//   empty when everything was returned and nothing went wrong.
//
// Single-threaded: the pool is used from the user-interface thread only.
#pragma once

#include <engine/named_error.h>

#include <bit>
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
// Deallocate of a block whose header or guard was overwritten.
struct EINVALID_ACCESS : NAMED<"EINVALID_ACCESS", ESTORAGE> {};
// Deallocate of an address that is not a live block, or with another size or alignment.
struct EINVALID_DEALLOCATION : NAMED<"EINVALID_DEALLOCATION", ESTORAGE> {};
// Deallocate of a block that was already freed.
struct EDOUBLE_FREE : NAMED<"EDOUBLE_FREE", ESTORAGE> {};
// The region is full of live blocks, or the request cannot be met (alignment not a power of
// two or above 4096, size beyond 2^40).
struct EOUT_OF_STORAGE : NAMED<"EOUT_OF_STORAGE", ESTORAGE> {};

inline constexpr int MAX_TRACE_FRAMES = 20;

// The settings the main procedure uses are the defaults.
struct POOL_SETTINGS {
  int TraceFrames = MAX_TRACE_FRAMES;        // 0 .. MAX_TRACE_FRAMES
  std::size_t QuarantineBytes = 50'000'000;  // bytes of freed records held back before release
  // The most address space to reserve, 0 for the platform's largest; read at the first
  // allocation only (the region is reserved once).
  std::size_t RegionBytes = 0;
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

// Prints what the address is (a freed block with its traces, a place inside a block, no
// block), remembers the fault and raises EINVALID_ACCESS: the failure path of Validate.
[[noreturn, gnu::cold]] void RaiseInvalidAccess(const void* address);

namespace detail {
// Block addresses lie in [Low(), Low() + Span()), on 16-byte boundaries; zero span until the
// first allocation. Only the pool itself moves the range, as it reserves and carves its region.
class CHECK_RANGE {
 public:
  [[gnu::always_inline]] static std::uintptr_t Low() noexcept { return LowAddress; }
  [[gnu::always_inline]] static std::uintptr_t Span() noexcept { return SpanBytes; }

 private:
  friend struct REGION_BOUNDS;  // the pool's setter, in storage_pool.cpp
  static inline std::uintptr_t LowAddress = 0;
  static inline std::uintptr_t SpanBytes = 0;
};
inline constexpr auto LIVE_KEY = static_cast<std::uintptr_t>(0x6A09E667F3BCC909u);

// True when the address is in the region on a block boundary. A misaligned address keeps low
// bits that the rotation moves to the top, which puts it beyond any span.
[[gnu::always_inline]] inline bool InRange(std::uintptr_t a) noexcept {
  return std::rotr(a - CHECK_RANGE::Low(), 4) < (CHECK_RANGE::Span() >> 4);
}
// Sanitizer builds read the (poisoned) tag word outside the sanitizer's view.
bool IsLiveUnchecked(const void* address) noexcept;
}  // namespace detail

// True when the address is the start of a live block; safe for any value.
#ifdef VENDRIX_POOL_ASAN
inline bool IsLive(const void* address) noexcept { return detail::IsLiveUnchecked(address); }
#else
[[gnu::always_inline]] inline bool IsLive(const void* address) noexcept {
  const auto a = reinterpret_cast<std::uintptr_t>(address);
  if (!detail::InRange(a)) return false;
  std::uintptr_t tag;
  std::memcpy(&tag, reinterpret_cast<const void*>(a - sizeof tag), sizeof tag);
  return tag == (a ^ detail::LIVE_KEY);
}
#endif

// The check before every access to an engine block.
[[gnu::always_inline]] inline void Validate(const void* address) {
  if (!IsLive(address)) [[unlikely]] RaiseInvalidAccess(address);
}

// Number and total requested size of the live blocks, and the allocations made so far.
std::size_t LiveBlocks();
std::size_t LiveBytes();
std::uint64_t Allocations();

// The faults found so far, and whether one of them damaged the pool's own records.
struct FAULTS {
  std::size_t Count = 0;
  bool Corrupted = false;
};
FAULTS Faults();

// The unreleased blocks, oldest first, each with its allocation trace, after a line on the
// faults found, if any; "" when none of either.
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
