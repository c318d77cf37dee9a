#include <engine/storage_pool.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace storage_pool {
namespace {

constexpr std::uintptr_t FREED_KEY = 0xBB67AE8584CAA73Bu;
constexpr std::uintptr_t RELEASED_KEY = 0x3C6EF372FE94F82Bu;
constexpr std::size_t GRANULE = 16;
constexpr std::size_t COMMIT_STEP = std::size_t{64} << 20;
constexpr std::size_t SMALL_SPAN_LIMIT = 8192;
constexpr std::size_t SMALL_CLASSES = SMALL_SPAN_LIMIT / GRANULE + 1;
constexpr std::size_t CLASS_COUNT = SMALL_CLASSES + 64;
constexpr std::size_t PAGE = 4096;

// Sits right before the block's address; Tag is its last word, so the check of an address
// reads the eight bytes just below it.
struct BLOCK_HEADER {
  BLOCK_HEADER* Prev;  // live list; unused while held back
  BLOCK_HEADER* Next;  // live list, or the hold-back queue
  std::byte* SpanStart;
  std::size_t SpanSize;
  std::size_t Size;
  std::size_t Alignment;
  std::uint64_t Serial;
  std::int32_t AllocFrames;
  std::int32_t FreeFrames;
  std::array<void*, MAX_TRACE_FRAMES> AllocTrace;
  std::array<void*, MAX_TRACE_FRAMES> FreeTrace;
  std::uintptr_t Padding;
  std::uintptr_t Tag;
};
static_assert(sizeof(BLOCK_HEADER) % GRANULE == 0);
static_assert(offsetof(BLOCK_HEADER, Tag) == sizeof(BLOCK_HEADER) - sizeof(std::uintptr_t));

struct FREE_SPAN {
  FREE_SPAN* Next;
};

struct POOL_STATE {
  POOL_SETTINGS Settings;
  std::byte* RegionBase = nullptr;
  std::size_t RegionSize = 0;
  std::size_t Committed = 0;
  std::size_t Used = 0;
  std::uint64_t Serial = 0;
  BLOCK_HEADER* LiveHead = nullptr;
  BLOCK_HEADER* LiveTail = nullptr;
  std::size_t LiveCount = 0;
  std::size_t LiveTotal = 0;
  BLOCK_HEADER* HeldHead = nullptr;
  BLOCK_HEADER* HeldTail = nullptr;
  std::size_t HeldBytes = 0;
  std::array<FREE_SPAN*, CLASS_COUNT> FreeSpans{};
};

constinit POOL_STATE State{};

std::uintptr_t AddressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

BLOCK_HEADER* HeaderOf(const void* address) {
  return reinterpret_cast<BLOCK_HEADER*>(const_cast<char*>(static_cast<const char*>(address)) -
                                         sizeof(BLOCK_HEADER));
}

void* AddressOfBlock(const BLOCK_HEADER* header) {
  return const_cast<BLOCK_HEADER*>(header) + 1;
}

bool InCheckedRange(const void* address) {
  return AddressOf(address) - detail::CheckLow < detail::CheckSpan;
}

std::uintptr_t TagAt(const void* address) {
  std::uintptr_t tag;
  std::memcpy(&tag, static_cast<const char*>(address) - sizeof tag, sizeof tag);
  return tag;
}

void ReserveRegion() {
  for (int shift = 36; shift >= 28; shift -= 2) {
    const std::size_t size = std::size_t{1} << shift;
    void* base = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) continue;
    State.RegionBase = static_cast<std::byte*>(base);
    State.RegionSize = size;
    return;
  }
  throw EOUT_OF_STORAGE();
}

void CommitUpTo(std::size_t used) {
  while (State.Committed < used) {
    const std::size_t step = std::min(COMMIT_STEP, State.RegionSize - State.Committed);
    if (step == 0 || mprotect(State.RegionBase + State.Committed, step, PROT_READ | PROT_WRITE) != 0) {
      throw EOUT_OF_STORAGE();
    }
    State.Committed += step;
    detail::CheckLow = AddressOf(State.RegionBase) + sizeof(std::uintptr_t);
    detail::CheckSpan = State.Committed - sizeof(std::uintptr_t);
  }
}

std::size_t RoundUp(std::size_t value, std::size_t granule) {
  return (value + granule - 1) / granule * granule;
}

// Span sizes are exact multiples of 16 up to SMALL_SPAN_LIMIT, powers of two above.
std::size_t SpanClass(std::size_t span) {
  if (span <= SMALL_SPAN_LIMIT) return span / GRANULE;
  return SMALL_CLASSES + static_cast<std::size_t>(std::countr_zero(span));
}

std::size_t SpanFor(std::size_t size, std::size_t alignment) {
  const std::size_t span = RoundUp(sizeof(BLOCK_HEADER) + (alignment - GRANULE) + size, GRANULE);
  return span <= SMALL_SPAN_LIMIT ? span : std::bit_ceil(span);
}

std::byte* TakeSpan(std::size_t span) {
  FREE_SPAN*& list = State.FreeSpans[SpanClass(span)];
  if (list != nullptr) {
    FREE_SPAN* reused = list;
    list = reused->Next;
    return reinterpret_cast<std::byte*>(reused);
  }
  if (span > State.RegionSize - State.Used) return nullptr;
  CommitUpTo(State.Used + span);
  std::byte* start = State.RegionBase + State.Used;
  State.Used += span;
  return start;
}

void ReleaseSpan(BLOCK_HEADER* header) {
  void* address = AddressOfBlock(header);
  header->Tag = AddressOf(address) ^ RELEASED_KEY;
  std::byte* start = header->SpanStart;
  const std::size_t span = header->SpanSize;
  if (span > (std::size_t{1} << 20)) {
    // Give the pages back; the first page keeps the free-list link and the tag.
    std::byte* from = start + RoundUp(static_cast<std::size_t>(static_cast<std::byte*>(address) - start), PAGE);
    if (from < start + span) madvise(from, static_cast<std::size_t>(start + span - from), MADV_DONTNEED);
  }
  auto* free = reinterpret_cast<FREE_SPAN*>(start);
  FREE_SPAN*& list = State.FreeSpans[SpanClass(span)];
  free->Next = list;
  list = free;
}

void ReleaseOldestHeld() {
  BLOCK_HEADER* oldest = State.HeldHead;
  State.HeldHead = oldest->Next;
  if (State.HeldHead == nullptr) State.HeldTail = nullptr;
  State.HeldBytes -= oldest->SpanSize;
  ReleaseSpan(oldest);
}

void HoldBack(BLOCK_HEADER* header) {
  header->Next = nullptr;
  if (State.HeldTail != nullptr) {
    State.HeldTail->Next = header;
  } else {
    State.HeldHead = header;
  }
  State.HeldTail = header;
  State.HeldBytes += header->SpanSize;
  while (State.HeldBytes > State.Settings.QuarantineBytes) ReleaseOldestHeld();
}

void LinkLive(BLOCK_HEADER* header) {
  header->Prev = State.LiveTail;
  header->Next = nullptr;
  if (State.LiveTail != nullptr) {
    State.LiveTail->Next = header;
  } else {
    State.LiveHead = header;
  }
  State.LiveTail = header;
  ++State.LiveCount;
  State.LiveTotal += header->Size;
}

void UnlinkLive(BLOCK_HEADER* header) {
  (header->Prev != nullptr ? header->Prev->Next : State.LiveHead) = header->Next;
  (header->Next != nullptr ? header->Next->Prev : State.LiveTail) = header->Prev;
  --State.LiveCount;
  State.LiveTotal -= header->Size;
}

// Frames of the caller of Allocate or Deallocate and further out.
[[gnu::noinline]] std::int32_t CaptureTrace(std::array<void*, MAX_TRACE_FRAMES>& trace) {
  constexpr int OWN_FRAMES = 2;
  const int wanted = std::clamp(State.Settings.TraceFrames, 0, MAX_TRACE_FRAMES);
  if (wanted == 0) return 0;
  std::array<void*, MAX_TRACE_FRAMES + OWN_FRAMES> frames;
  const int got = backtrace(frames.data(), wanted + OWN_FRAMES);
  const int kept = std::max(0, got - OWN_FRAMES);
  std::copy_n(frames.begin() + OWN_FRAMES, kept, trace.begin());
  return kept;
}

std::byte* ObtainSpan(std::size_t span) {
  if (State.RegionBase == nullptr) ReserveRegion();
  if (std::byte* start = TakeSpan(span)) return start;
  while (State.HeldHead != nullptr) ReleaseOldestHeld();
  if (std::byte* start = TakeSpan(span)) return start;
  throw EOUT_OF_STORAGE();
}

std::string FrameText(void* frame) {
  char line[1024];
  Dl_info info{};
  if (dladdr(frame, &info) == 0 || info.dli_sname == nullptr) {
    std::snprintf(line, sizeof line, "0x%016" PRIxPTR " in %s", AddressOf(frame),
                  info.dli_fname != nullptr ? info.dli_fname : "?");
    return line;
  }
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
  std::snprintf(line, sizeof line, "0x%016" PRIxPTR " %s + 0x%" PRIxPTR " in %s", AddressOf(frame),
                status == 0 ? demangled.get() : info.dli_sname,
                AddressOf(frame) - AddressOf(info.dli_saddr),
                info.dli_fname != nullptr ? info.dli_fname : "?");
  return line;
}

std::string TraceText(const std::array<void*, MAX_TRACE_FRAMES>& trace, std::int32_t frames) {
  std::string text;
  for (std::int32_t i = 0; i < frames; ++i) {
    text += "    #" + std::to_string(i) + " " + FrameText(trace[static_cast<std::size_t>(i)]) + "\n";
  }
  if (frames == 0) text += "    (no trace recorded)\n";
  return text;
}

std::string BlockTitle(const BLOCK_HEADER* header, const char* state) {
  char line[160];
  std::snprintf(line, sizeof line, "%s block #%" PRIu64 " at 0x%016" PRIxPTR ", %zu bytes", state,
                header->Serial, AddressOf(AddressOfBlock(header)), header->Size);
  return line;
}

}  // namespace

void Configure(const POOL_SETTINGS& settings) {
  State.Settings = settings;
  while (State.HeldBytes > State.Settings.QuarantineBytes) ReleaseOldestHeld();
}

void* Allocate(std::size_t size, std::size_t alignment) {
  if (!std::has_single_bit(alignment) || alignment > PAGE || size > (std::size_t{1} << 40)) {
    throw EOUT_OF_STORAGE();
  }
  alignment = std::max(alignment, GRANULE);
  const std::size_t span = SpanFor(size, alignment);
  std::byte* start = ObtainSpan(span);
  auto* address = reinterpret_cast<std::byte*>(
      RoundUp(AddressOf(start) + sizeof(BLOCK_HEADER), alignment));
  BLOCK_HEADER* header = std::construct_at(HeaderOf(address));
  header->SpanStart = start;
  header->SpanSize = span;
  header->Size = size;
  header->Alignment = alignment;
  header->Serial = ++State.Serial;
  header->AllocFrames = CaptureTrace(header->AllocTrace);
  header->FreeFrames = 0;
  header->Tag = AddressOf(address) ^ detail::LIVE_KEY;
  LinkLive(header);
  return address;
}

void Deallocate(void* address, std::size_t size, std::size_t alignment) {
  if (address == nullptr) return;
  if (!InCheckedRange(address)) throw EINVALID_DEALLOCATION();
  const std::uintptr_t tag = TagAt(address);
  const std::uintptr_t a = AddressOf(address);
  if (tag == (a ^ FREED_KEY) || tag == (a ^ RELEASED_KEY)) throw EDOUBLE_FREE();
  if (tag != (a ^ detail::LIVE_KEY)) throw EINVALID_DEALLOCATION();
  BLOCK_HEADER* header = HeaderOf(address);
  if (header->Size != size || header->Alignment != std::max(alignment, GRANULE)) {
    throw EINVALID_DEALLOCATION();
  }
  UnlinkLive(header);
  header->Tag = a ^ FREED_KEY;
  header->FreeFrames = CaptureTrace(header->FreeTrace);
  HoldBack(header);
}

std::size_t BlockSize(const void* address) {
  Validate(address);
  return HeaderOf(address)->Size;
}

void RaiseInvalidAccess(const void*) { throw EINVALID_ACCESS(); }

std::size_t LiveBlocks() { return State.LiveCount; }
std::size_t LiveBytes() { return State.LiveTotal; }

std::string Report() {
  std::string text;
  for (const BLOCK_HEADER* h = State.LiveHead; h != nullptr; h = h->Next) {
    text += BlockTitle(h, "Unreleased") + ", allocated at:\n" + TraceText(h->AllocTrace, h->AllocFrames);
  }
  return text;
}

void PrintReport() {
  const std::string text = Report();
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

std::string Describe(const void* address) {
  if (!InCheckedRange(address)) return {};
  const std::uintptr_t tag = TagAt(address);
  const BLOCK_HEADER* header = HeaderOf(address);
  if (tag == (AddressOf(address) ^ detail::LIVE_KEY)) {
    return BlockTitle(header, "Live") + ", allocated at:\n" +
           TraceText(header->AllocTrace, header->AllocFrames);
  }
  if (tag == (AddressOf(address) ^ FREED_KEY)) {
    return BlockTitle(header, "Freed") + ", allocated at:\n" +
           TraceText(header->AllocTrace, header->AllocFrames) + "  freed at:\n" +
           TraceText(header->FreeTrace, header->FreeFrames);
  }
  return {};
}

}  // namespace storage_pool
