/*
 * Checks text conversion, the owning text holders, font creation and text output. The conversion
 * tests compare lengths, contents and terminators, because callers may rely on either the count or
 * the final zero. The drawing tests work on memory bitmaps: Drawn sets up a bitmap and font, runs
 * a drawing function and returns the pixels, so two ways of drawing can be compared exactly. Fonts
 * are deselected before they are deleted.
 */
#include <winapi/bitmaps.h>
#include <winapi/strings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace WINAPI::STRINGS;

// Uses the stored length and not the terminator, so a wrong count shows up in the comparison.
std::u16string Units(const AWIDE& wide) { return std::u16string(wide.Text, wide.Length); }

// Length counts UTF-16 units, not bytes or characters: the emoji is 4 bytes and 2 units. Empty
// input still gives a buffer, holding just the terminator.
TEST(ToWide, ConvertsUtf8AndTerminates) {
  struct CASE {
    std::string_view Utf8;
    std::u16string Expected;
  };
  const CASE cases[] = {
      {"", u""},
      {"x", u"x"},
      {"Вычислить!", u"Вычислить!"},  // 19 bytes, 10 units
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
      {"a\xFFz", u"a\uFFFDz"},              // invalid UTF-8 is replaced
  };
  for (const CASE& c : cases) {
    const AWIDE wide = ToWide(c.Utf8);
    ASSERT_NE(wide.Text, nullptr) << c.Utf8;
    EXPECT_EQ(wide.Length, std::int32_t(c.Expected.size())) << c.Utf8;
    EXPECT_EQ(Units(wide), c.Expected) << c.Utf8;
    EXPECT_EQ(wide.Text[wide.Length], u'\0') << c.Utf8;
  }
  EXPECT_EQ(ToWide("Вычислить!").Length, 10);
}

// No conversion takes place: the byte 0xFF, which ToWide would replace as invalid UTF-8, comes
// through as it is.
TEST(ToAnsi, CopiesBytesUnchanged) {
  for (const std::string_view text : {std::string_view(""), std::string_view("Vendrix"),
                                      std::string_view("MAINICON\xFF")}) {
    const AANSI ansi = ToAnsi(text);
    ASSERT_NE(ansi.Text, nullptr);
    EXPECT_EQ(ansi.Length, std::int32_t(text.size()));
    EXPECT_EQ(std::string_view(ansi.Text, ansi.Length), text);
    EXPECT_EQ(ansi.Text[ansi.Length], '\0');
  }
}

TEST(TextHolders, DefaultOwnsNothingAndMovesEmptyTheSource) {
  EXPECT_EQ(AWIDE().Text, nullptr);
  EXPECT_EQ(AANSI().Text, nullptr);

  AWIDE source = ToWide("ось");
  const WCHAR* buffer = source.Text;
  AWIDE target = std::move(source);
  // The same address shows that the buffer changed owner and was not copied.
  EXPECT_EQ(target.Text, buffer);
  EXPECT_EQ(Units(target), u"ось");
  EXPECT_EQ(source.Text, nullptr);
  EXPECT_EQ(source.Length, 0);

  AANSI a = ToAnsi("abc");
  AANSI b = ToAnsi("longer text");
  // The target already holds a longer text here, so this covers assignment over an owned buffer,
  // not only construction.
  b = std::move(a);
  EXPECT_EQ(std::string_view(b.Text, b.Length), "abc");
  EXPECT_EQ(a.Text, nullptr);
}

TEST(MakeFont, AsksForCharacterHeightAndWeight) {
  struct CASE {
    bool Bold;
    LONG Weight;
  };
  WINAPI::BITMAPS::TBITMAP bitmap;
  // The bitmap's size is of no matter; the test needs its device context to measure the font.
  WINAPI::BITMAPS::SetSize(bitmap, 8, 8, 32);
  for (const CASE c : {CASE{false, FW_NORMAL}, CASE{true, FW_EXTRABOLD}}) {
    const HFONT font = MakeFont("Lucida Console", 20, c.Bold, false, false);
    ASSERT_NE(font, nullptr);
    SelectObject(bitmap.DC, font);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(bitmap.DC, &metrics));
    // A negative height asks for the character height: the cell less its internal leading.
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 20);
    EXPECT_EQ(metrics.tmWeight, c.Weight);
    // A font must not be deleted while it is selected into a device context, so a stock font takes
    // its place first.
    SelectObject(bitmap.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

// The pixels PutText leaves in a fresh bitmap next to those of TextOutW with a known count.
std::vector<std::uint32_t> Drawn(const std::function<void(HDC)>& draw) {
  WINAPI::BITMAPS::TBITMAP bitmap;
  WINAPI::BITMAPS::SetSize(bitmap, 200, 30, 32);
  const HFONT font = MakeFont("Lucida Console", 13, false, false, false);
  SelectObject(bitmap.DC, font);
  SetTextColor(bitmap.DC, 0x000000);
  SetBkColor(bitmap.DC, 0xFFFFFF);
  draw(bitmap.DC);
  const auto* pixels = static_cast<const std::uint32_t*>(bitmap.Bits);
  // Copies all 6000 pixels out, because the bitmap is local to this function.
  std::vector<std::uint32_t> result(pixels, pixels + 200 * 30);
  SelectObject(bitmap.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  return result;
}

// The text is 19 bytes but 10 UTF-16 units. Passing the byte count to TextOutW would draw beyond
// the text, and the pixels would differ.
TEST(PutText, PassesTheUtf16Count) {
  const std::u16string expected = u"Вычислить!";
  const auto put = Drawn([](HDC dc) { PutText(dc, 3, 4, "Вычислить!"); });
  const auto direct = Drawn([&](HDC dc) { TextOutW(dc, 3, 4, expected.data(), 10); });
  const auto blank = Drawn([](HDC) {});
  // Without this, two pictures that both stayed empty would count as equal.
  EXPECT_NE(direct, blank);
  EXPECT_EQ(put, direct);
  EXPECT_EQ(Drawn([](HDC dc) { PutText(dc, 3, 4, ""); }), blank);
}

}  // namespace
