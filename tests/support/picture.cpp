#include <tests/support/picture.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace TEST_SUPPORT {
namespace {

struct FILE_CLOSER {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct PNG_WRITER {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~PNG_WRITER() { png_destroy_write_struct(&Png, &Info); }
};

void ToRgb(const std::uint32_t* row, int width, std::vector<png_byte>& bytes) {
  for (int x = 0; x < width; ++x) {
    bytes[x * 3 + 0] = png_byte(row[x] >> 16);
    bytes[x * 3 + 1] = png_byte(row[x] >> 8);
    bytes[x * 3 + 2] = png_byte(row[x]);
  }
}

}  // namespace

bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              int stride) {
  if (!pixels || width <= 0 || height <= 0) return false;
  std::error_code ignored;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  std::unique_ptr<std::FILE, FILE_CLOSER> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  PNG_WRITER writer;
  writer.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!writer.Png) return false;
  writer.Info = png_create_info_struct(writer.Png);
  if (!writer.Info) return false;
  // libpng reports errors by longjmp back here; nothing with a destructor is made below.
  if (setjmp(png_jmpbuf(writer.Png))) return false;
  png_init_io(writer.Png, file.get());
  png_set_IHDR(writer.Png, writer.Info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.Png, writer.Info);
  for (int y = 0; y < height; ++y) {
    ToRgb(pixels + std::ptrdiff_t(y) * stride, width, row);
    png_write_row(writer.Png, row.data());
  }
  png_write_end(writer.Png, nullptr);
  return true;
}

bool SavePicture(const std::string& path, const PLATFORM::GDI::PIXEL_SURFACE& surface) {
  return WritePng(path, surface.Pixels, surface.Width, surface.Height, surface.Stride);
}

bool SavePicture(const std::string& path, HDC dc) {
  const PLATFORM::GDI::PIXEL_SURFACE* surface = PLATFORM::GDI::SurfaceOf(dc);
  return surface && SavePicture(path, *surface);
}

}  // namespace TEST_SUPPORT
