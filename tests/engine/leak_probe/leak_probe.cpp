// A small engine program for the leak report tests: parses and evaluates texts like the main
// window does, optionally keeps one bare tree node, then prints the pool's report as the main
// procedure does at exit.
// Usage: engine_leak_probe clean|leak|header|guard [addresses] [SIZE OFFSET]
// header and guard overwrite a live block's header links or a byte of its guard (OFFSET bytes
// after the end of a block of SIZE bytes; by default the first after 40 bytes), print the
// report, then free the block and say which error that raised. "addresses" first prints where
// the functions the traces pass through start, one "at NAME 0x..." line each, so that a test
// can place the return addresses of a trace without symbol names.
#include <engine/func_lib.h>
#include <engine/storage_pool.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Overwrites pool memory the way a faulty program would, past the sanitizer's poisoning.
// Header bytes are zeroed; a guard byte has its bits flipped, so that it differs whatever it
// held.
void Scribble(unsigned char* at, std::size_t count, bool flip) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(at, count);
#endif
  for (std::size_t i = 0; i < count; ++i) at[i] = flip ? static_cast<unsigned char>(~at[i]) : 0;
}

void Corrupt(bool header, std::size_t size, std::size_t offset) {
  auto* victim = static_cast<unsigned char*>(storage_pool::Allocate(size, 8));
  void* other = storage_pool::Allocate(size, 8);
  // The header's first two words link the live list.
  if (header) {
    Scribble(victim - 48, 16, false);
  } else {
    Scribble(victim + size + offset, 1, true);
  }
  storage_pool::PrintReport();
  try {
    storage_pool::Deallocate(victim, size, 8);
    std::printf("freed\n");
  } catch (const storage_pool::ESTORAGE& e) {
    std::printf("raised %s\n", e.Name());
  }
  storage_pool::Deallocate(other, size, 8);
  storage_pool::PrintReport();
}

template <class FUNCTION>
void PrintStart(const char* name, FUNCTION* function) {
  std::printf("at %s 0x%" PRIxPTR "\n", name, reinterpret_cast<std::uintptr_t>(function));
}

}  // namespace

int main(int argc, char** argv) {
  storage_pool::Configure();
  const char* mode = argc > 1 ? argv[1] : "clean";
  bool addresses = false;
  std::vector<std::size_t> numbers;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "addresses") == 0) {
      addresses = true;
    } else {
      numbers.push_back(std::strtoul(argv[i], nullptr, 10));
    }
  }
  if (addresses) {
    PrintStart<FUNC_NODE*(const FUNC_NODE&)>("NewNode", &NewNode);
    PrintStart("Run", &Run);
    PrintStart("Corrupt", &Corrupt);
  }
  if (std::strcmp(mode, "header") == 0 || std::strcmp(mode, "guard") == 0) {
    const std::size_t size = numbers.size() == 2 ? numbers[0] : 40;
    const std::size_t offset = numbers.size() == 2 ? numbers[1] : 0;
    Corrupt(std::strcmp(mode, "header") == 0, size, offset);
    return 0;
  }
  Run(std::strcmp(mode, "leak") == 0);
  storage_pool::PrintReport();
  return 0;
}
