// The PNG writer against libpng's reader: the pixels read back are those written, for
// palette pictures (runs of one colour, white among them, rows not a multiple of eight wide)
// and for pictures of more than 256 colours.
#include <tools/png_picture.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t WHITE = 0xFFFFFF;

std::vector<std::uint32_t> ReadBack(const std::string& path, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  EXPECT_EQ(int(image.width), width);
  EXPECT_EQ(int(image.height), height);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    pixels.push_back(std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  }
  return pixels;
}

TEST(PngPicture, PixelsReadBackAsWritten) {
  const struct {
    const char* Name;
    int Width;
    int Height;
    std::function<std::uint32_t(int, int)> Pixel;
  } CASES[] = {
      {"all white", 16, 3, [](int, int) { return WHITE; }},
      {"a grey row above a white one", 16, 2, [](int, int y) { return y == 0 ? 0x777777u : WHITE; }},
      {"white, then one grey pixel", 13, 2, [](int x, int y) { return x == 12 && y == 1 ? 0x777777u : WHITE; }},
      {"runs across rows", 29, 4, [](int x, int y) { return (x + 29 * y) / 11 % 3 == 0 ? 0xCCEEEEu : 0x000000u; }},
      {"runs ending inside eight pixels", 21, 3, [](int x, int) { return x < 9 ? 0xFF0000u : x < 17 ? WHITE : 0x0000FFu; }},
      {"more than 256 colours", 40, 10, [](int x, int y) { return std::uint32_t(x * 40 + y) * 0x010203u & 0xFFFFFF; }},
  };
  const std::filesystem::path folder = VENDRIX_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(folder);
  for (const auto& c : CASES) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < c.Height; ++y) {
      // The top byte is not part of the colour.
      for (int x = 0; x < c.Width; ++x) pixels.push_back(c.Pixel(x, y) | 0xAB000000u);
    }
    const std::string path = (folder / "png_picture_case.png").string();
    ASSERT_TRUE(png_picture::Write(path, pixels.data(), c.Width, c.Height, c.Width)) << c.Name;
    const std::vector<std::uint32_t> read = ReadBack(path, c.Width, c.Height);
    ASSERT_EQ(read.size(), pixels.size()) << c.Name;
    for (std::size_t i = 0; i < read.size(); ++i) {
      ASSERT_EQ(read[i], pixels[i] & 0xFFFFFF) << c.Name << ", pixel " << i;
    }
  }
}

}  // namespace
