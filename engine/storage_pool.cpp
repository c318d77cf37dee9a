#include <engine/storage_pool.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#endif

#ifdef VENDRIX_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_UNSANITIZED __attribute__((no_sanitize("address")))
#else
#define POOL_UNSANITIZED
#endif

namespace storage_pool {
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
// The reserved address range: the largest of these that the system grants. Windows takes
// seconds to reserve 2^44 bytes (and Wine a gigabyte of memory), so it reserves less; a 32-bit
// program has only its few gigabytes of address space.
#if UINTPTR_MAX <= 0xFFFFFFFFu
constexpr int REGION_SHIFT_MAX = 30;
constexpr int REGION_SHIFT_MIN = 24;
#elif defined(_WIN32)
constexpr int REGION_SHIFT_MAX = 36;
constexpr int REGION_SHIFT_MIN = 32;
#else
constexpr int REGION_SHIFT_MAX = 44;
constexpr int REGION_SHIFT_MIN = 32;
#endif
// Encoded traces are at most MAX_TRACE_FRAMES varints of ten bytes.
constexpr std::size_t MAX_TRACE_BYTES = MAX_TRACE_FRAMES * 10;

// Sits right before the block's address; Tag is its last word, so the check of an address
// reads the eight bytes just below it. The allocation trace lies right before the header.
struct BLOCK_HEADER {
  std::uintptr_t Prev;  // live list; while held back, the position of the free trace
  std::uintptr_t Next;  // live list, or the hold-back queue
  std::uint64_t Meta;   // requested size << 16 | trace bytes << 8 | log2 of the alignment
  std::uint64_t Serial;
  std::uint64_t Check;  // over every other field and the header's own address
#if UINTPTR_MAX <= 0xFFFFFFFFu
  std::uint32_t Padding[3];  // keeps Tag the last word and the size a multiple of GRANULE
#endif
  std::uintptr_t Tag;
};
static_assert(sizeof(BLOCK_HEADER) % GRANULE == 0);
static_assert(offsetof(BLOCK_HEADER, Tag) == sizeof(BLOCK_HEADER) - sizeof(std::uintptr_t));

// At the start of every chunk run (one or more chunks, CHUNK-aligned).
struct CHUNK_HEADER {
  std::uint64_t Unreleased;  // live and held-back blocks in the run
  std::uint64_t Size;        // bytes of the run
};
static_assert(sizeof(CHUNK_HEADER) == GRANULE);

struct POOL_STATE {
  POOL_SETTINGS Settings;
  std::byte* RegionBase = nullptr;
  std::size_t RegionSize = 0;
  std::byte* Front = nullptr;          // first address no run has taken yet
  CHUNK_HEADER* Current = nullptr;     // the run blocks are carved from
  std::byte* Bump = nullptr;           // next free byte in the current run
  std::byte* CurrentEnd = nullptr;
  std::uint64_t Serial = 0;
  BLOCK_HEADER* LiveHead = nullptr;
  BLOCK_HEADER* LiveTail = nullptr;
  std::size_t LiveCount = 0;
  std::size_t LiveTotal = 0;
  BLOCK_HEADER* HeldHead = nullptr;
  BLOCK_HEADER* HeldTail = nullptr;
  std::size_t HeldBytes = 0;
  // Free traces of the held-back blocks, in the order of their frees: a ring of records of
  // one length byte and the encoded trace, positions counted from the first free.
  // Plain memory, never given back: the state has nothing to destroy at exit, so blocks freed
  // by other objects' destructors then still find the pool whole.
  std::uint8_t* FreeTraces = nullptr;
  std::size_t FreeTracesSize = 0;  // a power of two
  std::uint64_t FreeTracesHead = 0;
  std::uint64_t FreeTracesTail = 0;
  // Emptied one-chunk runs kept to be moved to the front rather than given back.
  std::array<CHUNK_HEADER*, 8> Spare{};
  std::size_t SpareCount = 0;
  bool Corrupted = false;
  char Corruption[200] = {};  // what was found first (a plain array keeps State constinit)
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

void* AddressOfBlock(const BLOCK_HEADER* header) { return At<void>(AddressOf(header + 1)); }

std::size_t RoundUp(std::size_t value, std::size_t granule) {
  return (value + granule - 1) / granule * granule;
}

bool InCheckedRange(const void* address) {
  return AddressOf(address) - detail::CheckLow < detail::CheckSpan;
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

POOL_UNSANITIZED std::uintptr_t TagAt(const void* address) {
  return *At<const volatile std::uintptr_t>(AddressOf(address) - sizeof(std::uintptr_t));
}

// The guard covers the bytes from the block's end to the second word boundary after it.
std::uintptr_t GuardEnd(std::uintptr_t end) { return RoundUp(end, 8) + 8; }

// Byte `at` of a guard is 0xA5 ^ (at * 0x9D) mod 256; the guard is written and checked a word
// at a time. The guard ends on a word boundary: its last word is whole, and the bytes before
// that (up to seven) share a word with the block's last bytes.
static_assert(std::endian::native == std::endian::little);
constexpr auto GUARD_WORDS = [] {
  std::array<std::uint64_t, 32> words{};
  for (std::uint64_t k = 0; k < words.size(); ++k) {
    for (std::uint64_t i = 0; i < 8; ++i) {
      words[k] |= std::uint64_t{static_cast<std::uint8_t>(0xA5u ^ ((8 * k + i) * 0x9Du))} << (8 * i);
    }
  }
  return words;
}();

// The guard bytes an aligned word at `at` holds.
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

std::size_t SizeOf(const BLOCK_HEADER& h) { return static_cast<std::size_t>(h.Meta >> 16); }
std::size_t TraceBytesOf(const BLOCK_HEADER& h) { return (h.Meta >> 8) & 0xFF; }
std::size_t AlignmentOf(const BLOCK_HEADER& h) { return std::size_t{1} << (h.Meta & 0x3F); }

// The fields are combined independently and mixed once, so the checksum costs a few cycles.
std::uint64_t ChecksumOf(const BLOCK_HEADER& h) {
  std::uint64_t c = (AddressOf(&h) * 0x9E3779B97F4A7C15u) ^ (h.Prev * 0xC2B2AE3D27D4EB4Fu) ^
                    (h.Next * 0x165667B19E3779F9u) ^ (h.Meta * 0xD6E8FEB86659FD93u) ^
                    (h.Serial * 0xFF51AFD7ED558CCDu) ^ (h.Tag * 0xC4CEB9FE1A85EC53u) ^ CHECK_KEY;
  c *= 0x94D049BB133111EBu;
  return c ^ (c >> 31);
}

void Seal(BLOCK_HEADER& h) { h.Check = ChecksumOf(h); }

CHUNK_HEADER* ChunkOf(const BLOCK_HEADER* header) {
  return At<CHUNK_HEADER>(AddressOf(header) / CHUNK * CHUNK);
}

// ---- The system side: the address range, memory, stack traces and their text.

#ifdef _WIN32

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

[[gnu::noinline]] int CaptureFrames(void** frames, int wanted, int skip) {
  return RtlCaptureStackBackTrace(static_cast<DWORD>(skip + 1), static_cast<DWORD>(wanted), frames,
                                  nullptr);
}

std::string FrameText(std::uintptr_t frame) {
  char module[MAX_PATH] = "?";
  HMODULE handle = nullptr;
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(frame), &handle)) {
    GetModuleFileNameA(handle, module, sizeof module);
  }
  char line[MAX_PATH + 64];
  std::snprintf(line, sizeof line, "0x%016" PRIxPTR " in %s", frame, module);
  return line;
}

#else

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

// Moves the pages of an emptied run to fresh addresses, where they serve a new run without
// being faulted in and cleared again; the old addresses keep a readable mapping throughout.
bool MoveRange(void* from, void* to, std::size_t size) {
  if (mremap(from, size, size, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, to) == MAP_FAILED) {
    return false;
  }
  ReturnRange(from, size);
  return true;
}

struct STACK_RANGE {
  std::uintptr_t Low = 0;
  std::uintptr_t High = 0;
};

STACK_RANGE FindStack() {
  STACK_RANGE range{1, 0};  // walks nothing when the bounds are unknown
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return range;
  void* base = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attr, &base, &size) == 0) range = {AddressOf(base), AddressOf(base) + size};
  pthread_attr_destroy(&attr);
  return range;
}

struct CODE_RANGE {
  std::uintptr_t Low = 0;
  std::uintptr_t High = 0;
  bool Holds(std::uintptr_t address) const { return address >= Low && address < High; }
};

// The executable code of the program itself (the first object the dynamic linker lists), all
// of which is built with frame pointers.
CODE_RANGE FindProgramCode() {
  CODE_RANGE range;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& code = *static_cast<CODE_RANGE*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
          code.Low = info->dlpi_addr + segment.p_vaddr;
          code.High = code.Low + segment.p_memsz;
        }
        return 1;
      },
      &range);
  return range;
}

// Return addresses from the frame-pointer chain: the first is the return address `skip` frames
// above the caller of this function. The chain is followed only while each frame lies on this
// thread's stack, word-aligned, above the one before. Where it breaks in a caller outside the
// program's own code (the C library's start of main, say), the trace is complete; where it
// breaks inside it before `wanted` frames, the unwinder takes the trace instead.
[[gnu::noinline]] POOL_UNSANITIZED int CaptureFrames(void** frames, int wanted, int skip) {
  thread_local const STACK_RANGE stack = FindStack();
  static const CODE_RANGE program = FindProgramCode();
  // A frame record is two words: the caller's record and the return address. Only the first
  // record's place is checked on its own; every later one lies above the one before it.
  constexpr std::uintptr_t RECORD = 2 * sizeof(void*);
  auto fp = AddressOf(__builtin_frame_address(0));
  int got = 0;
  if (fp >= stack.Low && fp + RECORD <= stack.High && fp % sizeof(void*) == 0) {
    for (int walked = 0;; ++walked) {
      const std::uintptr_t next = At<const std::uintptr_t>(fp)[0];
      const std::uintptr_t ret = At<const std::uintptr_t>(fp)[1];
      if (ret == 0) return got;
      if (walked >= skip) {
        frames[got++] = At<void>(ret);
        if (got == wanted) return got;
      }
      if (next == 0) return got;
      if (next <= fp || next + RECORD > stack.High || next % sizeof(void*) != 0) {
        if (got > 0 && !program.Holds(ret)) return got;
        break;
      }
      fp = next;
    }
  }
  // backtrace's first entry is this function's own return address.
  std::array<void*, MAX_TRACE_FRAMES + 8> all;
  const int own = skip + 1;
  const int total = backtrace(all.data(), std::min(wanted + own, static_cast<int>(all.size())));
  const int kept = std::max(0, total - own);
  std::copy_n(all.begin() + own, kept, frames);
  return kept;
}

std::string FrameText(std::uintptr_t frame) {
  char line[1024];
  Dl_info info{};
  if (dladdr(At<void>(frame), &info) == 0 || info.dli_sname == nullptr) {
    std::snprintf(line, sizeof line, "0x%016" PRIxPTR " in %s", frame,
                  info.dli_fname != nullptr ? info.dli_fname : "?");
    return line;
  }
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
  std::snprintf(line, sizeof line, "0x%016" PRIxPTR " %s + 0x%" PRIxPTR " in %s", frame,
                status == 0 ? demangled.get() : info.dli_sname, frame - AddressOf(info.dli_saddr),
                info.dli_fname != nullptr ? info.dli_fname : "?");
  return line;
}

#endif

// ---- Traces: each return address as the zigzag varint of its distance from the one before,
// so a frame costs two to four bytes instead of eight.

struct ENCODED_TRACE {
  std::array<std::uint8_t, MAX_TRACE_BYTES> Bytes;
  std::size_t Length = 0;
};

std::uintptr_t TraceAnchor() { return AddressOf(reinterpret_cast<const void*>(&Allocate)); }

// The length is kept in a register: every byte stored may alias it.
void Encode(void* const* frames, int count, ENCODED_TRACE& out) {
  std::uintptr_t previous = TraceAnchor();
  std::uint8_t* bytes = out.Bytes.data();
  std::size_t length = 0;
  for (int i = 0; i < count; ++i) {
    const std::uintptr_t frame = AddressOf(frames[i]);
    const auto delta = static_cast<std::int64_t>(static_cast<std::intptr_t>(frame - previous));
    auto zigzag = (static_cast<std::uint64_t>(delta) << 1) ^ static_cast<std::uint64_t>(delta >> 63);
    previous = frame;
    while (zigzag >= 0x80) {
      bytes[length++] = static_cast<std::uint8_t>(zigzag | 0x80);
      zigzag >>= 7;
    }
    bytes[length++] = static_cast<std::uint8_t>(zigzag);
  }
  out.Length = length;
}

// The frames of an encoded trace read by `byteAt`; a damaged trace yields whatever frames its
// bytes spell, never more than MAX_TRACE_FRAMES.
template <class BYTE_AT>
std::vector<std::uintptr_t> Decode(std::size_t length, BYTE_AT byteAt) {
  std::vector<std::uintptr_t> frames;
  std::uintptr_t previous = TraceAnchor();
  std::size_t i = 0;
  while (i < length && frames.size() < MAX_TRACE_FRAMES) {
    std::uint64_t zigzag = 0;
    for (int shift = 0; i < length && shift < 64; shift += 7) {
      const std::uint8_t byte = byteAt(i++);
      zigzag |= std::uint64_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0) break;
    }
    const auto delta = static_cast<std::int64_t>((zigzag >> 1) ^ (~(zigzag & 1) + 1));
    previous += static_cast<std::uintptr_t>(delta);
    frames.push_back(previous);
  }
  return frames;
}

std::string TraceText(const std::vector<std::uintptr_t>& frames) {
  std::string text;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    text += "    #" + std::to_string(i) + " " + FrameText(frames[i]) + "\n";
  }
  if (frames.empty()) text += "    (no trace recorded)\n";
  return text;
}

// The allocation trace sits right before the header, inside the header's run.
std::uintptr_t AllocTraceStart(const BLOCK_HEADER* header, const BLOCK_HEADER& h) {
  const std::uintptr_t lowest = AddressOf(ChunkOf(header)) + sizeof(CHUNK_HEADER);
  return std::max(lowest, AddressOf(header) - TraceBytesOf(h));
}

std::string AllocTraceText(const BLOCK_HEADER* header, const BLOCK_HEADER& h) {
  const std::uintptr_t start = AllocTraceStart(header, h);
  const std::size_t length = AddressOf(header) - start;
  OPEN open(At<void>(start / GRANULE * GRANULE), AddressOf(header) - start / GRANULE * GRANULE);
  return TraceText(Decode(length, [&](std::size_t i) { return *At<const std::uint8_t>(start + i); }));
}

// The free-trace ring.
std::uint8_t& RingByte(std::uint64_t position) {
  return State.FreeTraces[position & (State.FreeTracesSize - 1)];
}

std::uint64_t PushFreeTrace(const ENCODED_TRACE& trace) {
  const std::size_t need = trace.Length + 1;
  const std::uint64_t used = State.FreeTracesTail - State.FreeTracesHead;
  if (used + need > State.FreeTracesSize) {
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(4096, 2 * (used + need)));
    auto* larger = static_cast<std::uint8_t*>(std::malloc(size));
    if (larger == nullptr) throw EOUT_OF_STORAGE();
    for (std::uint64_t p = State.FreeTracesHead; p < State.FreeTracesTail; ++p) {
      larger[p & (size - 1)] = RingByte(p);
    }
    std::free(State.FreeTraces);
    State.FreeTraces = larger;
    State.FreeTracesSize = size;
  }
  const std::uint64_t position = State.FreeTracesTail;
  RingByte(position) = static_cast<std::uint8_t>(trace.Length);
  // The record may wrap around the ring's end: at most two pieces.
  const std::size_t start = (position + 1) & (State.FreeTracesSize - 1);
  const std::size_t first = std::min(trace.Length, State.FreeTracesSize - start);
  std::memcpy(State.FreeTraces + start, trace.Bytes.data(), first);
  std::memcpy(State.FreeTraces, trace.Bytes.data() + first, trace.Length - first);
  State.FreeTracesTail += need;
  return position;
}

std::string FreeTraceText(std::uint64_t position) {
  if (position < State.FreeTracesHead || position >= State.FreeTracesTail) return TraceText({});
  const std::size_t length = RingByte(position);
  return TraceText(Decode(length, [&](std::size_t i) { return RingByte(position + 1 + i); }));
}

std::string BlockTitle(const BLOCK_HEADER* header, const BLOCK_HEADER& h, const char* state) {
  char line[160];
  std::snprintf(line, sizeof line, "%s block #%" PRIu64 " at 0x%016" PRIxPTR ", %zu bytes", state,
                h.Serial, AddressOf(AddressOfBlock(header)), SizeOf(h));
  return line;
}

// ---- Corruption: reported once on standard output with the block's allocation trace; the pool
// stays marked, so its report can never come out empty.

void NoteCorruption(const std::string& what) {
  if (!State.Corrupted) {
    std::snprintf(State.Corruption, sizeof State.Corruption, "%s", what.c_str());
  }
  State.Corrupted = true;
}

[[noreturn]] void RaiseCorrupted(const BLOCK_HEADER* header, const char* what) {
  OPEN open(header, sizeof(BLOCK_HEADER));
  const BLOCK_HEADER h = *header;
  const std::string title = BlockTitle(header, h, "Corrupted");
  NoteCorruption(std::string(what) + " of " + title.substr(std::strlen("Corrupted block ")));
  const std::string text = "Storage pool: " + std::string(what) + ": " + title + ", allocated at:\n" +
                           AllocTraceText(header, h);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  throw EINVALID_ACCESS();
}

// A live header, checked: its tag, checksum and guard word.
const char* HeaderFault(const BLOCK_HEADER* header) {
  OPEN open(header, sizeof(BLOCK_HEADER));
  const BLOCK_HEADER& h = *header;
  if (h.Check != ChecksumOf(h)) return "header overwritten";
  const std::uintptr_t end = AddressOf(AddressOfBlock(header)) + SizeOf(h);
  if (SizeOf(h) > MAX_SIZE || GuardEnd(end) > detail::CheckLow + detail::CheckSpan) {
    return "header overwritten";
  }
  if (!GuardIntact(end)) return "guard word after the block overwritten";
  return nullptr;
}

void CheckHeader(const BLOCK_HEADER* header) {
  if (const char* fault = HeaderFault(header)) RaiseCorrupted(header, fault);
}

// Changes a neighbour's link. A neighbour found damaged is noted and changed without a new
// checksum, so that it stays recognisably damaged while the block beside it is still served.
template <class CHANGE>
void Amend(BLOCK_HEADER* header, CHANGE change) {
  const char* fault = HeaderFault(header);
  if (fault != nullptr) NoteCorruption(std::string(fault) + " of a block beside a freed one");
  OPEN open(header, sizeof(BLOCK_HEADER));
  change(*header);
  if (fault == nullptr) Seal(*header);
}

// ---- Runs of chunks, carved in address order and never reused.

void ReserveRegion() {
  for (int shift = REGION_SHIFT_MAX; shift >= REGION_SHIFT_MIN; shift -= 2) {
    const std::size_t size = std::size_t{1} << shift;
    void* base = ReserveRange(size + CHUNK);
    if (base == nullptr) continue;
    State.RegionBase = At<std::byte>(RoundUp(AddressOf(base), CHUNK));
    State.RegionSize = size;
    State.Front = State.RegionBase;
    detail::CheckLow = AddressOf(State.RegionBase) + sizeof(CHUNK_HEADER) + sizeof(BLOCK_HEADER);
    return;
  }
  throw EOUT_OF_STORAGE();
}

void ReturnRun(CHUNK_HEADER* chunk) {
  std::size_t size;
  {
    OPEN open(chunk, sizeof *chunk);
    size = chunk->Size;
  }
  ReturnRange(chunk, size);
  Poison(chunk, size);
}

// Counts a block into or out of its run; a run nothing is left in, other than the current
// one, goes back to the system.
void CountIn(CHUNK_HEADER* chunk, int change) {
  bool empty;
  {
    OPEN open(chunk, sizeof *chunk);
    chunk->Unreleased += static_cast<std::uint64_t>(change);
    empty = chunk->Unreleased == 0;
  }
  if (!empty || chunk == State.Current) return;
  std::size_t size;
  {
    OPEN open(chunk, sizeof *chunk);
    size = chunk->Size;
  }
  if (size == CHUNK && State.SpareCount < State.Spare.size()) {
    State.Spare[State.SpareCount++] = chunk;
  } else {
    ReturnRun(chunk);
  }
}

bool CommitFront(std::size_t size) {
  while (size == CHUNK && State.SpareCount > 0) {
    CHUNK_HEADER* spare = State.Spare[--State.SpareCount];
    if (MoveRange(spare, State.Front, size)) return true;
    ReturnRun(spare);
  }
  return CommitRange(State.Front, size);
}

// A new run of at least `bytes`, which becomes the current one.
void StartRun(std::size_t bytes) {
  if (State.RegionBase == nullptr) ReserveRegion();
  const std::size_t size = RoundUp(bytes + sizeof(CHUNK_HEADER), CHUNK);
  if (size > State.RegionSize - static_cast<std::size_t>(State.Front - State.RegionBase) ||
      !CommitFront(size)) {
    throw EOUT_OF_STORAGE();
  }
  CHUNK_HEADER* previous = State.Current;
  auto* chunk = reinterpret_cast<CHUNK_HEADER*>(State.Front);
  chunk->Unreleased = 0;
  chunk->Size = size;
  Poison(chunk, size);
  State.Current = chunk;
  State.Bump = State.Front + sizeof(CHUNK_HEADER);
  State.Front += size;
  State.CurrentEnd = State.Front;
  detail::CheckSpan = AddressOf(State.Front) - detail::CheckLow;
  if (previous != nullptr) CountIn(previous, 0);
}

struct PLACE {
  std::byte* Trace;
  BLOCK_HEADER* Header;
  std::byte* End;  // of the record, guard included
};

PLACE PlaceIn(std::byte* bump, std::size_t traceBytes, std::size_t size, std::size_t alignment) {
  const std::uintptr_t address =
      RoundUp(AddressOf(bump) + traceBytes + sizeof(BLOCK_HEADER), alignment);
  auto* header = At<BLOCK_HEADER>(address - sizeof(BLOCK_HEADER));
  return {reinterpret_cast<std::byte*>(header) - traceBytes, header,
          At<std::byte>(RoundUp(GuardEnd(address + size), GRANULE))};
}

// The record's place in the current run, starting a new run when it does not fit.
PLACE Carve(std::size_t traceBytes, std::size_t size, std::size_t alignment) {
  if (State.Current != nullptr) {
    const PLACE place = PlaceIn(State.Bump, traceBytes, size, alignment);
    if (place.End <= State.CurrentEnd) return place;
  }
  StartRun(traceBytes + sizeof(BLOCK_HEADER) + alignment + size + 2 * GRANULE);
  return PlaceIn(State.Bump, traceBytes, size, alignment);
}

// ---- Live list and hold-back queue.

BLOCK_HEADER* Link(std::uintptr_t value) { return At<BLOCK_HEADER>(value); }

void LinkLive(BLOCK_HEADER* header, BLOCK_HEADER& h) {
  h.Prev = AddressOf(State.LiveTail);
  h.Next = 0;
  if (State.LiveTail != nullptr) {
    Amend(State.LiveTail, [&](BLOCK_HEADER& tail) { tail.Next = AddressOf(header); });
  } else {
    State.LiveHead = header;
  }
  State.LiveTail = header;
  ++State.LiveCount;
  State.LiveTotal += SizeOf(h);
}

void UnlinkLive(BLOCK_HEADER& h) {
  BLOCK_HEADER* prev = Link(h.Prev);
  BLOCK_HEADER* next = Link(h.Next);
  if (prev != nullptr) {
    Amend(prev, [&](BLOCK_HEADER& p) { p.Next = h.Next; });
  } else {
    State.LiveHead = next;
  }
  if (next != nullptr) {
    Amend(next, [&](BLOCK_HEADER& n) { n.Prev = h.Prev; });
  } else {
    State.LiveTail = prev;
  }
  --State.LiveCount;
  State.LiveTotal -= SizeOf(h);
}

void ReleaseOldestHeld() {
  BLOCK_HEADER* oldest = State.HeldHead;
  {
    OPEN open(oldest, sizeof *oldest);
    if (oldest->Check != ChecksumOf(*oldest)) {
      // Its link cannot be trusted: the blocks held back from here on stay held for good.
      NoteCorruption("header overwritten of a held-back block");
      State.HeldHead = State.HeldTail = nullptr;
      State.HeldBytes = 0;
      State.FreeTracesHead = State.FreeTracesTail;
      return;
    }
    State.HeldHead = Link(oldest->Next);
    State.HeldBytes -= SizeOf(*oldest);
    oldest->Tag = AddressOf(AddressOfBlock(oldest)) ^ RELEASED_KEY;
    Seal(*oldest);
  }
  if (State.HeldHead == nullptr) State.HeldTail = nullptr;
  // Frees are released in the order they happened, so the oldest free trace is this block's.
  State.FreeTracesHead += RingByte(State.FreeTracesHead) + 1u;
  CountIn(ChunkOf(oldest), -1);
}

void HoldBack(BLOCK_HEADER* header, BLOCK_HEADER& h) {
  h.Next = 0;
  if (State.HeldTail != nullptr) {
    Amend(State.HeldTail, [&](BLOCK_HEADER& tail) { tail.Next = AddressOf(header); });
  } else {
    State.HeldHead = header;
  }
  State.HeldTail = header;
  State.HeldBytes += SizeOf(h);
}

void TrimHeld() {
  while (State.HeldHead != nullptr && State.HeldBytes > State.Settings.QuarantineBytes) {
    ReleaseOldestHeld();
  }
}

int TraceFrames() { return std::clamp(State.Settings.TraceFrames, 0, MAX_TRACE_FRAMES); }

}  // namespace

namespace detail {
POOL_UNSANITIZED bool IsLiveUnchecked(const void* address) noexcept {
  const auto a = AddressOf(address);
  return a - CheckLow < CheckSpan && TagAt(address) == (a ^ LIVE_KEY);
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
  std::array<void*, MAX_TRACE_FRAMES> frames;
  const int wanted = TraceFrames();
  ENCODED_TRACE trace;
  Encode(frames.data(), wanted == 0 ? 0 : CaptureFrames(frames.data(), wanted, 1), trace);
  const PLACE place = Carve(trace.Length, size, alignment);
  {
    const std::uintptr_t from = AddressOf(place.Trace) / GRANULE * GRANULE;
    OPEN open(At<void>(from), AddressOf(place.Header) - from);
    std::copy_n(trace.Bytes.begin(), trace.Length, reinterpret_cast<std::uint8_t*>(place.Trace));
  }
  BLOCK_HEADER* header = place.Header;
  void* address = AddressOfBlock(header);
  State.Bump = place.End;
  {
    OPEN open(header, sizeof *header);
    BLOCK_HEADER& h = *std::construct_at(header);
    h.Meta = (std::uint64_t{size} << 16) | (trace.Length << 8) |
             static_cast<std::uint64_t>(std::countr_zero(alignment));
    h.Serial = ++State.Serial;
    LinkLive(header, h);
    h.Tag = AddressOf(address) ^ detail::LIVE_KEY;
    Seal(h);
  }
  WriteGuard(AddressOf(address) + size);
  CountIn(State.Current, +1);
  Unpoison(address, size);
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
  CheckHeader(header);
  std::array<void*, MAX_TRACE_FRAMES> frames;
  const int wanted = TraceFrames();
  const int got = wanted == 0 ? 0 : CaptureFrames(frames.data(), wanted, 1);
  {
    OPEN open(header, sizeof *header);
    BLOCK_HEADER& h = *header;
    if (SizeOf(h) != size || AlignmentOf(h) != std::max(alignment, GRANULE)) {
      throw EINVALID_DEALLOCATION();
    }
    UnlinkLive(h);
    ENCODED_TRACE trace;
    Encode(frames.data(), got, trace);
    h.Prev = PushFreeTrace(trace);
    h.Tag = a ^ FREED_KEY;
    HoldBack(header, h);
    Seal(h);
  }
  Poison(address, size);
  TrimHeld();
}

std::size_t BlockSize(const void* address) {
  Validate(address);
  OPEN open(HeaderOf(address), sizeof(BLOCK_HEADER));
  return SizeOf(*HeaderOf(address));
}

void RaiseInvalidAccess(const void*) { throw EINVALID_ACCESS(); }

std::size_t LiveBlocks() { return State.LiveCount; }
std::size_t LiveBytes() { return State.LiveTotal; }

std::string Report() {
  std::string text;
  std::string fault;
  const BLOCK_HEADER* previous = nullptr;
  std::size_t seen = 0;
  for (const BLOCK_HEADER* h = State.LiveHead; h != nullptr; ++seen) {
    if (seen == State.LiveCount || !detail::IsLiveUnchecked(AddressOfBlock(h))) {
      fault = "the list of live blocks is broken";
      break;
    }
    if (const char* f = HeaderFault(h)) {
      OPEN open(h, sizeof *h);
      fault = std::string(f) + " of " + BlockTitle(h, *h, "block").substr(std::strlen("block "));
      break;
    }
    OPEN open(h, sizeof *h);
    if (Link(h->Prev) != previous) {
      fault = "the list of live blocks is broken";
      break;
    }
    text += BlockTitle(h, *h, "Unreleased") + ", allocated at:\n" + AllocTraceText(h, *h);
    previous = h;
    h = Link(h->Next);
  }
  if (fault.empty() && (seen != State.LiveCount || previous != State.LiveTail)) {
    fault = "the list of live blocks is broken";
  }
  if (!fault.empty()) NoteCorruption(fault);
  if (State.Corrupted) {
    text = "The storage pool is corrupted: " + std::string(State.Corruption) + "; the list below may be incomplete\n" + text;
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
  const std::uintptr_t a = AddressOf(address);
  if (tag != (a ^ detail::LIVE_KEY) && tag != (a ^ FREED_KEY)) return {};
  OPEN open(header, sizeof *header);
  const BLOCK_HEADER& h = *header;
  if (tag == (a ^ detail::LIVE_KEY)) {
    return BlockTitle(header, h, "Live") + ", allocated at:\n" + AllocTraceText(header, h);
  }
  return BlockTitle(header, h, "Freed") + ", allocated at:\n" + AllocTraceText(header, h) +
         "  freed at:\n" + FreeTraceText(h.Prev);
}

}  // namespace storage_pool
