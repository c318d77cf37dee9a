// A fixed array with its own index range FIRST .. LAST, as the graph's tables are numbered
// (curve colours 1 .. 5, label fonts 7 .. 40). An index outside the range raises
// std::out_of_range.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

namespace FUNC_GRAPH {

template <typename T, int FIRST, int LAST>
struct INDEXED_ARRAY {
  static_assert(FIRST <= LAST);
  static constexpr int First = FIRST;
  static constexpr int Last = LAST;
  static constexpr int Length = LAST - FIRST + 1;

  std::array<T, std::size_t(Length)> Items{};

  constexpr const T& operator[](int index) const { return Items[Offset(index)]; }
  constexpr T& operator[](int index) { return Items[Offset(index)]; }

 private:
  static constexpr std::size_t Offset(int index) {
    if (index < FIRST || index > LAST) {
      throw std::out_of_range("index outside the array's range");
    }
    return std::size_t(index - FIRST);
  }
};

}  // namespace FUNC_GRAPH
