// The program's icon "MAINICON": a curve over axes on the graph's background, drawn in code at
// any size. The program's resources (resources.cpp) make its 32 x 32 pixels the icon resource
// that LoadIconA(GetModuleHandleA(nullptr), "MAINICON") finds.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace main_icon {

constexpr int ICON_SIZE = 32;

// Pixels 0xAARRGGBB, top-down rows; the rounded corners are transparent.
const std::array<std::uint32_t, ICON_SIZE * ICON_SIZE>& Pixels();

// The same drawing at `size` x `size` pixels (size >= 1), scaled from the 32 x 32 one, which it
// reproduces exactly at size 32. Used for the desktop's icon files.
std::vector<std::uint32_t> Draw(int size);

}  // namespace main_icon
