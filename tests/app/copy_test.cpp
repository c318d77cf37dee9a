// Ctrl+Shift+C copies the graph as shown to the clipboard as a picture, from each of the
// program's windows; text copied afterwards takes its place.
#include <tests/app/app_fixture.h>

#include <app/graph_copy.h>
#include <winapi/strings.h>


#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace APP_TESTS {
namespace {

using main_window::State;

// The BMP file the desktop got: its header and pixels are the graph bitmap's.
void ExpectBmpOfTheGraph(const std::string& where) {
  const std::optional<std::string> bmp = HEADLESS::ClipboardItem("image/bmp");
  ASSERT_TRUE(bmp) << where;
  const auto& bitmap = State.GraphBitmap;
  const std::size_t pixelBytes = std::size_t(bitmap.Width) * std::size_t(bitmap.Height) * 4;
  ASSERT_EQ(bmp->size(), 14 + sizeof(BITMAPINFOHEADER) + pixelBytes) << where;
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bmp->data() + 14, sizeof header);
  EXPECT_EQ(header.biWidth, bitmap.Width) << where;
  EXPECT_EQ(header.biHeight, bitmap.Height) << where;
  EXPECT_EQ(header.biBitCount, 32) << where;
  EXPECT_EQ(header.biCompression, DWORD(BI_RGB)) << where;
  EXPECT_EQ(std::memcmp(bmp->data() + 14 + sizeof header, bitmap.Bits, pixelBytes), 0) << where;
}

void PressCopy() { HEADLESS::PressKey('C', HEADLESS::CONTROL | HEADLESS::SHIFT); }

using CopyTest = MainWindowTest;

TEST_F(CopyTest, EachWindowCopiesTheGraphAsShownAndKeepsItsFocus) {
  struct CASE {
    const char* Where;
    std::function<HWND()> Focus;  // focuses a control of the window, and names it
  };
  const CASE cases[] = {
      {"main window's table", [] { return SetFocus(State.TableBox), State.TableBox; }},
      {"main window's expression",
       [] { return SetFocus(State.ExpressionEdit), State.ExpressionEdit; }},
      {"calculator",
       [] {
         HEADLESS::PressKey('C', HEADLESS::ALT);
         return calc_window::State.InputEdit;
       }},
      {"points window",
       [] {
         ShowWindow(calc_window::State.Form, SW_HIDE);
         SetFocus(State.ExpressionEdit);
         HEADLESS::PressKey('P', HEADLESS::ALT);
         return points_window::State.Edit;
       }},
  };
  Then([] { Enter("sin(x) x^2"); });
  // The steps run later, in RunProgram: each case's focus outlives the loop.
  HWND focused[std::size(cases)] = {};
  for (const CASE& c : cases) {
    HWND& focus = focused[&c - cases];
    Then([&] {
      HEADLESS::SetClipboard("text before");
      focus = c.Focus();
    });
    Then([&] {
      ASSERT_EQ(GetFocus(), focus) << c.Where;
      PressCopy();
    });
    Then([&] {
      EXPECT_FALSE(BoxOpen()) << c.Where;
      EXPECT_EQ(HEADLESS::ClipboardTypes(), (std::vector<std::string>{"image/png", "image/bmp"}))
          << c.Where;
      const std::optional<std::string> png = HEADLESS::ClipboardItem("image/png");
      ASSERT_TRUE(png) << c.Where;
      EXPECT_TRUE(DecodePng(*png) == GraphPixels()) << c.Where;
      ExpectBmpOfTheGraph(c.Where);
      EXPECT_EQ(HEADLESS::Clipboard(), "") << c.Where << ": the text is replaced";
      EXPECT_EQ(GetFocus(), focus) << c.Where << ": the focus went elsewhere";
    });
  }
  RunProgram();
}

TEST_F(CopyTest, TextCopiedAfterwardsReplacesThePicture) {
  Then([] {
    SetFocus(State.ExpressionEdit);
    PressCopy();
  });
  Then([] {
    ASSERT_TRUE(HEADLESS::ClipboardItem("image/png"));
    HEADLESS::PressKey('A', HEADLESS::CONTROL);
    HEADLESS::PressKey('C', HEADLESS::CONTROL);
  });
  Then([] {
    EXPECT_EQ(HEADLESS::Clipboard(), "x");
    EXPECT_TRUE(HEADLESS::ClipboardTypes().empty());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  });
  RunProgram();
}

// While another window holds the clipboard open the copy cannot be made: an error box says so
// and the clipboard keeps its text.
TEST_F(CopyTest, AClipboardHeldOpenElsewhereIsSaidAndLosesNothing) {
  HWND holder = nullptr;
  Then([&] {
    HEADLESS::SetClipboard("kept");
    holder = CreateWindowExW(0, u"button", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(holder));
    SetFocus(State.ExpressionEdit);
    PressCopy();
  });
  Then([] {
    AnswerBox("Рисунок не скопирован: буфер обмена занят другой программой");
  });
  Then([&] {
    EXPECT_EQ(HEADLESS::Clipboard(), "kept");
    EXPECT_TRUE(HEADLESS::ClipboardTypes().empty());
    EXPECT_EQ(GetFocus(), State.ExpressionEdit);
    CloseClipboard();
    DestroyWindow(holder);
  });
  RunProgram();
}

// A desktop that takes no picture: the error box says so, and the clipboard keeps its text.
TEST_F(CopyTest, ADesktopThatTakesNoPictureIsSaid) {
  Then([] {
    HEADLESS::SetClipboard("kept");
    HEADLESS::RefuseClipboardData(true);
    SetFocus(State.TableBox);
    PressCopy();
  });
  Then([] { AnswerBox("Рисунок не скопирован: рабочий стол не принял рисунок"); });
  Then([] {
    EXPECT_EQ(HEADLESS::Clipboard(), "kept");
    EXPECT_EQ(GetFocus(), State.TableBox);
  });
  RunProgram();
}

TEST(GraphCopy, AGraphWithoutPixelsIsNoPicture) {
  WINAPI::BITMAPS::TBITMAP none;
  EXPECT_EQ(graph_copy::Dib(none), "");
  EXPECT_EQ(graph_copy::Copy(nullptr, none), "нет графика");
}

}  // namespace
}  // namespace APP_TESTS
