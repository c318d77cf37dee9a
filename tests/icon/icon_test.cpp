/*
 * Checks the application icon's drawing and the encoder that packs such drawings into an icon
 * file. The 32 x 32 picture is held to a fixed fingerprint, while other sizes are sampled where a
 * part should lie once scaled. The encoder tests feed the same drawings in, read the bytes back as
 * little-endian numbers and follow each directory entry to its bitmap.
 */
#include <app/main_icon.h>
#include <tools/icon_file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Bytes are taken from the lowest up by shifting, so the hash does not depend on the machine's
// byte order. Taking them in another order would break the stored value.
std::uint64_t Fingerprint(const std::uint32_t* pixels, std::size_t count) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the pixels' bytes
  for (std::size_t i = 0; i < count; ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (pixels[i] >> shift) & 0xFF;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The top byte is cast before its shift because a byte promotes to int, where 0xFF << 24 does
  // not fit. The caller makes sure that at + 3 is inside the vector.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

// The registered 32 x 32 icon is the one drawn before the drawing took a size: its fingerprint
// and a few pixels of each part (transparent corner, frame, background, grid dot, axis, curve).
TEST(MainIcon, ThirtyTwoPixelsAreUnchanged) {
  const auto& pixels = main_icon::Pixels();
  EXPECT_EQ(Fingerprint(pixels.data(), pixels.size()), 0xac0ad988b12cf7d3ull);
  struct CASE {
    int X, Y;
    std::uint32_t Pixel;
  };
  for (const CASE& c : std::vector<CASE>{{0, 0, 0x00000000},
                                         {8, 0, 0xFF777777},
                                         {8, 8, 0xFFEEEECC},
                                         {16, 8, 0xFFB3B357},
                                         {24, 24, 0xFF888800},
                                         {8, 24, 0xFFB4B459}}) {
    EXPECT_EQ(pixels[std::size_t(c.Y * 32 + c.X)], c.Pixel) << c.X << "," << c.Y;
  }
  const std::vector<std::uint32_t> drawn = main_icon::Draw(32);
  EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), pixels.begin(), pixels.end()));
}

// Every size keeps the drawing's parts: transparent corners, an opaque frame at the middle of
// each edge, the black axes and some of the curve's colour.
TEST(MainIcon, EverySizeHasTheDrawingsParts) {
  for (int size : {1, 2, 16, 22, 24, 48, 64, 128, 256}) {
    const std::vector<std::uint32_t> pixels = main_icon::Draw(size);
    ASSERT_EQ(pixels.size(), std::size_t(size * size));
    // Below 16 the samples collide: at size 2 the middle of the top edge and the axis are both
    // pixel (1, 0), which cannot be grey and black at once.
    if (size < 16) continue;
    auto at = [&](int x, int y) { return pixels[std::size_t(y * size + x)]; };
    EXPECT_EQ(at(0, 0), 0u) << size;
    EXPECT_EQ(at(size - 1, size - 1), 0u) << size;
    EXPECT_EQ(at(size / 2, 0), 0xFF777777u) << size;
    EXPECT_EQ(at(0, size / 2), 0xFF777777u) << size;
    // The axis lies 9/32 of the way across: 4.5 rounds to 5 at size 16, 6.75 to 7 at 24, and 256
    // gives 72.
    const int axis = int(std::lround(size * 9 / 32.0));
    EXPECT_EQ(at(axis, size / 4), 0xFF000000u) << size;
    EXPECT_TRUE(std::count(pixels.begin(), pixels.end(), 0xFF888800u) >= size / 4) << size;
  }
}

// The directory points at one bitmap per image, 256 written as 0, rows bottom-up, and the mask
// marks exactly the transparent pixels.
TEST(IconFile, EncodesEachImageAsABitmapWithItsMask) {
  const std::vector<icon_file::IMAGE> images{{16, main_icon::Draw(16)},
                                             {256, main_icon::Draw(256)}};
  const std::vector<std::uint8_t> bytes = icon_file::Encode(images);
  ASSERT_GE(bytes.size(), 6u + 2 * 16);
  EXPECT_EQ(Read16(bytes, 0), 0);
  EXPECT_EQ(Read16(bytes, 2), 1);
  EXPECT_EQ(Read16(bytes, 4), 2);
  // Where the next bitmap has to start: at 38, behind the two directory entries, then right behind
  // the previous bitmap, so a gap fails.
  std::size_t end = 6 + 2 * 16;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    const int size = images[i].Size;
    EXPECT_EQ(bytes[entry], std::uint8_t(size));
    EXPECT_EQ(Read16(bytes, entry + 6), 32);
    const std::uint32_t length = Read32(bytes, entry + 8);
    const std::uint32_t offset = Read32(bytes, entry + 12);
    EXPECT_EQ(offset, end);
    // One mask bit per pixel, with rows padded to four bytes: 4 bytes for 16 pixels, 32 for 256.
    const std::size_t maskRow = (std::size_t(size) + 31) / 32 * 4;
    ASSERT_EQ(length, 40 + std::size_t(size * size) * 4 + maskRow * std::size_t(size));
    EXPECT_EQ(Read32(bytes, offset + 4), std::uint32_t(size));
    EXPECT_EQ(Read32(bytes, offset + 8), std::uint32_t(size * 2));
    const std::size_t colours = offset + 40, mask = colours + std::size_t(size * size) * 4;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const std::uint32_t pixel = images[i].Pixels[std::size_t(y * size + x)];
        const std::size_t row = std::size_t(size - 1 - y);
        ASSERT_EQ(Read32(bytes, colours + (row * std::size_t(size) + std::size_t(x)) * 4), pixel);
        // The leftmost pixel is the highest bit: x = 10 is 0x20 in the row's second byte.
        const bool masked = bytes[mask + row * maskRow + std::size_t(x / 8)] & (0x80 >> (x % 8));
        ASSERT_EQ(masked, (pixel >> 24) == 0) << size << ": " << x << "," << y;
      }
    }
    end = offset + length;
  }
  EXPECT_EQ(bytes.size(), end);
}

// One bad image refuses the whole file, even behind a good one as in the last case. The 257 case
// has the right number of pixels, so its size alone is refused; the 16 case brings 240 pixels
// instead of 256.
TEST(IconFile, RefusesImagesItCannotStore) {
  const std::vector<std::vector<icon_file::IMAGE>> cases{
      {},
      {{0, {}}},
      {{257, std::vector<std::uint32_t>(257 * 257)}},
      {{16, std::vector<std::uint32_t>(15 * 16)}},
      {{16, main_icon::Draw(16)}, {-1, {}}},
  };
  for (const auto& images : cases) EXPECT_TRUE(icon_file::Encode(images).empty());
}
