// Fonts and the preloading of fontconfig's configuration on a background thread.
#include <platform/gdi/fonts.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace GDI_TESTS {
namespace {

using PLATFORM::GDI::FONT_INSTANCE;
using PLATFORM::GDI::FONT_REQUEST;
using PLATFORM::GDI::OpenFont;
using PLATFORM::GDI::PreloadFontConfiguration;

FONT_INSTANCE* Open(const char16_t* face, int height) {
  FONT_REQUEST request;
  request.Face = face;
  request.Height = height;
  return OpenFont(request);
}

// The first font is asked for at once, long before the thread can have parsed the
// configuration files: the match waits for it and resolves as it would without preloading.
TEST(FontPreloading, FontsAskedForWhileTheConfigurationLoadsMatchAsWithout) {
  PreloadFontConfiguration();
  FONT_INSTANCE* missing = Open(u"Lucida Console", -13);
  FONT_INSTANCE* fallback = Open(u"DejaVu Sans Mono", -13);
  FONT_INSTANCE* standard = Open(u"", -13);
  ASSERT_NE(fallback, nullptr);
  ASSERT_NE(standard, nullptr);
  // A missing face is the fallback's very font (same file, same size), the default another.
  EXPECT_EQ(missing, fallback);
  EXPECT_NE(standard, fallback);
  EXPECT_GT(fallback->Metrics().AveCharWidth, 0);
  PreloadFontConfiguration();
  EXPECT_EQ(Open(u"Lucida Console", -13), fallback);
}

// Nothing may be left running or half loaded when the process ends before any font was made:
// the exit handler waits for the thread and then releases the configuration.
TEST(FontPreloading, AProcessMayEndWhileTheConfigurationLoads) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PreloadFontConfiguration();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace GDI_TESTS
