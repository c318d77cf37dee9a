// The number type of the whole program: the x87 80-bit extended real.
#pragma once

#include <limits>

using Float_80 = long double;

static_assert(std::numeric_limits<Float_80>::digits == 64,
              "Vendrix computes in the x87 80-bit extended format: long double must have a "
              "64-bit significand on this target");
