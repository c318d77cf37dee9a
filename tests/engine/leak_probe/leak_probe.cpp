// A small engine program for the leak report tests: parses and evaluates texts like the main
// window does, optionally keeps one bare tree node, then prints the pool's report as the main
// procedure does at exit.
// Usage: engine_leak_probe [addresses] clean|leak
//        engine_leak_probe [addresses] write OFFSET flip|BYTE [SIZE]
//        engine_leak_probe [addresses] misuse double|foreign|interior|misaligned|wrong-size|
//                          stale|access-freed|access-interior|access-misaligned|
//                          write-after-free
//        engine_leak_probe cycle BYTES REGION
// write overwrites the byte OFFSET bytes from the start of a live block of SIZE bytes (40 by
// default; a negative offset lies in its header) with its complement or with BYTE, prints the
// report, frees the block and says which error that raised, then prints the report again.
// misuse makes one faulty call on a block (or on an address that is none), says which error it
// raised, and prints the report. cycle allocates and frees BYTES bytes in all, blocks of many
// sizes, in a region of REGION bytes, and prints the failures and the live blocks left.
// "addresses" first prints where the functions the traces pass through start, one
// "at NAME 0x..." line each, so that a test can place the return addresses of a trace without
// symbol names.
#include <engine/func_lib.h>
#include <engine/storage_pool.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace FUNC_LIB;
using namespace FUNC_LIB::F80_PARSER;

namespace {

void Run(bool leak) {
  Float_80 x = 0.5L;
  FUNC_DICTIONARY dictionary;
  FillDictionary(dictionary, x);
  FUNC_LIST list;
  list.Parse(std::string_view("sin(x)*2 integral(intvar,0,x,8)"), dictionary);
  list.ForEach([](PARSED_FUNCTION& f, std::int32_t) { return f.Evaluate() > -1; });
  try {
    list.Parse(std::string_view("x+(1,2)"), dictionary);
  } catch (const EPARSER&) {
  }
  FUNC_NODE record;  // no name or description: the node is one block
  record.Kind = TKCONST;
  FUNC_NODE* kept = NewNode(record);
  if (!leak) FreeTree(kept);
}

// Runs a call that the pool should refuse and says what it raised.
void Say(const std::function<void()>& call) {
  try {
    call();
    std::printf("no error\n");
  } catch (const storage_pool::ESTORAGE& e) {
    std::printf("raised %s\n", e.Name());
  }
  std::fflush(stdout);
}

// Overwrites one byte of pool memory the way a faulty program would, past the sanitizer's
// poisoning.
void Scribble(unsigned char* at, const char* value) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(at, 1);
#endif
  *at = std::strcmp(value, "flip") == 0 ? static_cast<unsigned char>(~*at)
                                         : static_cast<unsigned char>(std::strtoul(value, nullptr, 0));
}

[[gnu::noinline]] void Corrupt(long offset, const char* value, std::size_t size) {
  auto* victim = static_cast<unsigned char*>(storage_pool::Allocate(size, 8));
  void* other = storage_pool::Allocate(size, 8);
  Scribble(victim + offset, value);
  storage_pool::PrintReport();
  Say([&] { storage_pool::Deallocate(victim, size, 8); });
  storage_pool::Deallocate(other, size, 8);
  storage_pool::PrintReport();
}

[[gnu::noinline]] void Misuse(const std::string& kind) {
  constexpr std::size_t SIZE = 48;
  auto* block = static_cast<char*>(storage_pool::Allocate(SIZE, 16));
  static long onStatic;
  const std::map<std::string, std::function<void()>> CALLS = {
      {"double",
       [&] {
         storage_pool::Deallocate(block, SIZE, 16);
         storage_pool::Deallocate(block, SIZE, 16);
       }},
      {"foreign", [&] { storage_pool::Deallocate(&onStatic, sizeof onStatic, alignof(long)); }},
      {"interior", [&] { storage_pool::Deallocate(block + 16, SIZE - 16, 16); }},
      {"misaligned", [&] { storage_pool::Deallocate(block + 3, SIZE - 3, 1); }},
      {"wrong-size", [&] { storage_pool::Deallocate(block, SIZE + 1, 16); }},
      {"stale",
       [&] {
         // Beyond the hold-back: the block is released, its run kept by the next one.
         storage_pool::Configure({storage_pool::MAX_TRACE_FRAMES, 0});
         void* next = storage_pool::Allocate(SIZE, 16);
         storage_pool::Deallocate(block, SIZE, 16);
         storage_pool::Configure();
         storage_pool::Validate(block);
         storage_pool::Deallocate(next, SIZE, 16);
       }},
      {"access-freed",
       [&] {
         storage_pool::Deallocate(block, SIZE, 16);
         storage_pool::Validate(block);
       }},
      {"write-after-free",
       [&] {
         storage_pool::Deallocate(block, SIZE, 16);
         Scribble(reinterpret_cast<unsigned char*>(block) - 20, "flip");
         storage_pool::Configure({storage_pool::MAX_TRACE_FRAMES, 0});  // releases it
         storage_pool::Configure();
       }},
      {"access-interior", [&] { storage_pool::Validate(block + 32); }},
      {"access-misaligned", [&] { storage_pool::Validate(block + 3); }},
  };
  const auto call = CALLS.find(kind);
  if (call == CALLS.end()) {
    std::printf("unknown misuse %s\n", kind.c_str());
    return;
  }
  Say(call->second);
  storage_pool::PrintReport();
}

// Blocks of sizes from 1 byte to 100 KB, 16 of them live at a time.
void Cycle(std::size_t total, std::size_t region) {
  storage_pool::Configure({storage_pool::MAX_TRACE_FRAMES, 1'000'000, region});
  std::vector<std::pair<void*, std::size_t>> live(16);
  std::uint32_t random = 12345;
  std::size_t failures = 0;
  for (std::size_t done = 0; done < total;) {
    random = random * 1664525u + 1013904223u;
    auto& [block, size] = live[random >> 28];
    if (block != nullptr) storage_pool::Deallocate(block, size, 16);
    size = (random >> 8) % 4 == 0 ? (random >> 10) % 100'000 : (random >> 10) % 200;
    try {
      block = storage_pool::Allocate(size, 16);
      done += size + 48;
    } catch (const storage_pool::EOUT_OF_STORAGE&) {
      block = nullptr;
      ++failures;
    }
  }
  for (auto& [block, size] : live) storage_pool::Deallocate(block, size, 16);
  std::printf("failures %zu live %zu\n", failures, storage_pool::LiveBlocks());
  storage_pool::PrintReport();
}

template <class FUNCTION>
void PrintStart(const char* name, FUNCTION* function) {
  std::printf("at %s 0x%" PRIxPTR "\n", name, reinterpret_cast<std::uintptr_t>(function));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (!words.empty() && words[0] == "cycle" && words.size() == 3) {
    Cycle(std::stoull(words[1]), std::stoull(words[2]));
    return 0;
  }
  storage_pool::Configure();
  if (!words.empty() && words[0] == "addresses") {
    PrintStart<FUNC_NODE*(const FUNC_NODE&)>("NewNode", &NewNode);
    PrintStart("Run", &Run);
    PrintStart("Corrupt", &Corrupt);
    PrintStart("Misuse", &Misuse);
    words.erase(words.begin());
  }
  const std::string mode = words.empty() ? "clean" : words[0];
  if (mode == "write" && words.size() >= 3) {
    Corrupt(std::stol(words[1]), words[2].c_str(), words.size() > 3 ? std::stoul(words[3]) : 40);
  } else if (mode == "misuse" && words.size() == 2) {
    Misuse(words[1]);
  } else {
    Run(mode == "leak");
    storage_pool::PrintReport();
  }
  return 0;
}
