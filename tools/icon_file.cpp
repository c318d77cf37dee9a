/*
 * Turns square ARGB pictures into the bytes of one icon file and saves them. Encode checks every
 * image before it emits a byte, then appends the directory, one entry per image and the bitmaps in
 * the same order. The entries hold sizes and offsets computed by ImageBytes before any bitmap
 * exists, so PutImage must append exactly that many bytes. Write takes an empty result as failure,
 * so rejected input leaves an existing file untouched.
 */
#include <tools/icon_file.h>

#include <fstream>

namespace icon_file {
namespace {

constexpr std::size_t DIRECTORY_BYTES = 6;
constexpr std::size_t ENTRY_BYTES = 16;
constexpr std::size_t BITMAP_HEADER_BYTES = 40;

// Low byte first, whatever the host's byte order; bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Rows of the mask are padded to whole 32-bit words.
std::size_t MaskRowBytes(int size) { return (std::size_t(size) + 31) / 32 * 4; }

// For size 16: 40 + 1024 colour bytes + 16 mask rows of 4 bytes = 1128.
std::size_t ImageBytes(int size) {
  return BITMAP_HEADER_BYTES + std::size_t(size) * std::size_t(size) * 4 +
         MaskRowBytes(size) * std::size_t(size);
}

// The range is tested first, so a negative size never reaches the unsigned product.
bool Valid(const IMAGE& image) {
  return image.Size >= 1 && image.Size <= 256 &&
         image.Pixels.size() == std::size_t(image.Size) * std::size_t(image.Size);
}

// The bitmap's height counts the colour rows and the mask rows together; both run bottom-up.
void PutImage(std::vector<std::uint8_t>& out, const IMAGE& image) {
  const std::uint32_t size = std::uint32_t(image.Size);
  Put32(out, BITMAP_HEADER_BYTES);
  Put32(out, size);
  Put32(out, size * 2);
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // uncompressed
  Put32(out, std::uint32_t(ImageBytes(image.Size) - BITMAP_HEADER_BYTES));
  for (int unused = 0; unused < 4; ++unused) Put32(out, 0);
  for (int y = image.Size - 1; y >= 0; --y) {
    for (int x = 0; x < image.Size; ++x) Put32(out, image.Pixels[std::size_t(y * image.Size + x)]);
  }
  for (int y = image.Size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(MaskRowBytes(image.Size));
    for (int x = 0; x < image.Size; ++x) {
      if ((image.Pixels[std::size_t(y * image.Size + x)] >> 24) == 0) {
        // The leftmost pixel takes the highest bit: x = 10 sets 0x20 in byte 1.
        row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

}  // namespace

std::vector<std::uint8_t> Encode(const std::vector<IMAGE>& images) {
  if (images.empty() || images.size() > 0xFFFF) return {};
  for (const IMAGE& image : images) {
    if (!Valid(image)) return {};
  }
  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, std::uint32_t(images.size()));
  // Bitmaps start right after the last entry: with two images, at 6 + 32 = 38.
  std::size_t offset = DIRECTORY_BYTES + ENTRY_BYTES * images.size();
  for (const IMAGE& image : images) {
    // A width and height of 256 are written as 0.
    out.push_back(std::uint8_t(image.Size));
    out.push_back(std::uint8_t(image.Size));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    Put16(out, 1);     // planes
    Put16(out, 32);    // bits per pixel
    Put32(out, std::uint32_t(ImageBytes(image.Size)));
    Put32(out, std::uint32_t(offset));
    offset += ImageBytes(image.Size);
  }
  for (const IMAGE& image : images) PutImage(out, image);
  return out;
}

bool Write(const std::string& path, const std::vector<IMAGE>& images) {
  const std::vector<std::uint8_t> bytes = Encode(images);
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes buffered bytes, so a late write error still shows in the state returned below.
  file.close();
  return bool(file);
}

}  // namespace icon_file
