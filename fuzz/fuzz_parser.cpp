// libFuzzer target: arbitrary bytes parsed as the calculator's input against the full
// dictionary, the pool configured as the program configures it (with traces); what parses is
// copied and evaluated at a few values of x, integrals within a time budget per input. Parse
// and evaluation errors are expected. A crash, a sanitizer report, an engine error that only a
// broken tree or a broken pool raises, a copy that evaluates differently, a compiled program
// that evaluates differently from its tree, or a block left in the pool after an input is a
// finding (abort).
#include "fuzz_support.h"

#include <app/calculation.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using namespace FUNC_LIB::F80_PARSER;

constexpr const char* TARGET = "fuzz_parser";
constexpr Float_80 X_VALUES[] = {std::numeric_limits<Float_80>::quiet_NaN(), 0.0L, 1.5L, -2.0L,
                                 1e300L};
constexpr auto BUDGET = std::chrono::milliseconds(50);

struct ENGINE {
  ENGINE() {
    storage_pool::Configure();
    FUNC_LIB::FillDictionary(Dictionary, XCell);
  }
  Float_80 XCell = std::numeric_limits<Float_80>::quiet_NaN();
  FUNC_DICTIONARY Dictionary;
};

// The value, or NaN standing for an expected evaluation error.
Float_80 ValueOf(const PARSED_FUNCTION& function) {
  try {
    return function.Evaluate();
  } catch (const EVALUE&) {
  } catch (const FUNC_LIB::EARGUMENT&) {
  } catch (const FUNC_LIB::EPOLE&) {
  }
  return std::numeric_limits<Float_80>::quiet_NaN();
}

// The same through the tree evaluation, which the compiled program must match bit for bit.
Float_80 TreeValueOf(const PARSED_FUNCTION& function) {
  const COUNTED_ERRORS raised(nullptr);
  try {
    return Evaluate(function.Tree());
  } catch (const EVALUE&) {
  } catch (const FUNC_LIB::EARGUMENT&) {
  } catch (const FUNC_LIB::EPOLE&) {
  }
  return std::numeric_limits<Float_80>::quiet_NaN();
}

bool SameValue(Float_80 a, Float_80 b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, 10) == 0;
}

void EvaluateAtSamples(ENGINE& engine, const PARSED_FUNCTION& function) {
  const PARSED_FUNCTION copy = function;
  for (Float_80 x : X_VALUES) {
    engine.XCell = x;
    const Float_80 value = ValueOf(function);
    if (!SameValue(value, ValueOf(copy))) FUZZ::Finding(TARGET, "a copy evaluates differently");
    if (!SameValue(value, TreeValueOf(function))) {
      FUZZ::Finding(TARGET, "the compiled program and its tree evaluate differently");
    }
  }
}

void RunOne(ENGINE& engine, std::string_view text) {
  FUNC_LIST list;
  try {
    calculation::ParseText(list, text, engine.Dictionary);
  } catch (const EPARSER&) {
    FUZZ::Finding(TARGET, "EPARSER without a parse result");
  }
  FUNC_LIST copy = list;
  if (copy.Count() != list.Count()) FUZZ::Finding(TARGET, "a copied list lost items");
  FUZZ::StartBudget(BUDGET);
  try {
    list.ForEach([&](PARSED_FUNCTION& function, std::int32_t) {
      EvaluateAtSamples(engine, function);
      return true;
    });
  } catch (const FUNC_LIB::EINTERRUPTED&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ENGINE engine;
  const std::size_t liveBefore = storage_pool::LiveBlocks();
  try {
    RunOne(engine, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const NAMED_ERROR& error) {
    std::fprintf(stderr, "%s: unexpected %s\n", TARGET, error.Name());
    std::abort();
  }
  if (storage_pool::LiveBlocks() != liveBefore) FUZZ::Finding(TARGET, "blocks left in the pool");
  return 0;
}
