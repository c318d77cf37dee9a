/*
 * Turns drawn pixels into PNG files: both SavePicture overloads end in WritePng, which makes the
 * folders and leaves the encoding to png_picture::Write.
 */
#include <tests/support/picture.h>
#include <tools/png_picture.h>

#include <filesystem>

namespace TEST_SUPPORT {

bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              int stride) {
  // Taking an error code keeps create_directories from throwing; the result comes from the write
  // alone.
  std::error_code ignored;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  return png_picture::Write(path, pixels, width, height, stride);
}

bool SavePicture(const std::string& path, const PLATFORM::GDI::PIXEL_SURFACE& surface) {
  return WritePng(path, surface.Pixels, surface.Width, surface.Height, surface.Stride);
}

bool SavePicture(const std::string& path, HDC dc) {
  const PLATFORM::GDI::PIXEL_SURFACE* surface = PLATFORM::GDI::SurfaceOf(dc);
  return surface && SavePicture(path, *surface);
}

}  // namespace TEST_SUPPORT
