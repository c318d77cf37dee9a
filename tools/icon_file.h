// Windows icon files (.ico): every image stored as a 32-bit top-down-drawn device-independent
// bitmap with its alpha channel and a 1-bit mask of the fully transparent pixels, as the Windows
// resource compiler and LoadImage read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace icon_file {

// A square picture of 0xAARRGGBB pixels, top-down rows; 1 <= Size <= 256.
struct IMAGE {
  int Size;
  std::vector<std::uint32_t> Pixels;
};

// The file's bytes, images in the given order. Empty when there are no images, more than
// 65535, or one whose size is out of range or does not match its pixels.
std::vector<std::uint8_t> Encode(const std::vector<IMAGE>& images);

// False when `images` cannot be encoded or the file cannot be written.
bool Write(const std::string& path, const std::vector<IMAGE>& images);

}  // namespace icon_file
