// Pictures written as PNG files, fast for the program's flat colours: 8-bit palette indices
// when the picture has at most 256 colours (in order of first appearance from the bottom row
// up), else 8-bit RGB, rows unfiltered at zlib level 1. Large pictures are scanned and deflated
// in strips on as many threads as the process has cores to run on. Pictures with transparency
// are written as 8-bit RGBA.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace png_picture {

// Writes 0x00RRGGBB pixels; `top` is the top row and `stride` counts pixels from one row to the
// next one down (negative for bottom-up memory). False when the file cannot be written.
bool Write(const std::string& path, const std::uint32_t* top, int width, int height,
           int stride);

// The bytes Write would put in the file, made in memory; none when they cannot be made.
std::optional<std::string> Encode(const std::uint32_t* top, int width, int height, int stride);

// Writes 0xAARRGGBB pixels of `width` x `height`, top-down rows, as 8-bit RGBA, for pictures
// with transparent parts such as icons. False when the file cannot be written.
bool WriteWithAlpha(const std::string& path, const std::uint32_t* pixels, int width, int height);

// Writes any picture file as the PNG files are written: `write` fills the stream of a temporary
// file beside `path`, which is renamed over it once complete, so that a failure keeps the file
// that was there. False when `write` failed or the file could not be made or completed.
bool WriteFile(const std::string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace png_picture
