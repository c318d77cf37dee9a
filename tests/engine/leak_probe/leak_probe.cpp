// A small engine program for the leak report tests: parses and evaluates texts like the main
// window does, optionally keeps one bare tree node, then prints the pool's report as the main
// procedure does at exit. Usage: engine_leak_probe clean|leak
#include <engine/func_lib.h>
#include <engine/storage_pool.h>

#include <cstdio>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
  storage_pool::Configure();
  Run(argc > 1 && std::strcmp(argv[1], "leak") == 0);
  storage_pool::PrintReport();
  return 0;
}
