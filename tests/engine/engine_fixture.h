// The dictionary the main window builds (built-ins plus x) and small helpers for engine tests.
#pragma once

#include <engine/func_lib.h>
#include <engine/storage_pool.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace engine_test {

using namespace FUNC_LIB;
using namespace FUNC_LIB::F80_PARSER;

class ENGINE : public ::testing::Test {
 protected:
  void SetUp() override {
    FillDictionary(Dictionary, X);
    BaseBlocks = storage_pool::LiveBlocks();
  }

  // Texts of the parsed items.
  std::vector<std::string> Texts(FUNC_LIST& list) {
    std::vector<std::string> texts;
    list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
      texts.push_back(f.Text());
      return true;
    });
    return texts;
  }

  // The value of the only (or first) expression of a text; parse errors propagate. The
  // compiled program's value must be the tree evaluation's, bit for bit, unless a test that
  // counts what its evaluators or hooks see clears TreeToo.
  Float_80 Value(const std::string& text) {
    FUNC_LIST list;
    list.Parse(std::string_view(text), Dictionary);
    Float_80 value = 0;
    bool any = false;
    list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
      value = f.Evaluate();
      if (TreeToo) {
        const COUNTED_ERRORS raised(nullptr);
        const Float_80 tree = Evaluate(f.Tree());
        EXPECT_TRUE(SameBits(value, tree)) << text << ": " << value << " against the tree's " << tree;
      }
      any = true;
      return false;
    });
    EXPECT_TRUE(any) << text;
    return value;
  }

  // Equal in all 80 bits, or both NaN.
  static bool SameBits(Float_80 a, Float_80 b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, 10) == 0;
  }

  // The parse failure of a text, with the list as it was left.
  PARSE_ERROR Failure(const std::string& text, FUNC_LIST& list) {
    try {
      list.Parse(std::string_view(text), Dictionary);
    } catch (const EPARSER&) {
      return list.ErrorInfo();
    }
    ADD_FAILURE() << "no parse error for '" << text << "'";
    return {};
  }

  Float_80 X = 0;
  bool TreeToo = true;
  FUNC_DICTIONARY Dictionary;
  std::size_t BaseBlocks = 0;
};

}  // namespace engine_test
