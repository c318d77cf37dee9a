// A small engine program for the leak report tests: parses and evaluates texts like the main
// window does, optionally keeps one bare tree node, then prints the pool's report as the main
// procedure does at exit. Usage: engine_leak_probe clean|leak|header|guard
// header and guard overwrite a live block's header links or the byte after it, print the
// report, then free the block and say which error that raised. A second argument "addresses"
// first prints where the functions the traces pass through start, one "at NAME 0x..." line
// each, so that a test can place the return addresses of a trace without symbol names.
#include <engine/func_lib.h>
#include <engine/storage_pool.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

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
void Scribble(unsigned char* at, std::size_t count) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(at, count);
#endif
  std::memset(at, 0, count);
}

void Corrupt(bool header) {
  constexpr std::size_t SIZE = 40;
  auto* victim = static_cast<unsigned char*>(storage_pool::Allocate(SIZE, 8));
  void* other = storage_pool::Allocate(SIZE, 8);
  // The header's first two words link the live list.
  Scribble(header ? victim - 48 : victim + SIZE, header ? 16 : 1);
  storage_pool::PrintReport();
  try {
    storage_pool::Deallocate(victim, SIZE, 8);
    std::printf("freed\n");
  } catch (const storage_pool::ESTORAGE& e) {
    std::printf("raised %s\n", e.Name());
  }
  storage_pool::Deallocate(other, SIZE, 8);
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
  if (argc > 2 && std::strcmp(argv[2], "addresses") == 0) {
    PrintStart<FUNC_NODE*(const FUNC_NODE&)>("NewNode", &NewNode);
    PrintStart("Run", &Run);
    PrintStart("Corrupt", &Corrupt);
  }
  if (std::strcmp(mode, "header") == 0 || std::strcmp(mode, "guard") == 0) {
    Corrupt(std::strcmp(mode, "header") == 0);
    return 0;
  }
  Run(std::strcmp(mode, "leak") == 0);
  storage_pool::PrintReport();
  return 0;
}
