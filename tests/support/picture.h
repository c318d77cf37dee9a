// Pictures of what a pixel test drew, written as PNG files so that a failure can be looked at.
//
//   #include <tests/support/picture.h>
//
//   TEST(Grid, Lines) {
//     ...draw into dc...
//     PIXEL_PICTURE picture("grid_lines", dc);  // written only if the test has failed
//     EXPECT_EQ(GetPixel(dc, 50, 0), ...);
//   }
//
// Files go to VENDRIX_TEST_OUTPUT_DIR (defined for every test program by vendrix_add_tests).
#pragma once

#include <platform/gdi/surface.h>
#include <platform/win32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace TEST_SUPPORT {

// Writes 0x00RRGGBB pixels as a PNG (palette or RGB). `pixels` is the top row; `stride` counts
// pixels from one row to the next one down and may be negative (bottom-up memory).
// Creates missing folders of `path`. Returns false when the file cannot be written.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              int stride);

// The whole surface a DC draws into (a selected DIB or a window surface); false for a DC
// without one.
bool SavePicture(const std::string& path, HDC dc);
bool SavePicture(const std::string& path, const PLATFORM::GDI::PIXEL_SURFACE& surface);

// The path a picture called `name` gets: VENDRIX_TEST_OUTPUT_DIR/<name>.png.
inline std::string PicturePath(const std::string& name) {
#ifdef VENDRIX_TEST_OUTPUT_DIR
  return std::string(VENDRIX_TEST_OUTPUT_DIR) + "/" + name + ".png";
#else
  return "test-output/" + name + ".png";
#endif
}

// Call at the end of a test body: saves the picture when the running test has failed.
template <typename PICTURE>
void SavePictureOnFailure(const std::string& name, const PICTURE& picture) {
  if (::testing::Test::HasFailure()) SavePicture(PicturePath(name), picture);
}

// Saves the DC's picture when it goes out of scope and the running test has failed by then.
// Declare it after the drawing and before the checks; the DC must outlive the guard.
class PIXEL_PICTURE {
 public:
  PIXEL_PICTURE(std::string name, HDC dc) : Name(std::move(name)), Dc(dc) {}
  ~PIXEL_PICTURE() { SavePictureOnFailure(Name, Dc); }
  PIXEL_PICTURE(const PIXEL_PICTURE&) = delete;
  PIXEL_PICTURE& operator=(const PIXEL_PICTURE&) = delete;

 private:
  std::string Name;
  HDC Dc;
};

}  // namespace TEST_SUPPORT
