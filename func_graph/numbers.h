// Number rules of the graph: rounding plane-derived pixel positions and the one
// number-to-text rule shared by the axis labels, the value table and the calculator.
#pragma once

#include <engine/float_80.h>

#include <cstdint>
#include <optional>
#include <string>

namespace FUNC_GRAPH {

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3): the truncation of v + h for
// v >= 0 and of v - h for v < 0, h being the largest Float_80 below 0.5.
// Callers check NaN and range first; for safety a value beyond the int32 range saturates to
// INT32_MIN or INT32_MAX and a NaN gives 0.
int32_t ROUND_TO_INT(Float_80 v);

// The same rounding, or no value when v is a NaN or its rounded value lies outside int32.
std::optional<int32_t> TRY_ROUND_TO_INT(Float_80 v);

// The shortest usual decimal text of v, ASCII only: '0', '-3', '2.5', '0.333333333333333333'
// (at most 18 significant digits), '1E+10', '1.5E-21'; a NaN gives "NaN" and 20 '*',
// infinities '+Inf' or '-Inf' and 19 '*'.
std::string FLOAT_TO_TEXT(Float_80 v);

}  // namespace FUNC_GRAPH
