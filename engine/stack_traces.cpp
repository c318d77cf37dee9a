#include <engine/stack_traces.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>
#endif

// The walk reads other frames' words, which the sanitizer may hold for its own.
#if defined(__SANITIZE_ADDRESS__)
#define TRACE_UNSANITIZED __attribute__((no_sanitize("address")))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRACE_UNSANITIZED __attribute__((no_sanitize("address")))
#endif
#endif
#ifndef TRACE_UNSANITIZED
#define TRACE_UNSANITIZED
#endif

namespace stack_traces {
namespace {

std::uintptr_t AddressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

template <class T>
T* At(std::uintptr_t a) {
  return reinterpret_cast<T*>(a);
}

struct STACK_RANGE {
  std::uintptr_t Low = 0;
  std::uintptr_t High = 0;
};

struct CODE_RANGE {
  std::uintptr_t Low = 0;
  std::uintptr_t High = 0;
  bool Holds(std::uintptr_t address) const { return address >= Low && address < High; }
};

#ifdef _WIN32

// The stack's reservation up to the end of its committed part, which holds every frame.
STACK_RANGE FindStack() {
  const int local = 0;
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(&local, &region, sizeof region) == 0) return {1, 0};
  return {AddressOf(region.AllocationBase), AddressOf(region.BaseAddress) + region.RegionSize};
}

// The calling thread's stack. mingw's thread-local variables go through its threads library
// at every access, which under Wine costs a call into the server: the bounds are kept for the
// last thread asked, which is the user-interface thread, the only one the pool serves.
const STACK_RANGE& ThisStack() {
  static constinit DWORD thread = 0;
  static constinit STACK_RANGE range{};
  if (GetCurrentThreadId() != thread) {
    range = FindStack();
    thread = GetCurrentThreadId();
  }
  return range;
}

#if UINTPTR_MAX <= 0xFFFFFFFFu
// The program's own code: the sections of its image that hold code.
CODE_RANGE FindProgramCode() {
  const auto base = AddressOf(GetModuleHandleA(nullptr));
  const auto* dos = At<const IMAGE_DOS_HEADER>(base);
  const auto* nt = At<const IMAGE_NT_HEADERS>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  CODE_RANGE range{UINTPTR_MAX, 0};
  for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (!(section->Characteristics & IMAGE_SCN_CNT_CODE)) continue;
    range.Low = std::min<std::uintptr_t>(range.Low, base + section->VirtualAddress);
    range.High = std::max<std::uintptr_t>(range.High, base + section->VirtualAddress +
                                                          section->Misc.VirtualSize);
  }
  return range.Low < range.High ? range : CODE_RANGE{};
}
#else
// 64-bit Windows code keeps no usable frame-pointer chain (gcc points its frame pointer inside
// the frame, below the saved registers), so frames are unwound by the unwind data every
// function has, read as the x64 exception-handling documentation lays it out, once per return
// address: the system's own unwinder does the same but looks the function up at every frame.
struct FRAME_RULE {
  std::uintptr_t Rip = 0;       // the code address the rule is for; 0 for an empty cache slot
  bool Known = false;           // false: no unwind data, where the walk ends
  // With a frame register, the frame's base lies this far below it: its distance above rsp
  // when it was set, and what the prologue allocated after that.
  std::uint32_t FrameOffset = 0;
  bool UsesFrameRegister = false;
  std::int32_t RbpSlot = -1;    // where the caller's rbp was saved, from the frame's base
  std::uint32_t ReturnSlot = 0;  // where the return address is, from the frame's base
};

// The rule of the function holding `rip`, from its unwind codes. The codes undo the prologue
// from its end: each push and allocation moves the return address further up.
FRAME_RULE RuleFor(std::uintptr_t rip) {
  FRAME_RULE rule{rip};
  DWORD64 imageBase = 0;
  const RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(rip, &imageBase, nullptr);
  constexpr int RBP = 5;
  for (int chained = 0; function != nullptr && chained < 8; ++chained) {
    const auto* info = At<const std::uint8_t>(imageBase + function->UnwindData);
    const int version = info[0] & 7, flags = info[0] >> 3, count = info[2];
    if (version > 2) return rule;
    if (chained == 0) {
      rule.UsesFrameRegister = (info[3] & 0xF) != 0;
      if (rule.UsesFrameRegister && (info[3] & 0xF) != RBP) return rule;
      rule.FrameOffset = (info[3] >> 4) * 16u;
    }
    const auto* codes = reinterpret_cast<const std::uint16_t*>(info + 4);
    for (int i = 0; i < count; ++i) {
      const int op = (codes[i] >> 8) & 0xF, opInfo = codes[i] >> 12;
      switch (op) {
        case 0:  // push of a non-volatile register
          if (opInfo == RBP) rule.RbpSlot = static_cast<std::int32_t>(rule.ReturnSlot);
          rule.ReturnSlot += 8;
          break;
        case 1:  // large allocation, its size in the next one or two slots
          if (opInfo == 0) {
            rule.ReturnSlot += 8u * codes[++i];
          } else {
            rule.ReturnSlot += codes[i + 1] | std::uint32_t{codes[i + 2]} << 16;
            i += 2;
          }
          break;
        case 2: rule.ReturnSlot += 8u * opInfo + 8; break;  // small allocation
        case 3: rule.FrameOffset += rule.ReturnSlot; break;  // the frame register set
        case 4:         // a register saved in the frame
          if (opInfo == RBP) rule.RbpSlot = 8 * codes[i + 1];
          ++i;
          break;
        case 5:
          if (opInfo == RBP) rule.RbpSlot = static_cast<std::int32_t>(codes[i + 1] | std::uint32_t{codes[i + 2]} << 16);
          i += 2;
          break;
        case 6: if (version == 2) break; [[fallthrough]];  // an epilogue's place (version 2)
        case 8: ++i; break;     // an xmm register saved in the frame
        case 9: i += 2; break;
        default: return rule;   // an interrupt's frame: not met in calls
      }
    }
    if (!(flags & UNW_FLAG_CHAININFO)) {
      rule.Known = true;
      return rule;
    }
    function = reinterpret_cast<const RUNTIME_FUNCTION*>(codes + ((count + 1) & ~1));
  }
  return rule;
}

// Rules by return address, a slot each, the newest kept where two meet.
constinit std::array<FRAME_RULE, 4096> RULES{};

const FRAME_RULE& CachedRuleFor(std::uintptr_t rip) {
  FRAME_RULE& slot = RULES[((rip * 0x9E3779B97F4A7C15u) >> 52) % RULES.size()];
  if (slot.Rip != rip) slot = RuleFor(rip);
  return slot;
}

// Return addresses `skip` frames above the caller: each frame's base is its rsp after the
// prologue (or its frame register less the offset), where its rule finds the return address
// and the caller's rbp. Every step stays on this thread's stack and moves up.
[[gnu::noinline]] TRACE_UNSANITIZED int UnwindFrames(void** frames, int wanted, int skip) {
  const STACK_RANGE& stack = ThisStack();
  // This function's own place, after its prologue.
  std::uintptr_t rip, rsp, rbp;
  asm volatile("leaq 0(%%rip), %0\n\tmovq %%rsp, %1\n\tmovq %%rbp, %2"
               : "=r"(rip), "=r"(rsp), "=r"(rbp));
  int got = 0;
  for (int found = 0; got < wanted; ++found) {
    const FRAME_RULE& rule = CachedRuleFor(rip);
    if (!rule.Known) return got > 0 ? got : -1;
    const std::uintptr_t base = rule.UsesFrameRegister ? rbp - rule.FrameOffset : rsp;
    const std::uintptr_t slot = base + rule.ReturnSlot;
    if (base < rsp || slot + 8 > stack.High || slot % 8 != 0) return -1;
    if (rule.RbpSlot >= 0) rbp = *At<const std::uintptr_t>(base + static_cast<std::uintptr_t>(rule.RbpSlot));
    rip = *At<const std::uintptr_t>(slot);
    rsp = slot + 8;
    if (rip == 0) return got;
    // The first return address found is this function's own.
    if (found >= skip) frames[got++] = At<void>(rip);
  }
  return got;
}
#endif

[[gnu::noinline]] int SystemTrace(void** frames, int wanted, int skip) {
  return RtlCaptureStackBackTrace(static_cast<DWORD>(skip), static_cast<DWORD>(wanted), frames,
                                  nullptr);
}


#else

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

const STACK_RANGE& ThisStack() {
  thread_local const STACK_RANGE range = FindStack();
  return range;
}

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

// backtrace's first entry is the return address into this function.
[[gnu::noinline]] int SystemTrace(void** frames, int wanted, int skip) {
  std::array<void*, MAX_FRAMES + 8> all;
  const int total = backtrace(all.data(), std::min(wanted + skip, static_cast<int>(all.size())));
  const int kept = std::max(0, total - skip);
  std::copy_n(all.begin() + skip, kept, frames);
  return kept;
}


#endif

}  // namespace

// Return addresses from the frame-pointer chain. The chain is followed only while each frame lies on this
// thread's stack, word-aligned, above the one before. Where it breaks in a caller outside the
// program's own code (the C library's start of main, say), the trace is complete; where it
// breaks inside it before `wanted` frames, the system's unwinder takes the trace instead.
//
// 64-bit Windows code built by gcc keeps its frame pointer inside the frame, below the saved
// registers, so that the chain cannot be followed without the unwind tables: there the system's
// unwinder takes every trace.
[[gnu::noinline]] TRACE_UNSANITIZED int Capture(void** frames, int wanted, int skip) {
  // The unwinder's first frames are the return addresses into SystemTrace and into this
  // function, which the barrier after the call keeps from becoming a jump.
  int got = 0;
#if defined(_WIN32) && UINTPTR_MAX > 0xFFFFFFFFu
  got = UnwindFrames(frames, wanted, skip + 1);
  if (got >= 0) return got;
  got = SystemTrace(frames, wanted, skip + 2);
  asm volatile("" ::: "memory");
  return got;
#else
  const STACK_RANGE& stack = ThisStack();
  static const CODE_RANGE program = FindProgramCode();
  // A frame record is two words: the caller's record and the return address. Only the first
  // record's place is checked on its own; every later one lies above the one before it.
  constexpr std::uintptr_t RECORD = 2 * sizeof(void*);
  auto fp = AddressOf(__builtin_frame_address(0));
  if (fp >= stack.Low && fp + RECORD <= stack.High && fp % sizeof(void*) == 0) {
    for (int walked = 0;; ++walked) {
      const std::uintptr_t next = At<const std::uintptr_t>(fp)[0];
      const std::uintptr_t ret = At<const std::uintptr_t>(fp)[1];
      if (ret == 0) return got;
      const bool inProgram = program.Holds(ret);
      if (walked >= skip) {
        frames[got++] = At<void>(ret);
        if (got == wanted) return got;
      }
      if (next == 0) return got;
      if (next <= fp || next + RECORD > stack.High || next % sizeof(void*) != 0) {
        if (got > 0 && !inProgram) return got;
        break;
      }
      fp = next;
    }
  }
  got = SystemTrace(frames, wanted, skip + 2);
  asm volatile("" ::: "memory");
  return got;
#endif
}


#ifdef _WIN32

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

}  // namespace stack_traces
