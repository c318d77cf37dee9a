/*
 * Measures and draws text and checks rules that hold for a font instead of exact glyph shapes: the
 * size of the cell, the amount of ink and the colours that appear. MakeFont creates a font,
 * FONT_IN selects it and cleans up at the end of the scope, and Extent gives the cell against
 * which pixels are checked. The expectations need Lucida Console to resolve to a fixed-pitch face
 * and DejaVu Sans to a proportional one. Declare a FONT_IN after its CANVAS, so that it is
 * destroyed while the DC still exists.
 */
#include "canvas.h"

#include <string>

namespace GDI_TESTS {
namespace {

// A negative height asks for the em height, a positive one for the whole cell. Weight 0 leaves the
// choice open, and the metrics test expects FW_NORMAL from it.
HFONT MakeFont(const char16_t* face, int height, int weight = 0, bool underline = false) {
  return CreateFontW(height, 0, 0, 0, weight, 0, underline, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, face);
}

// A font selected into a canvas for the scope of a test.
class FONT_IN {
 public:
  // Takes over the font and deletes it later, so a MakeFont result can be passed straight in.
  FONT_IN(HDC dc, HFONT font) : Dc(dc), Font(font), Previous(SelectObject(dc, font)) {}
  ~FONT_IN() {
    // Reselecting the old font first means that the DC no longer holds this one when it is
    // deleted.
    SelectObject(Dc, Previous);
    DeleteObject(Font);
  }
  // A copy would restore and delete the same font a second time.
  FONT_IN(const FONT_IN&) = delete;
  FONT_IN& operator=(const FONT_IN&) = delete;

 private:
  HDC Dc;
  HFONT Font;
  HGDIOBJ Previous;
};

SIZE Extent(HDC dc, std::u16string_view text) {
  // An extent that was not written stays at -1 and can't pass for the zero width of an empty text.
  SIZE size{-1, -1};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size));
  return size;
}

// The sum of how dark the pixels of a rectangle are (black on white text).
int Darkness(const CANVAS& canvas, RECT r) {
  int sum = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    // Green alone is enough, since black on white gives equal channels. A black pixel adds 255, a
    // white one nothing.
    for (int x = r.left; x < r.right; ++x) sum += 255 - GetGValue(canvas.At(x, y));
  }
  return sum;
}

// Lets in blended edge pixels only if they are mostly text colour: an even mix of red and blue has
// about 128 of each and fails the blue limit.
bool Reddish(COLORREF c) { return GetRValue(c) > 128 && GetGValue(c) < 100 && GetBValue(c) < 100; }

TEST(TextOut, DrawsCyrillicInTheTextColourOnAnOpaqueCell) {
  CANVAS canvas(300, 300);
  FONT_IN font(canvas.Dc, MakeFont(u"Lucida Console", -13));
  SetTextColor(canvas.Dc, RED);
  SetBkColor(canvas.Dc, BLUE);
  const std::u16string text = u"Вычислить!";
  ASSERT_TRUE(TextOutW(canvas.Dc, 20, 30, text.data(), int(text.size())));
  TEST_SUPPORT::PIXEL_PICTURE picture(TestName(), canvas.Dc);
  SIZE cell = Extent(canvas.Dc, text);
  ASSERT_GT(cell.cx, 0);
  RECT inside{20, 30, 20 + cell.cx, 30 + cell.cy};
  // Nothing outside the cell, no white left inside it.
  EXPECT_EQ(canvas.Ink({0, 0, 300, 300}), cell.cx * cell.cy);
  // The non-white pixels in the cell equal its area, and so does the count for the whole canvas.
  // Together that rules out ink elsewhere.
  EXPECT_EQ(canvas.Ink(inside, WHITE), cell.cx * cell.cy);
  // A fixed-pitch face: ten equal character cells, each with its own ink in the text colour.
  int advance = cell.cx / int(text.size());
  // The division above drops any remainder; multiplying back proves there was none and that the
  // cells are equally wide.
  EXPECT_EQ(advance * int(text.size()), cell.cx);
  for (int i = 0; i < int(text.size()); ++i) {
    int red = 0;
    for (int y = inside.top; y < inside.bottom; ++y) {
      for (int x = 20 + i * advance; x < 20 + (i + 1) * advance; ++x) red += Reddish(canvas.At(x, y));
    }
    EXPECT_GE(red, 3) << "character " << i;
  }
}

TEST(TextOut, TransparentModeLeavesTheBackgroundAndGlyphsAreAntiAliased) {
  CANVAS canvas(100, 40);
  FONT_IN font(canvas.Dc, MakeFont(u"DejaVu Sans", -20));
  SetBkMode(canvas.Dc, TRANSPARENT);
  ASSERT_TRUE(TextOutW(canvas.Dc, 2, 2, u"Фото", 4));
  TEST_SUPPORT::PIXEL_PICTURE picture(TestName(), canvas.Dc);
  int black = 0, grey = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) {
      COLORREF c = canvas.At(x, y);
      black += c == BLACK;
      grey += c != BLACK && c != WHITE;
      // Equal red and blue also rules out the coloured fringes of subpixel rendering.
      EXPECT_EQ(GetRValue(c), GetBValue(c));  // blends of black over white only
    }
  }
  EXPECT_GT(black, 20);
  EXPECT_GT(grey, 10);
  SIZE cell = Extent(canvas.Dc, u"Фото");
  EXPECT_EQ(canvas.Ink({2 + cell.cx, 0, 100, 40}), 0);
}

TEST(TextMetrics, AgreeWithTheRequestedHeightsAndTheExtents) {
  CANVAS canvas(10, 10);
  {
    FONT_IN font(canvas.Dc, MakeFont(u"Lucida Console", -13));
    TEXTMETRICW m{};
    ASSERT_TRUE(GetTextMetricsW(canvas.Dc, &m));
    // The cell height includes the internal leading, so taking that away leaves the em height.
    EXPECT_EQ(m.tmHeight - m.tmInternalLeading, 13);  // a negative height is the em height
    EXPECT_EQ(m.tmAscent + m.tmDescent, m.tmHeight);
    EXPECT_EQ(m.tmWeight, FW_NORMAL);
    EXPECT_EQ(Extent(canvas.Dc, u"").cy, m.tmHeight);
    EXPECT_EQ(Extent(canvas.Dc, u"").cx, 0);
    EXPECT_EQ(Extent(canvas.Dc, u"abcd").cx, 4 * m.tmAveCharWidth);
    EXPECT_EQ(Extent(canvas.Dc, u"iiii").cx, Extent(canvas.Dc, u"ЖЖЖЖ").cx);  // fixed pitch
  }
  {
    FONT_IN font(canvas.Dc, MakeFont(u"DejaVu Sans", 20));
    TEXTMETRICW m{};
    ASSERT_TRUE(GetTextMetricsW(canvas.Dc, &m));
    EXPECT_NEAR(m.tmHeight, 20, 1);  // a positive height is the cell height
    EXPECT_LT(Extent(canvas.Dc, u"iiii").cx, Extent(canvas.Dc, u"WWWW").cx);  // found, proportional
  }
}

TEST(TextMetrics, LabelFontsGrowWithTheirHeight) {
  CANVAS canvas(10, 10);
  int previous = 0;
  for (int k = 7; k <= 40; ++k) {
    FONT_IN font(canvas.Dc, MakeFont(u"Lucida Console", -(k + 4)));
    TEXTMETRICW m{};
    ASSERT_TRUE(GetTextMetricsW(canvas.Dc, &m));
    EXPECT_EQ(m.tmHeight - m.tmInternalLeading, k + 4);
    // Strict growth means that no two neighbouring em heights, from 11 to 44, may share a cell
    // height.
    EXPECT_GT(m.tmHeight, previous);
    previous = m.tmHeight;
  }
}

TEST(TextOut, CountsUtf16UnitsWithSurrogatePairsAsOneCharacter) {
  CANVAS canvas(10, 10);
  FONT_IN font(canvas.Dc, MakeFont(u"Lucida Console", -13));
  LONG one = Extent(canvas.Dc, u"x").cx;
  // The pair takes two units, so 1 + 2 + 1 = 4 are passed in, but only three advances are
  // measured.
  EXPECT_EQ(Extent(canvas.Dc, u"a\U0001F600b").cx, 3 * one);  // 4 units, 3 characters
  // The literal is split because a hex escape swallows every hex digit after it, and b is one. The
  // lone surrogate measures like U+FFFD.
  EXPECT_EQ(Extent(canvas.Dc, u"a\xD800" "b").cx, Extent(canvas.Dc, u"a\uFFFD" "b").cx);
  EXPECT_EQ(Extent(canvas.Dc, std::u16string_view(u"\xD83D", 1)).cx, Extent(canvas.Dc, u"\uFFFD").cx);
  EXPECT_TRUE(TextOutW(canvas.Dc, 0, 0, u"\xD83D", 1));
  // Null text is accepted only together with a count of zero; a negative count fails even with
  // real text.
  EXPECT_TRUE(TextOutW(canvas.Dc, 0, 0, nullptr, 0));
  EXPECT_FALSE(TextOutW(canvas.Dc, 0, 0, u"ab", -1));
  EXPECT_FALSE(TextOutW(canvas.Dc, 0, 0, nullptr, 2));
  SIZE size{};
  EXPECT_FALSE(GetTextExtentPoint32W(canvas.Dc, u"ab", 2, nullptr));
  EXPECT_FALSE(GetTextExtentPoint32W(canvas.Dc, u"ab", -1, &size));
}

TEST(Fonts, BoldAndUnderlineShowInThePixels) {
  CANVAS canvas(200, 60);
  SetBkMode(canvas.Dc, TRANSPARENT);
  SIZE normalCell{}, boldCell{};
  {
    FONT_IN font(canvas.Dc, MakeFont(u"Lucida Console", -16));
    TextOutW(canvas.Dc, 0, 0, u"ЖЖЖ", 3);
    normalCell = Extent(canvas.Dc, u"ЖЖЖ");
  }
  {
    FONT_IN font(canvas.Dc, MakeFont(u"Lucida Console", -16, FW_EXTRABOLD));
    TEXTMETRICW m{};
    GetTextMetricsW(canvas.Dc, &m);
    EXPECT_EQ(m.tmWeight, FW_EXTRABOLD);
    TextOutW(canvas.Dc, 100, 0, u"ЖЖЖ", 3);
    boldCell = Extent(canvas.Dc, u"ЖЖЖ");
  }
  int normal = Darkness(canvas, {0, 0, normalCell.cx, normalCell.cy});
  int bold = Darkness(canvas, {100, 0, 100 + boldCell.cx, boldCell.cy});
  // Bold must be more than 15 per cent darker. Multiplying by 23 before dividing by 20 keeps the
  // ratio in integers.
  EXPECT_GT(bold, normal * 23 / 20) << normal << " " << bold;
  FONT_IN font(canvas.Dc, MakeFont(u"Lucida Console", -16, 0, true));
  TextOutW(canvas.Dc, 0, 30, u"ab", 2);
  SIZE cell = Extent(canvas.Dc, u"ab");
  TEXTMETRICW m{};
  GetTextMetricsW(canvas.Dc, &m);
  int fullRows = 0;
  // Searches below the baseline, which lies tmAscent under the top of the text at y 30. The
  // letters a and b have no descenders, so a row inked across the whole cell is the underline.
  for (int y = 30 + m.tmAscent; y < 30 + cell.cy; ++y) {
    fullRows += canvas.Ink({0, y, cell.cx, y + 1}) == cell.cx;
  }
  EXPECT_GE(fullRows, 1);
  TEST_SUPPORT::SavePictureOnFailure(TestName(), canvas.Dc);
}

TEST(TextOut, IsClippedAtTheBitmapEdges) {
  CANVAS canvas(20, 10);
  FONT_IN font(canvas.Dc, MakeFont(u"Lucida Console", -13));
  SetBkColor(canvas.Dc, BLUE);
  EXPECT_TRUE(TextOutW(canvas.Dc, -5, -6, u"Таблица", 7));
  // Far off the canvas, yet with room left to add the size of the text without overflowing an int.
  EXPECT_TRUE(TextOutW(canvas.Dc, 1 << 30, 1 << 30, u"Таблица", 7));
  EXPECT_TRUE(TextOutW(canvas.Dc, -(1 << 30), 0, u"Таблица", 7));
  EXPECT_EQ(canvas.At(0, 0) == WHITE, false);
  // The first text ends above the last row, and the two distant ones must not wrap round into
  // view.
  EXPECT_EQ(canvas.At(19, 9), WHITE);
}

}  // namespace
}  // namespace GDI_TESTS
