#include <tools/png_picture.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace png_picture {
namespace {

struct FILE_CLOSER {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct PNG_WRITER {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~PNG_WRITER() { png_destroy_write_struct(&Png, &Info); }
};

// A picture's rows: 0x00RRGGBB words, `stride` pixels from one row to the next one down.
struct ROWS {
  const std::uint32_t* Top;
  int Width;
  int Height;
  int Stride;
  const std::uint32_t* Row(int y) const { return Top + std::ptrdiff_t(y) * Stride; }
};

constexpr std::uint32_t NO_COLOUR = 0xFFFFFFFFu;

// The colours of a picture in order of first appearance, top-down, while there are at most 256.
class PALETTE {
 public:
  // False when the colour would be the 257th.
  bool Add(std::uint32_t colour) {
    const std::size_t slot = SlotOf(colour);
    if (Keys[slot] == colour) return true;
    if (Colours.size() == 256) return false;
    Keys[slot] = colour;
    Indices[slot] = png_byte(Colours.size());
    Colours.push_back({png_byte(colour >> 16), png_byte(colour >> 8), png_byte(colour)});
    return true;
  }
  png_byte IndexOf(std::uint32_t colour) const { return Indices[SlotOf(colour)]; }
  const std::vector<png_color>& Entries() const { return Colours; }

 private:
  // Open addressing at most a quarter full, so probes stay short.
  static constexpr std::size_t SLOTS = 1024;
  std::size_t SlotOf(std::uint32_t colour) const {
    std::size_t slot = (colour * 2654435761u) >> 22;
    while (Keys[slot] != colour && Keys[slot] != NO_COLOUR) slot = (slot + 1) % SLOTS;
    return slot;
  }
  std::vector<std::uint32_t> Keys = std::vector<std::uint32_t>(SLOTS, NO_COLOUR);
  std::vector<png_byte> Indices = std::vector<png_byte>(SLOTS);
  std::vector<png_color> Colours;
};

// Whether the next eight pixels all have the colour `last` (never when it is NO_COLOUR, even
// for white); a branch-free test the compiler can do in a few vector instructions.
bool SameEight(const std::uint32_t* pixels, std::uint32_t last) {
  std::uint32_t differ = 0;
  for (int k = 0; k < 8; ++k) differ |= (pixels[k] & 0xFFFFFF) ^ last;
  return differ == 0;
}

// The picture's palette, or nothing as soon as a 257th colour turns up (anti-aliased text
// usually brings one). Runs along a row are long, so they are passed over eight at a time.
std::optional<PALETTE> FindPalette(const ROWS& picture) {
  PALETTE palette;
  std::uint32_t last = NO_COLOUR;
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint32_t* row = picture.Row(y);
    int x = 0;
    while (x < picture.Width) {
      if (x + 8 <= picture.Width && SameEight(row + x, last)) {
        x += 8;
        continue;
      }
      const std::uint32_t colour = row[x++] & 0xFFFFFF;
      if (colour == last) continue;
      if (!palette.Add(colour)) return std::nullopt;
      last = colour;
    }
  }
  return palette;
}

// Runs of one colour are passed over eight pixels at a time, as in FindPalette.
void ToIndices(const std::uint32_t* row, int width, const PALETTE& palette, png_byte* out) {
  std::uint32_t last = NO_COLOUR;
  png_byte lastIndex = 0;
  int x = 0;
  while (x < width) {
    if (x + 8 <= width && SameEight(row + x, last)) {
      std::memset(out + x, lastIndex, 8);
      x += 8;
      continue;
    }
    const std::uint32_t colour = row[x] & 0xFFFFFF;
    if (colour != last) {
      last = colour;
      lastIndex = palette.IndexOf(colour);
    }
    out[x++] = lastIndex;
  }
}

// 0x00RRGGBB words to R, G, B bytes, four pixels to three words at a time. A pixel left over
// is stored as four bytes R, G, B, 0 whose last byte the next one overwrites, so `out` needs
// one byte beyond the row.
void ToRgb(const std::uint32_t* row, int width, png_byte* out) {
  int x = 0;
  for (; x + 4 <= width; x += 4, out += 12) {
    const std::uint32_t p0 = __builtin_bswap32(row[x]), p1 = __builtin_bswap32(row[x + 1]);
    const std::uint32_t p2 = __builtin_bswap32(row[x + 2]), p3 = __builtin_bswap32(row[x + 3]);
    // Swapped, a pixel is B, G, R, 0 from the top byte down.
    const std::uint32_t words[3] = {(p0 >> 8) | ((p1 & 0xFF00) << 16),
                                    (p1 >> 16) | ((p2 & 0xFFFF00) << 8),
                                    (p2 >> 24) | (p3 & 0xFFFFFF00)};
    std::memcpy(out, words, sizeof words);
  }
  for (; x < width; ++x, out += 3) {
    const std::uint32_t rgb0 = __builtin_bswap32(row[x]) >> 8;
    std::memcpy(out, &rgb0, sizeof rgb0);
  }
}

// An open file with libpng's structures; `Ready` is false when any of them could not be made.
struct PNG_FILE {
  explicit PNG_FILE(const std::string& path) : File(std::fopen(path.c_str(), "wb")) {
    if (!File) return;
    Writer.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!Writer.Png) return;
    Writer.Info = png_create_info_struct(Writer.Png);
    Ready = Writer.Info != nullptr;
  }
  std::unique_ptr<std::FILE, FILE_CLOSER> File;
  PNG_WRITER Writer;
  bool Ready = false;
};

}  // namespace

bool Write(const std::string& path, const std::uint32_t* top, int width, int height,
           int stride) {
  if (!top || width <= 0 || height <= 0) return false;
  const ROWS picture{top, width, height, stride};
  PNG_FILE png(path);
  if (!png.Ready) return false;
  const std::optional<PALETTE> palette = FindPalette(picture);
  std::vector<png_byte> row(std::size_t(width) * (palette ? 1 : 3) + 1);
  PNG_WRITER& writer = png.Writer;
  // libpng reports errors by longjmp back here; nothing with a destructor is made below.
  if (setjmp(png_jmpbuf(writer.Png))) return false;
  png_init_io(writer.Png, png.File.get());
  // Rows repeat the row above and runs of one colour are long, so plain rows and the fastest
  // level find long matches; fewer hash bits cut zlib's work of sliding its window.
  png_set_filter(writer.Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(writer.Png, 1);
  png_set_compression_mem_level(writer.Png, 4);
  png_set_IHDR(writer.Png, writer.Info, png_uint_32(width), png_uint_32(height), 8,
               palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    png_set_PLTE(writer.Png, writer.Info, palette->Entries().data(),
                 int(palette->Entries().size()));
  }
  png_write_info(writer.Png, writer.Info);
  for (int y = 0; y < height; ++y) {
    if (palette) {
      ToIndices(picture.Row(y), width, *palette, row.data());
    } else {
      ToRgb(picture.Row(y), width, row.data());
    }
    png_write_row(writer.Png, row.data());
  }
  png_write_end(writer.Png, nullptr);
  return true;
}

bool WriteWithAlpha(const std::string& path, const std::uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  PNG_FILE png(path);
  if (!png.Ready) return false;
  std::vector<png_byte> row(std::size_t(width) * 4);
  PNG_WRITER& writer = png.Writer;
  // libpng reports errors by longjmp back here; nothing with a destructor is made below.
  if (setjmp(png_jmpbuf(writer.Png))) return false;
  png_init_io(writer.Png, png.File.get());
  png_set_IHDR(writer.Png, writer.Info, png_uint_32(width), png_uint_32(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.Png, writer.Info);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* source = pixels + std::ptrdiff_t(y) * width;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = source[x];
      png_byte* out = &row[std::size_t(x) * 4];
      out[0] = png_byte(pixel >> 16);
      out[1] = png_byte(pixel >> 8);
      out[2] = png_byte(pixel);
      out[3] = png_byte(pixel >> 24);
    }
    png_write_row(writer.Png, row.data());
  }
  png_write_end(writer.Png, nullptr);
  return true;
}

}  // namespace png_picture
