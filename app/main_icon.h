// The program's icon "MAINICON": a curve over axes on the graph's background, 32 x 32 pixels
// drawn in code. The program's resources (resources.cpp) make it the icon resource that
// LoadIconA(GetModuleHandleA(nullptr), "MAINICON") finds.
#pragma once

#include <array>
#include <cstdint>

namespace main_icon {

constexpr int ICON_SIZE = 32;

// Pixels 0xAARRGGBB, top-down rows; the rounded corners are transparent.
const std::array<std::uint32_t, ICON_SIZE * ICON_SIZE>& Pixels();

}  // namespace main_icon
