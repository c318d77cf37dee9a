#include "engine_fixture.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace engine_test {

// Outside the anonymous namespace, so that the trace can name it.
[[gnu::noinline]] void* AllocateAtDepth(int depth) {
  if (depth == 0) return storage_pool::Allocate(8, 8);
  void* p = AllocateAtDepth(depth - 1);
  asm volatile("" ::: "memory");  // keeps the recursion a real call chain
  return p;
}

namespace {

#ifdef _WIN32
// The probe from this program's folder, started directly: popen goes through the command
// shell, whose search for the program failed now and then under Wine on a busy machine.
std::string RunProbe(const char* mode) {
  std::array<char, MAX_PATH> self{};
  const DWORD length = GetModuleFileNameA(nullptr, self.data(), DWORD(self.size()));
  std::string command(self.data(), length);
  command.erase(command.find_last_of("\\/") + 1);
  command = "\"" + command + ENGINE_LEAK_PROBE + "\" " + mode;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
    ADD_FAILURE() << "no pipe for the probe";
    return {};
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  EXPECT_TRUE(started) << command << ": error " << GetLastError();
  std::string output;
  std::array<char, 4096> buffer;
  DWORD read = 0;
  while (ReadFile(readEnd, buffer.data(), DWORD(buffer.size()), &read, nullptr) && read > 0) {
    output.append(buffer.data(), read);
  }
  CloseHandle(readEnd);
  // Read as popen's text mode reads: the probe's lines end in "\r\n" there.
  std::erase(output, '\r');
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return output;
}
#else
std::string RunProbe(const char* mode) {
  const std::string command = std::string(ENGINE_LEAK_PROBE) + " " + mode;
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  EXPECT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
    output.append(buffer.data(), n);
  }
  return output;
}
#endif

// The return addresses of the frames of a trace text ("#k 0x..."), in order.
std::vector<std::uintptr_t> FrameAddresses(const std::string& text) {
  std::vector<std::uintptr_t> frames;
  for (std::size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1)) {
    const std::size_t address = text.find(" 0x", at);
    if (address == std::string::npos) break;
    frames.push_back(std::stoull(text.substr(address + 3, 16), nullptr, 16));
  }
  return frames;
}

// The functions a trace should pass through are a few hundred bytes long; a return address
// this far past a function's start lies inside it.
constexpr std::uintptr_t FUNCTION_REACH = 2048;

std::size_t ReturnsInto(const std::vector<std::uintptr_t>& frames, std::uintptr_t start) {
  std::size_t count = 0;
  for (const std::uintptr_t frame : frames) count += frame > start && frame - start < FUNCTION_REACH;
  return count;
}

// The probe's report with the start addresses of its functions ("at NAME 0x..." lines) taken
// out into `starts`. Windows traces carry no names, so the addresses show where they run.
std::string RunProbeWithAddresses(const char* mode, std::map<std::string, std::uintptr_t>& starts) {
  std::istringstream lines(RunProbe((std::string("addresses ") + mode).c_str()));
  std::string report;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("at ", 0) == 0) {
      const std::size_t space = line.find(' ', 3);
      starts[line.substr(3, space - 3)] = std::stoull(line.substr(space + 1), nullptr, 16);
    } else {
      report += line + "\n";
    }
  }
  return report;
}

TEST(LeakReport, CleanProgramPrintsNothing) { EXPECT_EQ(RunProbe("clean"), ""); }

TEST(LeakReport, LeakedNodeIsListedWithItsAllocationTrace) {
  std::map<std::string, std::uintptr_t> starts;
  const std::string report = RunProbeWithAddresses("leak", starts);
  EXPECT_NE(report.find("Unreleased block"), std::string::npos) << report;
  EXPECT_NE(report.find(std::to_string(sizeof(FUNC_NODE)) + " bytes"), std::string::npos) << report;
  EXPECT_EQ(report.find("Unreleased block"), report.rfind("Unreleased block")) << report;
  const std::vector<std::uintptr_t> frames = FrameAddresses(report);
  EXPECT_EQ(ReturnsInto(frames, starts["NewNode"]), 1u) << report;
  EXPECT_EQ(ReturnsInto(frames, starts["Run"]), 1u) << report;
#ifndef _WIN32
  EXPECT_NE(report.find("FUNC_LIB::F80_PARSER::NewNode"), std::string::npos) << report;
  EXPECT_NE(report.find(" main"), std::string::npos) << report;
#endif
}

struct DAMAGE_CASE {
  std::string Mode;   // the probe's arguments after "addresses"
  std::string Error;  // what freeing the block (or the faulty call) raised
  std::string Found;  // the line the pool prints when it finds the fault, and the report's opening
};

// Runs one damage case; the fault is printed with the block's allocation trace, which passes
// through the probe's function `where`, and the report at exit opens with it.
void ExpectFaultRemembered(const DAMAGE_CASE& c, const std::string& where, const std::string& opening) {
  std::map<std::string, std::uintptr_t> starts;
  const std::string output = RunProbeWithAddresses(c.Mode.c_str(), starts);
  const std::size_t raised = output.find("raised " + c.Error + "\n");
  ASSERT_NE(raised, std::string::npos) << c.Mode << ":\n" << output;
  const std::size_t printed = output.find("Storage pool: " + c.Found);
  ASSERT_NE(printed, std::string::npos) << c.Mode << ":\n" << output;
  EXPECT_GE(ReturnsInto(FrameAddresses(output.substr(printed)), starts[where]), 1u)
      << c.Mode << ":\n" << output;
  EXPECT_NE(output.find(opening, raised), std::string::npos)
      << c.Mode << ", final report:\n" << output.substr(raised);
}

// A faulty program overwrites one byte of a live block's header (the word right before the
// block included) or of its guard, with its complement, 0x00 or 0xFF; the pool's report already
// says so, and freeing the block raises EINVALID_ACCESS with its trace.
TEST(LeakReport, EveryOverwrittenHeaderOrGuardByteIsFoundAndRemembered) {
  std::vector<DAMAGE_CASE> cases;
  for (int offset = -32; offset < 0; ++offset) {
    cases.push_back({"write " + std::to_string(offset) + " flip", "EINVALID_ACCESS", "header overwritten"});
  }
  // Blocks ending inside a word and on a word boundary: every byte of the guard.
  for (const int size : {37, 40}) {
    const int guardBytes = (size + 7) / 8 * 8 + 8 - size;
    for (int offset = size; offset < size + guardBytes; ++offset) {
      for (const char* value : {"0", "255"}) {
        cases.push_back({"write " + std::to_string(offset) + " " + value + " " + std::to_string(size),
                         "EINVALID_ACCESS", "guard word after the block overwritten"});
      }
    }
  }
  for (const DAMAGE_CASE& c : cases) {
    std::map<std::string, std::uintptr_t> starts;
    const std::string output = RunProbeWithAddresses(c.Mode.c_str(), starts);
    EXPECT_EQ(output.find("The storage pool is corrupted: " + c.Found), 0u) << c.Mode << ":\n" << output;
    ExpectFaultRemembered(c, "Corrupt", "The storage pool is corrupted: " + c.Found);
  }
}

// Calls the pool refuses: each prints the block concerned with its traces (or says there is
// none), raises its own error, and leaves a report that opens with the fault.
TEST(LeakReport, EveryMisuseIsPrintedRaisedAndRemembered) {
  const DAMAGE_CASE CASES[] = {
      {"misuse double", "EDOUBLE_FREE", "double free: Freed block"},
      {"misuse interior", "EINVALID_DEALLOCATION", "free of an address inside a block: The block"},
      {"misuse misaligned", "EINVALID_DEALLOCATION", "free of an address inside a block: The block"},
      {"misuse wrong-size", "EINVALID_DEALLOCATION", "free with 49 bytes and alignment 16: The block"},
      {"misuse stale", "EINVALID_ACCESS", "access to a released block: Released block"},
      {"misuse access-freed", "EINVALID_ACCESS", "access to a freed block: Freed block"},
      {"misuse access-interior", "EINVALID_ACCESS", "access to an address inside a block: The block"},
      {"misuse access-misaligned", "EINVALID_ACCESS", "access to an address inside a block: The block"},
  };
  for (const DAMAGE_CASE& c : CASES) ExpectFaultRemembered(c, "Misuse", "The storage pool found 1 fault: ");
  // A write into a held-back block's header is found when the block is released.
  const std::string late = RunProbe("misuse write-after-free");
  EXPECT_NE(late.find("no error\nThe storage pool is corrupted: header overwritten of a held-back "
                      "block at 0x"),
            std::string::npos)
      << late;
  std::map<std::string, std::uintptr_t> starts;
  const std::string foreign = RunProbeWithAddresses("misuse foreign", starts);
  EXPECT_NE(foreign.find("raised EINVALID_DEALLOCATION"), std::string::npos) << foreign;
  EXPECT_NE(foreign.find("Storage pool: free of an address the pool never handed out at 0x"),
            std::string::npos)
      << foreign;
  EXPECT_NE(foreign.find("The storage pool found 1 fault: free of an address the pool never"),
            std::string::npos)
      << foreign;
}

// Several times the region's size allocated and freed, in blocks of many sizes: returned
// ranges are reused, nothing fails, nothing is left.
TEST(StoragePool, ASmallRegionServesManyTimesItsSize) {
  const std::string output = RunProbe("cycle 400000000 8388608");
  EXPECT_EQ(output, "failures 0 live 0\n");
}

// Far more frees than the hold-back keeps, the freed block's address reused by nothing: the
// stale address neither validates nor frees any of the blocks allocated since.
TEST(StoragePool, StaleAddressBeyondTheHoldBackNamesNoLiveBlock) {
  storage_pool::Configure({storage_pool::MAX_TRACE_FRAMES, 4096});
  constexpr std::size_t SIZE = 112;
  void* stale = storage_pool::Allocate(SIZE, 16);
  storage_pool::Deallocate(stale, SIZE, 16);
  for (int i = 0; i < 30000; ++i) storage_pool::Deallocate(storage_pool::Allocate(SIZE, 16), SIZE, 16);
  std::vector<void*> owners;
  for (int i = 0; i < 30000; ++i) owners.push_back(storage_pool::Allocate(SIZE, 16));
  const std::size_t live = storage_pool::LiveBlocks();
  EXPECT_FALSE(storage_pool::IsLive(stale));
  EXPECT_THROW(storage_pool::Validate(stale), storage_pool::EINVALID_ACCESS);
  EXPECT_THROW(storage_pool::Deallocate(stale, SIZE, 16), storage_pool::ESTORAGE);
  EXPECT_EQ(storage_pool::LiveBlocks(), live);
  for (void* p : owners) {
    ASSERT_NE(p, stale);
    ASSERT_TRUE(storage_pool::IsLive(p));
    storage_pool::Deallocate(p, SIZE, 16);
  }
  storage_pool::Configure();
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer sees the pool's own bookkeeping and freed blocks as out of bounds.
TEST(StoragePoolDeathTest, SanitizerReportsReadsOfFreedBlocksAndHeaders) {
  auto* freed = static_cast<volatile char*>(storage_pool::Allocate(64, 16));
  storage_pool::Deallocate(const_cast<char*>(freed), 64, 16);
  EXPECT_DEATH((void)freed[10], "use-after-poison");
  auto* live = static_cast<volatile char*>(storage_pool::Allocate(64, 16));
  EXPECT_DEATH((void)live[-20], "use-after-poison");
  EXPECT_DEATH((void)live[64], "use-after-poison");
  storage_pool::Deallocate(const_cast<char*>(live), 64, 16);
}
#endif

TEST(StoragePool, TracesFollowTheCallChainForTwentyFrames) {
  void* p = AllocateAtDepth(30);
  const std::string description = storage_pool::Describe(p);
  EXPECT_NE(description.find("#0 "), std::string::npos) << description;
  EXPECT_NE(description.find("#19 "), std::string::npos) << description;
  EXPECT_EQ(description.find("#20 "), std::string::npos) << description;
  EXPECT_EQ(ReturnsInto(FrameAddresses(description),
                        reinterpret_cast<std::uintptr_t>(&AllocateAtDepth)),
            20u)
      << description;
#ifndef _WIN32
  std::size_t frames = 0;
  for (std::size_t at = description.find("AllocateAtDepth"); at != std::string::npos;
       at = description.find("AllocateAtDepth", at + 1)) {
    ++frames;
  }
  EXPECT_EQ(frames, 20u) << description;
#endif
  storage_pool::Deallocate(p, 8, 8);
}

TEST(StoragePool, ReportListsLiveBlocksOldestFirstAndForgetsFreedOnes) {
  const std::string before = storage_pool::Report();
  void* a = storage_pool::Allocate(24, 8);
  void* b = storage_pool::Allocate(40, 16);
  storage_pool::Deallocate(a, 24, 8);
  const std::string report = storage_pool::Report().substr(before.size());
  EXPECT_EQ(report.find("24 bytes"), std::string::npos) << report;
  EXPECT_NE(report.find("40 bytes"), std::string::npos) << report;
  EXPECT_NE(report.find("#0 "), std::string::npos) << report;
  storage_pool::Deallocate(b, 40, 16);
  EXPECT_EQ(storage_pool::Report(), before);
}

TEST(StoragePool, BlocksAreAlignedAndValid) {
  for (const std::size_t alignment : {1u, 8u, 16u, 64u, 4096u}) {
    void* p = storage_pool::Allocate(100, alignment);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
    EXPECT_TRUE(storage_pool::IsLive(p));
    EXPECT_EQ(storage_pool::BlockSize(p), 100u);
    storage_pool::Deallocate(p, 100, alignment);
    EXPECT_FALSE(storage_pool::IsLive(p));
  }
  EXPECT_THROW(storage_pool::Allocate(8, 3), storage_pool::EOUT_OF_STORAGE);
}

TEST(StoragePool, ForeignAndInteriorAddressesFailValidation) {
  int onStack = 0;
  std::unique_ptr<int> onHeap = std::make_unique<int>(0);
  auto* block = static_cast<char*>(storage_pool::Allocate(64, 16));
  const void* foreign[] = {nullptr, &onStack, onHeap.get(), block + 16, block - 16,
                           reinterpret_cast<void*>(std::uintptr_t{1})};
  for (const void* p : foreign) {
    EXPECT_FALSE(storage_pool::IsLive(p)) << p;
    EXPECT_THROW(storage_pool::Validate(p), storage_pool::EINVALID_ACCESS) << p;
  }
  EXPECT_THROW(storage_pool::Deallocate(&onStack, sizeof onStack, alignof(int)),
               storage_pool::EINVALID_DEALLOCATION);
  EXPECT_THROW(storage_pool::Deallocate(block + 16, 48, 16), storage_pool::EINVALID_DEALLOCATION);
  EXPECT_THROW(storage_pool::Deallocate(block, 65, 16), storage_pool::EINVALID_DEALLOCATION);
  storage_pool::Deallocate(block, 64, 16);
}

TEST(StoragePool, DoubleFreeIsCaughtAndNamed) {
  void* p = storage_pool::Allocate(32, 16);
  storage_pool::Deallocate(p, 32, 16);
  try {
    storage_pool::Deallocate(p, 32, 16);
    FAIL() << "no error";
  } catch (const storage_pool::ESTORAGE& e) {
    EXPECT_STREQ(e.Name(), "EDOUBLE_FREE");
  }
  const std::string description = storage_pool::Describe(p);
  EXPECT_NE(description.find("freed at:"), std::string::npos) << description;
}

TEST(StoragePool, FreedBlocksAreHeldBackUntilTheLimitThenReleased) {
  storage_pool::Configure({storage_pool::MAX_TRACE_FRAMES, 4096});
  void* first = storage_pool::Allocate(100, 16);
  storage_pool::Deallocate(first, 100, 16);
  void* second = storage_pool::Allocate(100, 16);
  EXPECT_NE(second, first) << "a held-back block was reused";
  std::vector<void*> filler;
  for (int i = 0; i < 20; ++i) filler.push_back(storage_pool::Allocate(100, 16));
  for (void* p : filler) storage_pool::Deallocate(p, 100, 16);
  // `first` has been released for reuse by now; freeing it again is still caught.
  EXPECT_THROW(storage_pool::Deallocate(first, 100, 16), storage_pool::EDOUBLE_FREE);
  storage_pool::Deallocate(second, 100, 16);
  storage_pool::Configure();
}

TEST(StoragePool, HeldBackBlockKeepsItsContents) {
  auto* p = static_cast<unsigned char*>(storage_pool::Allocate(64, 16));
  for (int i = 0; i < 64; ++i) p[i] = static_cast<unsigned char>(i);
  storage_pool::Deallocate(p, 64, 16);
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(p, 64);  // the sanitizer reports any read of a freed block
#endif
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], i);
}

TEST_F(ENGINE, UseAfterFreeOfATreeNodeIsCaught) {
  FUNC_LIST list;
  list.Parse(std::string_view("sin(x)+1"), Dictionary);
  const FUNC_NODE* root = nullptr;
  list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
    root = f.Tree();
    return false;
  });
  ASSERT_NE(root, nullptr);
  EXPECT_NO_THROW(Evaluate(root));
  list.Parse(std::string_view(""), Dictionary);  // releases the old trees
  EXPECT_THROW(Evaluate(root), storage_pool::EINVALID_ACCESS);
  EXPECT_THROW(FreeTree(const_cast<FUNC_NODE*>(root)), storage_pool::EINVALID_ACCESS);
  EXPECT_THROW(CloneTree(root), storage_pool::EINVALID_ACCESS);
  EXPECT_EQ(storage_pool::LiveBlocks(), BaseBlocks);
}

TEST_F(ENGINE, ForeignNodeIsNeverEvaluated) {
  FUNC_NODE onStack;
  onStack.Kind = TKCONST;
  EXPECT_THROW(Evaluate(&onStack), storage_pool::EINVALID_ACCESS);
  EXPECT_THROW(FreeTree(&onStack), storage_pool::EINVALID_ACCESS);
}

}  // namespace
}  // namespace engine_test
