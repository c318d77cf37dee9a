// libFuzzer target: arbitrary bytes parsed as the calculator's input against the full
// dictionary; what parses is evaluated at a few values of x. Parse and evaluation errors are
// expected. A crash, a sanitizer report, an engine error that only a broken tree or a broken
// pool raises, or a block left in the pool after an input is a finding (abort).
#include <app/calculation.h>
#include <engine/func_lib.h>
#include <engine/storage_pool.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

using namespace FUNC_LIB::F80_PARSER;

constexpr Float_80 X_VALUES[] = {std::numeric_limits<Float_80>::quiet_NaN(), 0.0L, 1.5L, -2.0L,
                                 1e300L};
// Evaluations one input may cost at most; larger integrals are parsed but not evaluated.
constexpr Float_80 MAX_COST = 200000;

struct ENGINE {
  ENGINE() {
    storage_pool::Configure({.TraceFrames = 0});
    FUNC_LIB::FillDictionary(Dictionary, XCell);
  }
  Float_80 XCell = std::numeric_limits<Float_80>::quiet_NaN();
  FUNC_DICTIONARY Dictionary;
};

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz_parser: %s\n%s", what, storage_pool::Report().c_str());
  std::abort();
}

bool IsIntegral(const FUNC_NODE& node) {
  return node.Kind == TKFUNC && ToString(node.Name) == "integral";
}

// An upper bound of the node evaluations of one Evaluate of the tree. An integral whose point
// limit is not a number literal or constant counts as too costly.
Float_80 Cost(const FUNC_NODE* node) {
  if (node == nullptr) return 1;
  const FUNC_TREE_VECTORS& args = node->Arguments;
  Float_80 cost = 1;
  for (std::int32_t i = args.First(); i <= args.Last(); ++i) cost += Cost(args.Element(i));
  if (!IsIntegral(*node) || args.Length() != 4) return cost;
  const FUNC_NODE* limit = args.Element(args.Last());
  if (limit->Kind != TKCONST || !(std::fabs(limit->Value) <= MAX_COST)) return MAX_COST + 1;
  return cost + std::fmax(2, std::round(std::fabs(limit->Value))) * Cost(args.Element(args.First()));
}

void EvaluateAtSamples(ENGINE& engine, const PARSED_FUNCTION& function) {
  if (Cost(function.Tree()) * std::size(X_VALUES) > MAX_COST) return;
  for (Float_80 x : X_VALUES) {
    engine.XCell = x;
    try {
      function.Evaluate();
    } catch (const EVALUE&) {
    } catch (const FUNC_LIB::EARGUMENT&) {
    } catch (const FUNC_LIB::EPOLE&) {
    }
  }
}

void RunOne(ENGINE& engine, std::string_view text) {
  FUNC_LIST list;
  try {
    calculation::ParseText(list, text, engine.Dictionary);
  } catch (const EPARSER&) {
    Finding("EPARSER without a parse result");
  }
  list.ForEach([&](PARSED_FUNCTION& function, std::int32_t) {
    EvaluateAtSamples(engine, function);
    return true;
  });
  FUNC_LIST copy = list;
  if (copy.Count() != list.Count()) Finding("a copied list lost items");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ENGINE engine;
  const std::size_t liveBefore = storage_pool::LiveBlocks();
  try {
    RunOne(engine, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const NAMED_ERROR& error) {
    std::fprintf(stderr, "fuzz_parser: unexpected %s\n", error.Name());
    std::abort();
  }
  if (storage_pool::LiveBlocks() != liveBefore) Finding("blocks left in the pool");
  return 0;
}
