// The PNG writer against libpng's reader: the pixels read back are those written, for
// palette pictures (runs of one colour, white among them, rows not a multiple of eight wide)
// and for pictures of more than 256 colours, small ones and ones large enough to be deflated
// in strips on several threads, and all of them again on one core, where one thread deflates
// the whole picture at once. The reader checks every chunk's CRC and the zlib stream's
// Adler-32, and takes any warning as a failure.
#include <tools/png_picture.h>

#include <gtest/gtest.h>
#include <png.h>
#include <sched.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t WHITE = 0xFFFFFF;

struct FILE_CLOSER {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A picture read back: its size, 0x00RRGGBB pixels, and what went wrong if anything did.
struct DECODED {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::string Error;
};

struct PNG_READER {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~PNG_READER() { png_destroy_read_struct(&Png, &Info, nullptr); }
};

[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  static_cast<DECODED*>(png_get_error_ptr(png))->Error = message;
  png_longjmp(png, 1);
}

// Reads the header, expanding palette indices to R, G, B; false on an error. No object with a
// destructor is made after setjmp.
bool ReadHeader(PNG_READER& reader, std::FILE* file, DECODED& decoded) {
  if (setjmp(png_jmpbuf(reader.Png))) return false;
  png_init_io(reader.Png, file);
  png_set_crc_action(reader.Png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  // The last argument is on or off; PNG_OPTION_OFF, a return value, would be taken as on.
  png_set_option(reader.Png, PNG_IGNORE_ADLER32, 0);
  png_set_benign_errors(reader.Png, 0);
  png_read_info(reader.Png, reader.Info);
  png_set_palette_to_rgb(reader.Png);
  png_read_update_info(reader.Png, reader.Info);
  decoded.Width = int(png_get_image_width(reader.Png, reader.Info));
  decoded.Height = int(png_get_image_height(reader.Png, reader.Info));
  if (png_get_rowbytes(reader.Png, reader.Info) != std::size_t(decoded.Width) * 3) {
    Fail(reader.Png, "not 8-bit R, G, B rows");
  }
  return true;
}

// Reads the rows and the chunks after them, up to the end chunk; false on an error.
bool ReadRows(PNG_READER& reader, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(reader.Png))) return false;
  png_read_image(reader.Png, rows.data());
  png_read_end(reader.Png, nullptr);
  return true;
}

DECODED ReadBack(const std::string& path) {
  DECODED decoded;
  const std::unique_ptr<std::FILE, FILE_CLOSER> file(std::fopen(path.c_str(), "rb"));
  if (!file) return {0, 0, {}, "cannot open " + path};
  PNG_READER reader;
  reader.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoded, Fail, Fail);
  reader.Info = reader.Png ? png_create_info_struct(reader.Png) : nullptr;
  if (!reader.Info || !ReadHeader(reader, file.get(), decoded)) return decoded;
  std::vector<png_byte> rgb(std::size_t(decoded.Width) * 3 * std::size_t(decoded.Height));
  std::vector<png_bytep> rows;
  for (int y = 0; y < decoded.Height; ++y) rows.push_back(&rgb[std::size_t(y) * decoded.Width * 3]);
  if (!ReadRows(reader, rows)) return decoded;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    decoded.Pixels.push_back(std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 |
                             rgb[i + 2]);
  }
  return decoded;
}

// The byte of a PNG file's colour type in its header.
constexpr std::size_t COLOUR_TYPE_AT = 25;

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string OutputPath(const char* name) {
  const std::filesystem::path folder = VENDRIX_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

struct PICTURE {
  const char* Name;
  int Width;
  int Height;
  std::function<std::uint32_t(int, int)> Pixel;
  bool Palette;  // whether the file should have one
};

// Grey lines on white under 256 colours of text-like noise: past 256 colours only because the
// strips together bring more than 256, each strip alone having fewer.
std::uint32_t ManyColoursInStrips(int x, int y) {
  if (x % 97 == 0) return 0x808080u;
  return x % 13 == 0 ? std::uint32_t(y * 7 % 1000) * 0x10101u & 0xFFFFFF : WHITE;
}

// `name`: the file, one for each test, which ctest may run side by side.
void ExpectPixelsReadBackAsWritten(const char* name) {
  const PICTURE CASES[] = {
      {"all white", 16, 3, [](int, int) { return WHITE; }, true},
      {"one pixel", 1, 1, [](int, int) { return 0x123456u; }, true},
      {"a grey row above a white one", 16, 2, [](int, int y) { return y == 0 ? 0x777777u : WHITE; }, true},
      {"white, then one grey pixel", 13, 2, [](int x, int y) { return x == 12 && y == 1 ? 0x777777u : WHITE; }, true},
      {"runs across rows", 29, 4, [](int x, int y) { return (x + 29 * y) / 11 % 3 == 0 ? 0xCCEEEEu : 0x000000u; }, true},
      {"runs ending inside eight pixels", 21, 3, [](int x, int) { return x < 9 ? 0xFF0000u : x < 17 ? WHITE : 0x0000FFu; }, true},
      {"exactly 256 colours", 256, 3, [](int x, int) { return std::uint32_t(x) * 0x010101u; }, true},
      {"more than 256 colours", 40, 10, [](int x, int y) { return std::uint32_t(x * 40 + y) * 0x010203u & 0xFFFFFF; }, false},
      // Large enough for several strips; odd sizes, so strips end on odd rows and rows are not
      // a multiple of four pixels wide.
      {"large, with a palette", 1999, 1201, [](int x, int y) { return (x / 7 + y / 5) % 5 * 0x203040u; }, true},
      {"large, more than 256 colours", 1283, 1077, [](int x, int y) { return std::uint32_t(x * 31 + y * 17) * 0x030507u & 0xFFFFFF; }, false},
      {"large, 256 colours a strip but more in all", 1921, 1079, ManyColoursInStrips, false},
      {"large, the 256th colour on the last row", 1500, 901, [](int x, int y) { return y == 900 && x == 1499 ? 0x010203u : (x + y) % 255 * 0x010000u; }, true},
  };
  const std::string path = OutputPath(name);
  for (const PICTURE& c : CASES) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < c.Height; ++y) {
      // The top byte is not part of the colour.
      for (int x = 0; x < c.Width; ++x) pixels.push_back(c.Pixel(x, y) | 0xAB000000u);
    }
    ASSERT_TRUE(png_picture::Write(path, pixels.data(), c.Width, c.Height, c.Width)) << c.Name;
    EXPECT_EQ(Bytes(path).at(COLOUR_TYPE_AT), c.Palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB)
        << c.Name;
    const DECODED read = ReadBack(path);
    ASSERT_EQ(read.Error, "") << c.Name;
    ASSERT_EQ(read.Width, c.Width) << c.Name;
    ASSERT_EQ(read.Height, c.Height) << c.Name;
    for (std::size_t i = 0; i < read.Pixels.size(); ++i) {
      ASSERT_EQ(read.Pixels[i], pixels[i] & 0xFFFFFF) << c.Name << ", pixel " << i;
    }
  }
}

TEST(PngPicture, PixelsReadBackAsWritten) { ExpectPixelsReadBackAsWritten("png_picture_case.png"); }

// The writer counts the cores this thread may run on: confined to one, it writes every picture
// on its own thread.
TEST(PngPicture, PixelsReadBackAsWrittenOnOneCore) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  int core = 0;
  while (!CPU_ISSET(core, &all)) ++core;
  CPU_SET(core, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  ExpectPixelsReadBackAsWritten("png_picture_one_core.png");
  EXPECT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

// The program's bitmaps are bottom-up: the top row is the last in memory.
TEST(PngPicture, BottomUpRowsReadBackTopDown) {
  for (const int height : {3, 1001}) {
    const int width = 1200;
    std::vector<std::uint32_t> memory;
    for (int row = 0; row < height; ++row) {
      for (int x = 0; x < width; ++x) memory.push_back(std::uint32_t(row * 1000 + x) & 0xFFFFFF);
    }
    const std::string path = OutputPath("png_picture_bottom_up.png");
    const std::uint32_t* top = memory.data() + std::size_t(height - 1) * width;
    ASSERT_TRUE(png_picture::Write(path, top, width, height, -width)) << height;
    const DECODED read = ReadBack(path);
    ASSERT_EQ(read.Error, "") << height;
    ASSERT_EQ(read.Pixels.size(), memory.size()) << height;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(read.Pixels[std::size_t(y) * width + x], memory[std::size_t(height - 1 - y) * width + x])
            << height << " rows, pixel " << x << ", " << y;
      }
    }
  }
}

// A file damaged after writing does not read back, so the checks above test the zlib stream
// and the chunks as written: a changed byte of image data fails the IDAT chunk's CRC, and a
// changed Adler-32 under a mended CRC fails the zlib stream.
TEST(PngPicture, ReaderRejectsDamagedImageData) {
  const int width = 700, height = 500;
  std::vector<std::uint32_t> pixels;
  for (int i = 0; i < width * height; ++i) pixels.push_back(std::uint32_t(i) * 0x010305u & 0xFFFFFF);
  const std::string path = OutputPath("png_picture_damaged.png");
  ASSERT_TRUE(png_picture::Write(path, pixels.data(), width, height, width));
  const std::vector<char> good = Bytes(path);
  const auto at = [&](std::size_t i) { return std::uint32_t(std::uint8_t(good[i])); };
  std::size_t idat = 0, length = 0;
  for (std::size_t chunk = 8; chunk + 8 <= good.size(); chunk += 12 + length) {
    length = at(chunk) << 24 | at(chunk + 1) << 16 | at(chunk + 2) << 8 | at(chunk + 3);
    if (std::string(&good[chunk + 4], 4) == "IDAT") idat = chunk;
  }
  ASSERT_NE(idat, 0u);
  // The last IDAT chunk's data ends with the Adler-32, followed by the chunk's CRC.
  const std::size_t dataLength = at(idat) << 24 | at(idat + 1) << 16 | at(idat + 2) << 8 | at(idat + 3);
  const std::size_t adler = idat + 8 + dataLength - 4;

  std::vector<char> badCrc = good;
  badCrc[adler] ^= 1;
  std::vector<char> badAdler = badCrc;
  std::uint32_t crc = ~std::uint32_t(0);
  for (std::size_t i = idat + 4; i < adler + 4; ++i) {
    crc ^= std::uint8_t(badAdler[i]);
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0);
  }
  crc = ~crc;
  for (int k = 0; k < 4; ++k) badAdler[adler + 4 + k] = char(crc >> (24 - 8 * k));

  for (const auto& [name, bytes] : {std::pair{"CRC", badCrc}, std::pair{"Adler-32", badAdler}}) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    EXPECT_NE(ReadBack(path).Error, "") << name;
  }
}

TEST(PngPicture, UnwritableFileGivesFalse) {
  const std::vector<std::uint32_t> small(16 * 16, 0x336699u);
  std::vector<std::uint32_t> large;
  for (int i = 0; i < 1500 * 1000; ++i) large.push_back(std::uint32_t(i) * 0x010305u & 0xFFFFFF);
  const std::string noFolder = OutputPath("no such folder") + "/picture.png";
  const struct {
    const char* Name;
    std::string Path;
    const std::vector<std::uint32_t>& Pixels;
    int Width;
  } CASES[] = {
      {"no such folder", noFolder, small, 16},
      {"a full disk, small", "/dev/full", small, 16},
      {"a full disk, large", "/dev/full", large, 1500},
  };
  for (const auto& c : CASES) {
    const int height = int(c.Pixels.size()) / c.Width;
    EXPECT_FALSE(png_picture::Write(c.Path, c.Pixels.data(), c.Width, height, c.Width)) << c.Name;
    EXPECT_FALSE(png_picture::WriteWithAlpha(c.Path, c.Pixels.data(), c.Width, height)) << c.Name;
  }
}

}  // namespace
