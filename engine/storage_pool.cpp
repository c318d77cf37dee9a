#include <engine/storage_pool.h>

#include <engine/stack_traces.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <sys/resource.h>
#endif

#ifdef VENDRIX_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_UNSANITIZED __attribute__((no_sanitize("address")))
#else
#define POOL_UNSANITIZED
#endif

namespace storage_pool {

namespace detail {
// The one writer of the checked range.
struct REGION_BOUNDS {
  static void SetLow(std::uintptr_t low) noexcept { CHECK_RANGE::LowAddress = low; }
  static void SetSpan(std::uintptr_t span) noexcept { CHECK_RANGE::SpanBytes = span; }
};
}  // namespace detail

namespace {

// The keys are 64-bit constants; a 32-bit program uses their low halves.
constexpr auto FREED_KEY = static_cast<std::uintptr_t>(0xBB67AE8584CAA73Bu);
constexpr auto RELEASED_KEY = static_cast<std::uintptr_t>(0x3C6EF372FE94F82Bu);
constexpr std::uint64_t CHECK_KEY = 0xA54FF53A5F1D36F1u;
constexpr std::size_t GRANULE = 16;
constexpr std::size_t PAGE = 4096;
// The unit of commitment and of return to the system; one page table's reach on x86-64, so
// that returning a chunk also frees the page table that mapped it.
constexpr std::size_t CHUNK = std::size_t{2} << 20;
constexpr std::size_t MAX_SIZE =
    static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{1} << 40, SIZE_MAX / 4));
// The largest region tried first. Windows takes seconds to reserve 2^44 bytes (and Wine a
// gigabyte of memory); a 32-bit program has only its few gigabytes of address space; the
// sanitizer keeps an eighth of every address used as shadow memory, so a sanitizer build
// reuses addresses after a gigabyte.
#if UINTPTR_MAX <= 0xFFFFFFFFu || defined(VENDRIX_POOL_ASAN)
constexpr int REGION_SHIFT_MAX = 30;
#elif defined(_WIN32)
constexpr int REGION_SHIFT_MAX = 36;
#else
constexpr int REGION_SHIFT_MAX = 44;
#endif
constexpr std::size_t REGION_MIN = 2 * CHUNK;

// Sits right before the block's address; Tag is its last word, so the check of an address
// reads the word just below it.
struct BLOCK_HEADER {
  std::uint64_t Meta;        // requested size | log2 of the alignment << 40 | serial >> 32 << 44
  std::uint32_t SerialLow;
  std::uint32_t Check;       // over every other field and the header's own address
  std::uint32_t AllocTrace;  // ids in the trace table, 0 for none
  std::uint32_t FreeTrace;
#if UINTPTR_MAX <= 0xFFFFFFFFu
  std::uint32_t Padding;  // keeps Tag the last word
#endif
  std::uintptr_t Tag;
};
static_assert(sizeof(BLOCK_HEADER) == 32);
static_assert(offsetof(BLOCK_HEADER, Tag) == sizeof(BLOCK_HEADER) - sizeof(std::uintptr_t));

// At the start of every run: one chunk, or several for one large block.
struct alignas(GRANULE) RUN_HEADER {
  std::uint64_t Unreleased;  // live and held-back blocks in the run
  std::uint64_t Size;        // bytes of the run
  std::uintptr_t Used;       // end of the last record carved (the current run's is State.Bump)
  RUN_HEADER* Prev;          // the committed runs
  RUN_HEADER* Next;
};
static_assert(sizeof(RUN_HEADER) % GRANULE == 0);

// A returned range of whole chunks, counted from the region's base; Returned orders the
// returns (the larger, the more recent; a merged range keeps its newest part's).
struct FREE_RANGE {
  std::uint32_t First;
  std::uint32_t Count;
  std::uint64_t Returned;
};

// Growable arrays of plain values in memory of their own (malloc), never given back: the
// pool's state has nothing to destroy at exit, so blocks freed by other objects' destructors
// then still find the pool whole.
template <class T>
struct RAW_ARRAY {
  T* Items = nullptr;
  std::size_t Count = 0;
  std::size_t Capacity = 0;

  bool Reserve(std::size_t wanted) {
    if (wanted <= Capacity) return true;
    const std::size_t capacity = std::max<std::size_t>({16, wanted, 2 * Capacity});
    auto* items = static_cast<T*>(std::realloc(Items, capacity * sizeof(T)));
    if (items == nullptr) return false;
    Items = items;
    Capacity = capacity;
    return true;
  }
};
static_assert(std::is_trivially_destructible_v<RAW_ARRAY<int>>);

// Distinct traces, each stored once (see Intern).
struct TRACE_TABLE {
  RAW_ARRAY<std::uintptr_t> Frames;
  RAW_ARRAY<std::size_t> Start;  // of trace id k + 1
  std::uint32_t* Slots = nullptr;  // ids, 0 for an empty slot
  std::size_t SlotCount = 0;       // a power of two
};

// Its size is kept beside the header, which a write after the free may have overwritten.
struct HELD_BLOCK {
  BLOCK_HEADER* Header;
  std::size_t Bytes;  // of its record
};

struct POOL_STATE {
  POOL_SETTINGS Settings;
  std::byte* RegionBase = nullptr;
  std::size_t RegionSize = 0;
  std::byte* Front = nullptr;      // first address no run has taken yet
  RUN_HEADER* Current = nullptr;   // the run small blocks are carved from
  std::byte* Bump = nullptr;       // next free byte in the current run
  std::byte* CurrentEnd = nullptr;
  RUN_HEADER* Runs = nullptr;      // every committed run, newest first
  std::uint64_t Serial = 0;
  std::size_t LiveCount = 0;
  std::size_t LiveTotal = 0;
  // Held-back blocks in the order of their frees, a ring.
  RAW_ARRAY<HELD_BLOCK> Held;
  std::size_t HeldFirst = 0;
  std::size_t HeldCount = 0;
  std::size_t HeldBytes = 0;
  RAW_ARRAY<FREE_RANGE> Free;  // ordered by First, neighbours merged
  std::uint64_t Returns = 0;
  // Emptied one-chunk runs kept to be moved to the next place rather than given back.
  std::array<RUN_HEADER*, 8> Spare{};
  std::size_t SpareCount = 0;
  TRACE_TABLE Traces;
  FAULTS Found;
  char FirstFault[240] = {};   // a plain array keeps State constinit
  char FirstDamage[240] = {};
};

static_assert(std::is_trivially_destructible_v<POOL_STATE>);
constinit POOL_STATE State{};

std::uintptr_t AddressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

template <class T>
T* At(std::uintptr_t a) {
  return reinterpret_cast<T*>(a);
}

BLOCK_HEADER* HeaderOf(const void* address) {
  return At<BLOCK_HEADER>(AddressOf(address) - sizeof(BLOCK_HEADER));
}

std::uintptr_t AddressOfBlock(const BLOCK_HEADER* header) { return AddressOf(header + 1); }

std::size_t RoundUp(std::size_t value, std::size_t granule) {
  return (value + granule - 1) / granule * granule;
}

// ---- Poisoning: headers, guards and freed blocks are out of bounds for the program.

#ifdef VENDRIX_POOL_ASAN
void Poison(const void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void Unpoison(const void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
void Poison(const void*, std::size_t) {}
void Unpoison(const void*, std::size_t) {}
#endif

// Opens poisoned pool memory for the pool's own access while it lives.
class OPEN {
 public:
  OPEN(const void* p, std::size_t n) : P(p), N(n) { Unpoison(P, N); }
  ~OPEN() { Poison(P, N); }
  OPEN(const OPEN&) = delete;
  OPEN& operator=(const OPEN&) = delete;

 private:
  const void* P;
  std::size_t N;
};

#ifdef VENDRIX_POOL_ASAN
// Headers are read and written a word at a time past the sanitizer's poisoning (its memcpy
// would check it).
constexpr std::size_t HEADER_WORDS = sizeof(BLOCK_HEADER) / sizeof(std::uintptr_t);

POOL_UNSANITIZED BLOCK_HEADER ReadHeader(const BLOCK_HEADER* header) {
  std::array<std::uintptr_t, HEADER_WORDS> words;
  const auto* from = reinterpret_cast<const volatile std::uintptr_t*>(header);
  for (std::size_t i = 0; i < HEADER_WORDS; ++i) words[i] = from[i];
  return std::bit_cast<BLOCK_HEADER>(words);
}

POOL_UNSANITIZED void WriteHeader(BLOCK_HEADER* header, const BLOCK_HEADER& h) {
  const auto words = std::bit_cast<std::array<std::uintptr_t, HEADER_WORDS>>(h);
  auto* to = reinterpret_cast<volatile std::uintptr_t*>(header);
  for (std::size_t i = 0; i < HEADER_WORDS; ++i) to[i] = words[i];
}
#else
BLOCK_HEADER ReadHeader(const BLOCK_HEADER* header) { return *header; }
void WriteHeader(BLOCK_HEADER* header, const BLOCK_HEADER& h) { *header = h; }
#endif

POOL_UNSANITIZED std::uintptr_t TagAt(std::uintptr_t address) {
  return *At<const volatile std::uintptr_t>(address - sizeof(std::uintptr_t));
}

// ---- The guard: the bytes from the block's end to the second word boundary after it.

std::uintptr_t GuardEnd(std::uintptr_t end) { return RoundUp(end, 8) + 8; }

// Byte `at` of a guard is 1 + (0xA5 ^ (at * 0x9D)) mod 254: never 0x00 or 0xFF, the bytes a
// stray string terminator or fill writes. The guard is written and checked a word at a time;
// its last word is whole, and the bytes before that (up to seven) share a word with the
// block's last bytes.
static_assert(std::endian::native == std::endian::little);
constexpr auto GUARD_WORDS = [] {
  std::array<std::uint64_t, 32> words{};
  for (std::uint64_t k = 0; k < words.size(); ++k) {
    for (std::uint64_t i = 0; i < 8; ++i) {
      const std::uint64_t mixed = (0xA5u ^ ((8 * k + i) * 0x9Du)) & 0xFF;
      words[k] |= (1 + mixed % 254) << (8 * i);
    }
  }
  return words;
}();

std::uint64_t GuardWord(std::uintptr_t at) { return GUARD_WORDS[(at >> 3) % GUARD_WORDS.size()]; }

// The bytes of the word before the guard's last one that belong to the guard (none when the
// block ends on a word boundary).
std::uint64_t HeadMask(std::uintptr_t end) { return ~std::uint64_t{0} << (8 * (end % 8)); }

POOL_UNSANITIZED void WriteGuard(std::uintptr_t end) {
  const std::uintptr_t last = GuardEnd(end) - 8;
  *At<volatile std::uint64_t>(last) = GuardWord(last);
  if (end % 8 != 0) {
    const std::uintptr_t head = last - 8;
    volatile std::uint64_t& word = *At<volatile std::uint64_t>(head);
    word = (word & ~HeadMask(end)) | (GuardWord(head) & HeadMask(end));
  }
}

POOL_UNSANITIZED bool GuardIntact(std::uintptr_t end) {
  const std::uintptr_t last = GuardEnd(end) - 8;
  if (*At<const volatile std::uint64_t>(last) != GuardWord(last)) return false;
  if (end % 8 == 0) return true;
  const std::uintptr_t head = last - 8;
  return ((*At<const volatile std::uint64_t>(head) ^ GuardWord(head)) & HeadMask(end)) == 0;
}

// ---- Header fields.

constexpr std::uint64_t SIZE_MASK = (std::uint64_t{1} << 40) - 1;

std::size_t SizeOf(const BLOCK_HEADER& h) { return static_cast<std::size_t>(h.Meta & SIZE_MASK); }
std::size_t AlignmentOf(const BLOCK_HEADER& h) { return std::size_t{1} << ((h.Meta >> 40) & 0xF); }
std::uint64_t SerialOf(const BLOCK_HEADER& h) { return (h.Meta >> 44) << 32 | h.SerialLow; }

void SetMeta(BLOCK_HEADER& h, std::size_t size, std::size_t alignment, std::uint64_t serial) {
  h.Meta = std::uint64_t{size} | std::uint64_t(std::countr_zero(alignment)) << 40 |
           (serial >> 32) << 44;
  h.SerialLow = static_cast<std::uint32_t>(serial);
}

// The fields are combined independently and mixed once, so the checksum costs a few cycles.
std::uint32_t ChecksumOf(const BLOCK_HEADER* header, const BLOCK_HEADER& h) {
  std::uint64_t c = (AddressOf(header) * 0x9E3779B97F4A7C15u) ^ (h.Meta * 0xC2B2AE3D27D4EB4Fu) ^
                    (h.SerialLow * 0x165667B19E3779F9u) ^ (h.AllocTrace * 0xD6E8FEB86659FD93u) ^
                    (std::uint64_t{h.FreeTrace} << 32 ^ 0xFF51AFD7ED558CCDu) ^
                    (h.Tag * 0xC4CEB9FE1A85EC53u) ^ CHECK_KEY;
#if UINTPTR_MAX <= 0xFFFFFFFFu
  c ^= h.Padding * 0x9E3779B185EBCA87u;
#endif
  c *= 0x94D049BB133111EBu;
  return static_cast<std::uint32_t>(c ^ (c >> 31) ^ (c >> 47));
}

void Seal(BLOCK_HEADER* header, BLOCK_HEADER& h) {
  h.Check = ChecksumOf(header, h);
  WriteHeader(header, h);
}

bool Sealed(const BLOCK_HEADER* header, const BLOCK_HEADER& h) {
  return h.Check == ChecksumOf(header, h);
}

enum class BLOCK_STATE { LIVE, FREED, RELEASED, NONE };

BLOCK_STATE StateOfTag(std::uintptr_t address, std::uintptr_t tag) {
  if (tag == (address ^ detail::LIVE_KEY)) return BLOCK_STATE::LIVE;
  if (tag == (address ^ FREED_KEY)) return BLOCK_STATE::FREED;
  if (tag == (address ^ RELEASED_KEY)) return BLOCK_STATE::RELEASED;
  return BLOCK_STATE::NONE;
}

std::uintptr_t TagFor(std::uintptr_t address, BLOCK_STATE state) {
  constexpr std::uintptr_t KEYS[] = {detail::LIVE_KEY, FREED_KEY, RELEASED_KEY};
  return address ^ KEYS[static_cast<int>(state)];
}

// The state a header with an overwritten tag had, when its other fields still carry the
// checksum of one: the tag, the word right before a block, is the commonest victim of an
// underflow.
BLOCK_STATE StateBeneathDamagedTag(const BLOCK_HEADER* header, BLOCK_HEADER h) {
  for (const BLOCK_STATE state : {BLOCK_STATE::LIVE, BLOCK_STATE::FREED, BLOCK_STATE::RELEASED}) {
    h.Tag = TagFor(AddressOfBlock(header), state);
    if (Sealed(header, h)) return state;
  }
  return BLOCK_STATE::NONE;
}

// The bytes from a record's header to the end of its guard.
std::size_t RecordBytes(const BLOCK_HEADER& h) {
  return RoundUp(GuardEnd(sizeof(BLOCK_HEADER) + SizeOf(h)), GRANULE);
}

RUN_HEADER* RunOf(const BLOCK_HEADER* header) {
  return At<RUN_HEADER>(AddressOf(header) / CHUNK * CHUNK);
}

// ---- The system side: the address range and its memory.

#ifdef _WIN32

std::size_t RegionLimit() { return SIZE_MAX; }

void* ReserveRange(std::size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
}

bool CommitRange(void* start, std::size_t size) {
  return VirtualAlloc(start, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

// The pages stay committed and readable (a stale address still reads a tag that is not live);
// their contents are no longer kept, so the system may reuse the memory behind them.
void ReturnRange(void* start, std::size_t size) { VirtualAlloc(start, size, MEM_RESET, PAGE_READWRITE); }

// Windows cannot move pages to other addresses: runs are always committed afresh.
bool MoveRange(void*, void*, std::size_t) { return false; }

#else

// Half an address-space limit: the rest of the program (its libraries, the display's, thread
// stacks) takes about 250 MB of address space.
std::size_t RegionLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return static_cast<std::size_t>(limit.rlim_cur / 2);
}

void* ReserveRange(std::size_t size) {
  void* base = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return base == MAP_FAILED ? nullptr : base;
}

bool CommitRange(void* start, std::size_t size) {
  return mprotect(start, size, PROT_READ | PROT_WRITE) == 0;
}

// A fresh read-only mapping over the run: its pages and page tables go back to the system, and
// a stale address reads zero, which is no block's tag.
void ReturnRange(void* start, std::size_t size) {
  if (mmap(start, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) ==
      MAP_FAILED) {
    madvise(start, size, MADV_DONTNEED);
  }
}

// Moves the pages of an emptied run to another place, where they serve a new run without
// being faulted in and cleared again; the old addresses keep a readable mapping throughout.
bool MoveRange(void* from, void* to, std::size_t size) {
  if (mremap(from, size, size, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, to) == MAP_FAILED) {
    return false;
  }
  ReturnRange(from, size);
  return true;
}

#endif

static_assert(MAX_TRACE_FRAMES <= stack_traces::MAX_FRAMES);

// ---- Traces, each kept once: the frames of trace id k + 1 are Frames[Start[k] ..
// Start[k + 1]), found again by an open-addressing index of their hashes. A program has a few
// thousand distinct traces at most, so they are kept as they are, not packed.

// Independent products, mixed once: a trace is hashed at every allocation and free.
std::uint64_t HashOf(const std::uintptr_t* frames, int count) {
  constexpr auto MULTIPLIERS = [] {
    std::array<std::uint64_t, MAX_TRACE_FRAMES> m{};
    std::uint64_t x = 0x9E3779B97F4A7C15u;
    for (auto& k : m) k = (x += 0x9E3779B97F4A7C15u) | 1;
    return m;
  }();
  std::uint64_t h = static_cast<std::uint64_t>(count);
  for (int i = 0; i < count; ++i) h += (frames[i] ^ (frames[i] >> 23)) * MULTIPLIERS[i];
  h *= 0xBF58476D1CE4E5B9u;
  return h ^ (h >> 31);
}

std::size_t FramesOf(std::uint32_t id, const std::uintptr_t*& frames) {
  const TRACE_TABLE& t = State.Traces;
  const std::size_t start = t.Start.Items[id - 1];
  const std::size_t end = id < t.Start.Count ? t.Start.Items[id] : t.Frames.Count;
  frames = t.Frames.Items + start;
  return end - start;
}

bool SameTrace(std::uint32_t id, const std::uintptr_t* frames, int count) {
  const std::uintptr_t* stored;
  return FramesOf(id, stored) == static_cast<std::size_t>(count) &&
         std::equal(frames, frames + count, stored);
}

// Doubles the index; false when there is no memory for it.
bool GrowSlots() {
  TRACE_TABLE& t = State.Traces;
  const std::size_t count = std::max<std::size_t>(1024, 2 * t.SlotCount);
  auto* slots = static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t)));
  if (slots == nullptr) return false;
  for (std::uint32_t id = 1; id <= t.Start.Count; ++id) {
    const std::uintptr_t* frames;
    const auto length = static_cast<int>(FramesOf(id, frames));
    std::size_t slot = HashOf(frames, length) & (count - 1);
    while (slots[slot] != 0) slot = (slot + 1) & (count - 1);
    slots[slot] = id;
  }
  std::free(t.Slots);
  t.Slots = slots;
  t.SlotCount = count;
  return true;
}

// The id of a trace, stored on its first use; 0 (no trace) for an empty one, or when the
// table can grow no more.
std::uint32_t Intern(const std::uintptr_t* frames, int count) {
  if (count == 0) return 0;
  TRACE_TABLE& t = State.Traces;
  if (2 * (t.Start.Count + 1) > t.SlotCount && !GrowSlots()) return 0;
  std::size_t slot = HashOf(frames, count) & (t.SlotCount - 1);
  for (; t.Slots[slot] != 0; slot = (slot + 1) & (t.SlotCount - 1)) {
    if (SameTrace(t.Slots[slot], frames, count)) return t.Slots[slot];
  }
  if (t.Start.Count >= UINT32_MAX - 1 || !t.Start.Reserve(t.Start.Count + 1) ||
      !t.Frames.Reserve(t.Frames.Count + static_cast<std::size_t>(count))) {
    return 0;
  }
  t.Start.Items[t.Start.Count++] = t.Frames.Count;
  std::copy_n(frames, count, t.Frames.Items + t.Frames.Count);
  t.Frames.Count += static_cast<std::size_t>(count);
  const auto id = static_cast<std::uint32_t>(t.Start.Count);
  t.Slots[slot] = id;
  return id;
}

// The trace of the caller's caller `skip` frames up, interned.
[[gnu::noinline]] std::uint32_t TraceHere(int skip) {
  const int wanted = std::clamp(State.Settings.TraceFrames, 0, MAX_TRACE_FRAMES);
  if (wanted == 0) return 0;
  std::array<void*, MAX_TRACE_FRAMES> frames;
  // Past the return addresses into this function and into its caller.
  const int count = stack_traces::Capture(frames.data(), wanted, skip + 2);
  return Intern(reinterpret_cast<const std::uintptr_t*>(frames.data()), count);
}

std::string TraceText(std::uint32_t id) {
  if (id == 0 || id > State.Traces.Start.Count) return "    (no trace recorded)\n";
  const std::uintptr_t* frames;
  const std::size_t count = FramesOf(id, frames);
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += "    #" + std::to_string(i) + " " + stack_traces::FrameText(frames[i]) + "\n";
  }
  return text;
}

std::string BlockTitle(const BLOCK_HEADER* header, const BLOCK_HEADER& h, const char* state) {
  char line[160];
  std::snprintf(line, sizeof line, "%s block #%" PRIu64 " at 0x%016" PRIxPTR ", %zu bytes", state,
                SerialOf(h), AddressOfBlock(header), SizeOf(h));
  return line;
}

std::string AddressText(std::uintptr_t address) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016" PRIxPTR, address);
  return text;
}

// ---- Faults: each printed on standard output with what the pool knows of the block, counted,
// and the first of each kind kept for the report.

void Remember(char (&first)[240], const std::string& what) {
  if (first[0] == '\0') std::snprintf(first, sizeof first, "%s", what.c_str());
}

void NoteDamage(const std::string& what) {
  Remember(State.FirstDamage, what);
  State.Found.Corrupted = true;
}

struct FAULT {
  std::string What;                     // "double free", "header overwritten", ...
  const BLOCK_HEADER* Header = nullptr;  // the block concerned, when one is known
  const char* State = "";               // how its title names it
  std::uintptr_t Address = 0;           // the address the program passed
  bool Damage = false;
  BLOCK_STATE Found = BLOCK_STATE::NONE;  // the state of the block at that address
};

[[gnu::noinline]] void Print(const FAULT& fault) {
  std::string text = "Storage pool: " + fault.What;
  std::string summary = fault.What;
  if (fault.Header != nullptr) {
    const BLOCK_HEADER h = ReadHeader(fault.Header);
    const std::string title = BlockTitle(fault.Header, h, fault.State);
    text += ": " + title + ", allocated at:\n" + TraceText(h.AllocTrace);
    if (h.FreeTrace != 0) text += "  freed at:\n" + TraceText(h.FreeTrace);
    summary += " of " + title.substr(title.find("block #"));
  } else {
    summary += " at " + AddressText(fault.Address);
    text += " at " + AddressText(fault.Address) + "\n";
  }
  text += "  found at:\n" + TraceText(TraceHere(2));
  if (fault.Damage) {
    NoteDamage(summary);
  } else {
    Remember(State.FirstFault, summary);
  }
  ++State.Found.Count;
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

template <class RAISED>
[[noreturn, gnu::noinline]] void Raise(const FAULT& fault) {
  Print(fault);
  throw RAISED();
}

// ---- Runs: carved in address order from the fresh part of the region, then from returned
// ranges, the one returned longest ago first.

void LinkRun(RUN_HEADER* run) {
  OPEN open(run, sizeof *run);
  run->Prev = nullptr;
  run->Next = State.Runs;
  if (State.Runs != nullptr) {
    OPEN next(State.Runs, sizeof *State.Runs);
    State.Runs->Prev = run;
  }
  State.Runs = run;
}

void UnlinkRun(RUN_HEADER* run) {
  OPEN open(run, sizeof *run);
  if (run->Prev != nullptr) {
    OPEN prev(run->Prev, sizeof *run->Prev);
    run->Prev->Next = run->Next;
  } else {
    State.Runs = run->Next;
  }
  if (run->Next != nullptr) {
    OPEN next(run->Next, sizeof *run->Next);
    run->Next->Prev = run->Prev;
  }
}

std::uint32_t ChunkIndex(const void* at) {
  return static_cast<std::uint32_t>((AddressOf(at) - AddressOf(State.RegionBase)) / CHUNK);
}

std::byte* ChunkAt(std::uint32_t index) { return State.RegionBase + std::size_t{index} * CHUNK; }

// Adds a range to the returned ones, merged with its neighbours.
void AddFree(std::uint32_t first, std::uint32_t count) {
  RAW_ARRAY<FREE_RANGE>& free = State.Free;
  const std::uint64_t returned = ++State.Returns;
  FREE_RANGE* at = std::lower_bound(free.Items, free.Items + free.Count, first,
                                    [](const FREE_RANGE& r, std::uint32_t f) { return r.First < f; });
  std::size_t i = static_cast<std::size_t>(at - free.Items);
  if (i > 0 && free.Items[i - 1].First + free.Items[i - 1].Count == first) {
    FREE_RANGE& left = free.Items[i - 1];
    left.Count += count;
    left.Returned = returned;
    if (i < free.Count && left.First + left.Count == free.Items[i].First) {
      left.Count += free.Items[i].Count;
      std::copy(free.Items + i + 1, free.Items + free.Count, free.Items + i);
      --free.Count;
    }
    return;
  }
  if (i < free.Count && first + count == free.Items[i].First) {
    free.Items[i].First = first;
    free.Items[i].Count += count;
    free.Items[i].Returned = returned;
    return;
  }
  // Without memory for the list the range stays out of use, which loses addresses, not blocks.
  if (!free.Reserve(free.Count + 1)) return;
  std::copy_backward(free.Items + i, free.Items + free.Count, free.Items + free.Count + 1);
  free.Items[i] = {first, count, returned};
  ++free.Count;
}

// The low end of the returned range of at least `count` chunks returned longest ago.
std::byte* TakeFree(std::uint32_t count) {
  RAW_ARRAY<FREE_RANGE>& free = State.Free;
  std::size_t best = free.Count;
  for (std::size_t i = 0; i < free.Count; ++i) {
    if (free.Items[i].Count >= count &&
        (best == free.Count || free.Items[i].Returned < free.Items[best].Returned)) {
      best = i;
    }
  }
  if (best == free.Count) return nullptr;
  FREE_RANGE& range = free.Items[best];
  std::byte* at = ChunkAt(range.First);
  range.First += count;
  range.Count -= count;
  if (range.Count == 0) {
    std::copy(free.Items + best + 1, free.Items + free.Count, free.Items + best);
    --free.Count;
  }
  return at;
}

std::size_t FreshRoom() {
  return State.RegionSize - static_cast<std::size_t>(State.Front - State.RegionBase);
}

void ReturnRun(RUN_HEADER* run) {
  std::size_t size;
  {
    OPEN open(run, sizeof *run);
    size = run->Size;
  }
  UnlinkRun(run);
  ReturnRange(run, size);
  Poison(run, size);
  AddFree(ChunkIndex(run), static_cast<std::uint32_t>(size / CHUNK));
}

// Counts a block into or out of its run; a run nothing is left in, other than the current
// one, goes back to the system.
void CountIn(RUN_HEADER* run, int change) {
  bool empty;
  std::size_t size;
  {
    OPEN open(run, sizeof *run);
    run->Unreleased += static_cast<std::uint64_t>(change);
    empty = run->Unreleased == 0;
    size = run->Size;
  }
  if (!empty || run == State.Current) return;
  if (size == CHUNK && State.SpareCount < State.Spare.size() && FreshRoom() >= CHUNK) {
    UnlinkRun(run);
    State.Spare[State.SpareCount++] = run;
  } else {
    ReturnRun(run);
  }
}

bool CommitAt(std::byte* at, std::size_t size) {
  while (size == CHUNK && State.SpareCount > 0) {
    RUN_HEADER* spare = State.Spare[--State.SpareCount];
    if (MoveRange(spare, at, size)) {
      Poison(spare, size);
      AddFree(ChunkIndex(spare), 1);
      return true;
    }
    LinkRun(spare);
    ReturnRun(spare);
  }
  return CommitRange(at, size);
}

void ReserveRegion() {
  const std::size_t wanted = State.Settings.RegionBytes != 0 ? State.Settings.RegionBytes : SIZE_MAX;
  std::size_t size = std::min({std::size_t{1} << REGION_SHIFT_MAX, wanted, RegionLimit()});
  for (size = std::max(size / CHUNK * CHUNK, REGION_MIN); size >= REGION_MIN; size = size / 2 / CHUNK * CHUNK) {
    void* base = ReserveRange(size + CHUNK);
    if (base == nullptr) continue;
    State.RegionBase = At<std::byte>(RoundUp(AddressOf(base), CHUNK));
    State.RegionSize = size;
    State.Front = State.RegionBase;
    detail::REGION_BOUNDS::SetLow(AddressOf(State.RegionBase) + sizeof(RUN_HEADER) + sizeof(BLOCK_HEADER));
    return;
  }
  throw EOUT_OF_STORAGE();
}

void ReleaseOldestHeld();

// A place for a run of `size` bytes: fresh addresses while there are any, then the returned
// range returned longest ago; when none fits, the hold-back gives up its oldest blocks.
std::byte* PlaceRun(std::size_t size) {
  if (size <= FreshRoom()) {
    std::byte* at = State.Front;
    State.Front += size;
    detail::REGION_BOUNDS::SetSpan(AddressOf(State.Front) - detail::CHECK_RANGE::Low());
    return at;
  }
  // From here on every emptied run is returned, to be reused in its turn.
  while (State.SpareCount > 0) {
    RUN_HEADER* spare = State.Spare[--State.SpareCount];
    LinkRun(spare);
    ReturnRun(spare);
  }
  const auto chunks = static_cast<std::uint32_t>(size / CHUNK);
  for (;;) {
    if (std::byte* at = TakeFree(chunks)) return at;
    if (State.HeldCount == 0) throw EOUT_OF_STORAGE();
    ReleaseOldestHeld();
  }
}

// A new run of at least `bytes`, linked into the committed runs.
RUN_HEADER* StartRun(std::size_t bytes) {
  if (State.RegionBase == nullptr) ReserveRegion();
  if (bytes > State.RegionSize) throw EOUT_OF_STORAGE();
  const std::size_t size = RoundUp(bytes + sizeof(RUN_HEADER), CHUNK);
  std::byte* at = PlaceRun(size);
  if (!CommitAt(at, size)) {
    AddFree(ChunkIndex(at), static_cast<std::uint32_t>(size / CHUNK));
    throw EOUT_OF_STORAGE();
  }
  auto* run = reinterpret_cast<RUN_HEADER*>(at);
  Unpoison(run, sizeof *run);
  *run = {0, size, AddressOf(run + 1), nullptr, nullptr};
  Poison(at, size);
  LinkRun(run);
  return run;
}

struct PLACE {
  BLOCK_HEADER* Header;
  std::byte* End;  // of the record, guard included
};

PLACE PlaceIn(std::uintptr_t bump, std::size_t size, std::size_t alignment) {
  const std::uintptr_t address = RoundUp(bump + sizeof(BLOCK_HEADER), alignment);
  return {At<BLOCK_HEADER>(address - sizeof(BLOCK_HEADER)),
          At<std::byte>(RoundUp(GuardEnd(address + size), GRANULE))};
}

void SetUsed(RUN_HEADER* run, std::uintptr_t used) {
  OPEN open(run, sizeof *run);
  run->Used = used;
}

// The record's place: in the current run, in a new current run, or, for a block larger than
// a run can share, at the start of a run of its own.
PLACE Carve(std::size_t size, std::size_t alignment) {
  if (State.Current != nullptr) {
    const PLACE place = PlaceIn(AddressOf(State.Bump), size, alignment);
    if (place.End <= State.CurrentEnd) {
      State.Bump = place.End;
      return place;
    }
  }
  const std::size_t bytes = sizeof(BLOCK_HEADER) + alignment + size + 2 * GRANULE;
  if (bytes > CHUNK / 2) {
    RUN_HEADER* run = StartRun(bytes);
    const PLACE place = PlaceIn(AddressOf(run + 1), size, alignment);
    SetUsed(run, AddressOf(place.End));
    return place;
  }
  RUN_HEADER* previous = State.Current;
  RUN_HEADER* run = StartRun(bytes);
  State.Current = run;
  State.CurrentEnd = reinterpret_cast<std::byte*>(run) + CHUNK;
  if (previous != nullptr) {
    SetUsed(previous, AddressOf(State.Bump));
    CountIn(previous, 0);
  }
  const PLACE place = PlaceIn(AddressOf(run + 1), size, alignment);
  State.Bump = place.End;
  return place;
}

// ---- The hold-back queue.

void ReleaseOldestHeld() {
  const HELD_BLOCK held = State.Held.Items[State.HeldFirst];
  BLOCK_HEADER* oldest = held.Header;
  State.HeldFirst = (State.HeldFirst + 1) & (State.Held.Capacity - 1);
  --State.HeldCount;
  State.HeldBytes -= held.Bytes;
  BLOCK_HEADER h = ReadHeader(oldest);
  if (!Sealed(oldest, h) || StateOfTag(AddressOfBlock(oldest), h.Tag) != BLOCK_STATE::FREED) {
    // A write after the free: the block stays where it is, and its run with it.
    NoteDamage("header overwritten of a held-back block at " + AddressText(AddressOfBlock(oldest)));
    return;
  }
  h.Tag = TagFor(AddressOfBlock(oldest), BLOCK_STATE::RELEASED);
  Seal(oldest, h);
  CountIn(RunOf(oldest), -1);
}

// The ring's capacity is a power of two; growing it lays the queue out from its start.
bool HoldBack(BLOCK_HEADER* header, const BLOCK_HEADER& h) {
  RAW_ARRAY<HELD_BLOCK>& ring = State.Held;
  if (State.HeldCount == ring.Capacity) {
    RAW_ARRAY<HELD_BLOCK> larger;
    if (!larger.Reserve(std::bit_ceil(std::max<std::size_t>(1024, 2 * ring.Capacity)))) return false;
    for (std::size_t i = 0; i < State.HeldCount; ++i) {
      larger.Items[i] = ring.Items[(State.HeldFirst + i) & (ring.Capacity - 1)];
    }
    std::free(ring.Items);
    ring = larger;
    State.HeldFirst = 0;
  }
  const std::size_t bytes = RecordBytes(h);
  ring.Items[(State.HeldFirst + State.HeldCount) & (ring.Capacity - 1)] = {header, bytes};
  ++State.HeldCount;
  State.HeldBytes += bytes;
  return true;
}

void TrimHeld() {
  while (State.HeldCount > 0 && State.HeldBytes > State.Settings.QuarantineBytes) {
    ReleaseOldestHeld();
  }
}

// ---- Finding records: the blocks of a run lie one after the other, each header at most an
// alignment's padding after the end of the record before it.

// A record whose header is intact starts at `header`.
POOL_UNSANITIZED bool RecordAt(const BLOCK_HEADER* header, BLOCK_HEADER& h) {
  if (StateOfTag(AddressOfBlock(header), TagAt(AddressOfBlock(header))) == BLOCK_STATE::NONE) {
    return false;
  }
  h = ReadHeader(header);
  return Sealed(header, h);
}

std::uintptr_t UsedEnd(const RUN_HEADER* run) {
  if (run == State.Current) return AddressOf(State.Bump);
  OPEN open(run, sizeof *run);
  return run->Used;
}

// Calls `visit(header, h)` for each intact record of a run in address order; stretches where
// a header was expected but none is intact are reported through `gap(from, to)`.
template <class VISIT, class GAP>
void WalkRun(const RUN_HEADER* run, VISIT visit, GAP gap) {
  const std::uintptr_t end = UsedEnd(run);
  std::uintptr_t at = AddressOf(run + 1);
  std::uintptr_t gapFrom = 0;
  while (at + sizeof(BLOCK_HEADER) <= end) {
    BLOCK_HEADER h;
    if (!RecordAt(At<BLOCK_HEADER>(at), h) || at + RecordBytes(h) > end) {
      if (gapFrom == 0) gapFrom = at;
      at += GRANULE;
      continue;
    }
    // A header within an alignment's padding of the record before it is no gap.
    if (gapFrom != 0 && at - gapFrom >= AlignmentOf(h)) gap(gapFrom, at);
    gapFrom = 0;
    visit(At<const BLOCK_HEADER>(at), h);
    at += RecordBytes(h);
  }
  // The run's used part ends with its last record.
  if (gapFrom != 0) gap(gapFrom, end);
}

const RUN_HEADER* RunHolding(std::uintptr_t address) {
  for (const RUN_HEADER* run = State.Runs; run != nullptr;) {
    OPEN open(run, sizeof *run);
    if (address >= AddressOf(run) && address < AddressOf(run) + run->Size) return run;
    run = run->Next;
  }
  return nullptr;
}

// The record whose block or header holds an address that is no block's start.
const BLOCK_HEADER* RecordHolding(std::uintptr_t address) {
  const RUN_HEADER* run = RunHolding(address);
  if (run == nullptr) return nullptr;
  const BLOCK_HEADER* found = nullptr;
  WalkRun(
      run,
      [&](const BLOCK_HEADER* header, const BLOCK_HEADER& h) {
        if (address >= AddressOf(header) && address < AddressOfBlock(header) + SizeOf(h)) {
          found = header;
        }
      },
      [](std::uintptr_t, std::uintptr_t) {});
  return found;
}

const char* StateName(BLOCK_STATE state) {
  constexpr const char* NAMES[] = {"live", "freed", "released", ""};
  return NAMES[static_cast<int>(state)];
}

// What an address that failed a check is: a freed or released block with its traces, a block
// whose tag word was overwritten, a place inside a block, or no block at all. `access` is
// "access to" or "free of".
FAULT Classify(const std::string& access, std::uintptr_t a) {
  const auto inside = [&]() -> FAULT {
    if (a - detail::CHECK_RANGE::Low() < detail::CHECK_RANGE::Span()) {
      if (const BLOCK_HEADER* holder = RecordHolding(a)) {
        return {access + " an address inside a block", holder, "The", a};
      }
    }
    return {access + " an address the pool never handed out", nullptr, "", a};
  };
  if (!detail::InRange(a)) return inside();
  const BLOCK_HEADER* header = HeaderOf(At<void>(a));
  const BLOCK_HEADER h = ReadHeader(header);
  const BLOCK_STATE state = StateOfTag(a, h.Tag);
  if (state == BLOCK_STATE::FREED || state == BLOCK_STATE::RELEASED) {
    if (!Sealed(header, h)) return {"header overwritten", header, "Corrupted", a, true};
    return {access + " a " + StateName(state) + " block", header,
            state == BLOCK_STATE::FREED ? "Freed" : "Released", a, false, state};
  }
  if (state == BLOCK_STATE::LIVE || StateBeneathDamagedTag(header, h) != BLOCK_STATE::NONE) {
    return {"header overwritten", header, "Corrupted", a, true};
  }
  return inside();
}

// A live header's fault, if any: its checksum and its guard.
const char* HeaderFault(const BLOCK_HEADER* header, const BLOCK_HEADER& h) {
  if (!Sealed(header, h)) return "header overwritten";
  const std::uintptr_t end = AddressOfBlock(header) + SizeOf(h);
  if (SizeOf(h) > MAX_SIZE || GuardEnd(end) > detail::CHECK_RANGE::Low() + detail::CHECK_RANGE::Span()) {
    return "header overwritten";
  }
  if (!GuardIntact(end)) return "guard word after the block overwritten";
  return nullptr;
}

}  // namespace

namespace detail {
POOL_UNSANITIZED bool IsLiveUnchecked(const void* address) noexcept {
  const auto a = AddressOf(address);
  return InRange(a) && TagAt(a) == (a ^ LIVE_KEY);
}
}  // namespace detail

void Configure(const POOL_SETTINGS& settings) {
  State.Settings = settings;
  TrimHeld();
}

void* Allocate(std::size_t size, std::size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > PAGE || size > MAX_SIZE) {
    throw EOUT_OF_STORAGE();
  }
  alignment = std::max(alignment, GRANULE);
  const std::uint32_t trace = TraceHere(0);
  const PLACE place = Carve(size, alignment);
  BLOCK_HEADER* header = place.Header;
  const std::uintptr_t address = AddressOfBlock(header);
  BLOCK_HEADER h{};
  SetMeta(h, size, alignment, ++State.Serial);
  h.AllocTrace = trace;
  h.Tag = TagFor(address, BLOCK_STATE::LIVE);
  Seal(header, h);
  WriteGuard(address + size);
  CountIn(RunOf(header), +1);
  ++State.LiveCount;
  State.LiveTotal += size;
  Unpoison(At<void>(address), size);
  return At<void>(address);
}

void Deallocate(void* address, std::size_t size, std::size_t alignment) {
  if (address == nullptr) return;
  const std::uintptr_t a = AddressOf(address);
  if (!detail::InRange(a) || TagAt(a) != (a ^ detail::LIVE_KEY)) {
    const FAULT fault = Classify("free of", a);
    if (fault.Damage) Raise<EINVALID_ACCESS>(fault);
    if (fault.Found != BLOCK_STATE::NONE) Raise<EDOUBLE_FREE>({"double free", fault.Header, fault.State, a});
    Raise<EINVALID_DEALLOCATION>(fault);
  }
  BLOCK_HEADER* header = HeaderOf(address);
  BLOCK_HEADER h = ReadHeader(header);
  if (const char* fault = HeaderFault(header, h)) {
    Raise<EINVALID_ACCESS>({fault, header, "Corrupted", a, true});
  }
  if (SizeOf(h) != size || AlignmentOf(h) != std::max(alignment, GRANULE)) {
    char what[120];
    std::snprintf(what, sizeof what, "free with %zu bytes and alignment %zu", size, alignment);
    Raise<EINVALID_DEALLOCATION>({what, header, "The", a});
  }
  h.FreeTrace = TraceHere(0);
  h.Tag = TagFor(a, BLOCK_STATE::FREED);
  --State.LiveCount;
  State.LiveTotal -= size;
  Seal(header, h);
  Poison(address, size);
  if (!HoldBack(header, h)) {
    // Without memory to hold it back the block is released at once.
    h.Tag = TagFor(a, BLOCK_STATE::RELEASED);
    Seal(header, h);
    CountIn(RunOf(header), -1);
  }
  TrimHeld();
}

std::size_t BlockSize(const void* address) {
  Validate(address);
  return SizeOf(ReadHeader(HeaderOf(address)));
}

void RaiseInvalidAccess(const void* address) {
  Raise<EINVALID_ACCESS>(Classify("access to", AddressOf(address)));
}

std::size_t LiveBlocks() { return State.LiveCount; }
std::size_t LiveBytes() { return State.LiveTotal; }
std::uint64_t Allocations() { return State.Serial; }
FAULTS Faults() { return State.Found; }

std::string Report() {
  std::vector<std::pair<std::uint64_t, const BLOCK_HEADER*>> live;
  for (const RUN_HEADER* run = State.Runs; run != nullptr;) {
    WalkRun(
        run,
        [&](const BLOCK_HEADER* header, const BLOCK_HEADER& h) {
          if (StateOfTag(AddressOfBlock(header), h.Tag) != BLOCK_STATE::LIVE) return;
          if (const char* fault = HeaderFault(header, h)) {
            NoteDamage(std::string(fault) + " of " + BlockTitle(header, h, "").substr(1));
          }
          live.emplace_back(SerialOf(h), header);
        },
        [](std::uintptr_t from, std::uintptr_t to) {
          NoteDamage("header overwritten of a block between " + AddressText(from) + " and " +
                     AddressText(to));
        });
    OPEN open(run, sizeof *run);
    run = run->Next;
  }
  if (live.size() != State.LiveCount) {
    NoteDamage(std::to_string(State.LiveCount) + " blocks live, " + std::to_string(live.size()) +
               " found");
  }
  std::sort(live.begin(), live.end());
  std::string text;
  if (State.Found.Corrupted) {
    text += "The storage pool is corrupted: " + std::string(State.FirstDamage) +
            "; the list below may be incomplete\n";
  }
  if (State.FirstFault[0] != '\0') {
    text += "The storage pool found " + std::to_string(State.Found.Count) +
            (State.Found.Count == 1 ? " fault: " : " faults, the first: ") + State.FirstFault + "\n";
  }
  for (const auto& [serial, header] : live) {
    const BLOCK_HEADER h = ReadHeader(header);
    text += BlockTitle(header, h, "Unreleased") + ", allocated at:\n" + TraceText(h.AllocTrace);
  }
  return text;
}

void PrintReport() {
  const std::string text = Report();
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

std::string Describe(const void* address) {
  const std::uintptr_t a = AddressOf(address);
  if (!detail::InRange(a)) return {};
  const BLOCK_HEADER* header = HeaderOf(address);
  const BLOCK_HEADER h = ReadHeader(header);
  const BLOCK_STATE state = StateOfTag(a, h.Tag);
  if (state == BLOCK_STATE::NONE || state == BLOCK_STATE::RELEASED || !Sealed(header, h)) return {};
  if (state == BLOCK_STATE::LIVE) {
    return BlockTitle(header, h, "Live") + ", allocated at:\n" + TraceText(h.AllocTrace);
  }
  return BlockTitle(header, h, "Freed") + ", allocated at:\n" + TraceText(h.AllocTrace) +
         "  freed at:\n" + TraceText(h.FreeTrace);
}

}  // namespace storage_pool
