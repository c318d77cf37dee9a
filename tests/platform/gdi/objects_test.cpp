/*
 * Checks how device contexts, bitmaps, pens, brushes and fonts live and die: what a fresh DC
 * holds, what SelectObject hands back, when DeleteObject refuses, and what RestoreDC brings back.
 * Drawing calls serve mainly as probes: a test writes through a DC and reads the result from
 * bitmap memory or GetPixel. Header supplies the BITMAPINFO for tests that call CreateDIBSection
 * themselves, while others borrow the Dc and Bitmap of a CANVAS. Order matters inside a test,
 * because later expectations rely on the state that earlier calls left in the DC.
 */
#include "canvas.h"

#include <algorithm>
#include <array>

namespace GDI_TESTS {
namespace {

// The sign of the height passes through unchanged because it picks the row order: Header(3, 2) is
// bottom-up and Header(2, -2) is top-down.
BITMAPINFO Header(int width, int height, int bitCount = 32) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bitCount), BI_RGB, 0, 0, 0, 0, 0};
  return info;
}

TEST(DibSection, PositiveHeightMeansBottomUpRowsOfZeroedPixels) {
  BITMAPINFO info = Header(3, 2);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  // Three by two pixels at 32 bits make six values with no row padding, so pixels + 6 is the end
  // of the section.
  EXPECT_EQ(std::count(pixels, pixels + 6, 0u), 6);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bitmap);
  SetPixel(dc, 0, 1, RGB(0x11, 0x22, 0x33));  // bottom-left: the first pixel in memory
  SetPixel(dc, 2, 0, RED);                    // top-right: the last one
  // A COLORREF keeps red in its low byte, but the DIB stores 0xRRGGBB, so red and blue swap on the
  // way to memory. Row 1 is stored first, hence (0, 1) is index 0 and (2, 0) is index 1 * 3 + 2 =
  // 5.
  EXPECT_EQ(pixels[0], 0x112233u);
  EXPECT_EQ(pixels[5], 0xFF0000u);
  pixels[1] = 0x0000FF;  // memory written by the program shows through GDI
  EXPECT_EQ(GetPixel(dc, 1, 1), BLUE);
  // The DC goes first: DeleteObject refuses a bitmap that is still selected.
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(DibSection, NegativeHeightMeansTopDownRows) {
  BITMAPINFO info = Header(2, -2);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bitmap);
  SetPixel(dc, 1, 0, RED);
  // Row 0 comes first here, so (1, 0) is index 1. Bottom-up it would be 1 * 2 + 1 = 3.
  EXPECT_EQ(static_cast<std::uint32_t*>(bits)[1], 0xFF0000u);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(DibSection, RejectsWhatItCannotMake) {
  // Two unsupported depths, a zero width, a zero height, a negative width (only the height may be
  // negative) and a size of 100000 * 100000 * 4 bytes, which overflows 32 bits.
  const std::array<BITMAPINFO, 6> bad = {Header(4, 4, 24), Header(4, 4, 8), Header(0, 4),
                                         Header(4, 0), Header(-4, 4), Header(100000, 100000)};
  for (const BITMAPINFO& info : bad) {
    int marker = 0;
    // Starts non-null so that the check below proves a failed call clears the pointer.
    void* bits = &marker;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
  BITMAPINFO compressed = Header(4, 4);
  // The rest of this header is acceptable, so the refusal comes from the compression field.
  compressed.bmiHeader.biCompression = 3;
  void* bits = nullptr;
  EXPECT_EQ(CreateDIBSection(nullptr, &compressed, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(MemoryDc, StartsWithAOneByOneBitmapAndTheWindowsDefaults) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HGDIOBJ initial = GetCurrentObject(dc, OBJ_BITMAP);
  ASSERT_NE(initial, nullptr);
  PLATFORM::GDI::PIXEL_SURFACE* surface = PLATFORM::GDI::SurfaceOf(dc);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->Width, 1);
  EXPECT_EQ(surface->Height, 1);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_NE(GetCurrentObject(dc, OBJ_FONT), nullptr);
  // Setters return the previous value, so the first call of each reads the default. An unknown
  // mode such as 7 returns 0.
  EXPECT_EQ(SetTextColor(dc, RED), BLACK);
  EXPECT_EQ(SetBkColor(dc, RED), WHITE);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, 7), 0);

  CANVAS canvas(2, 2);
  // A bitmap can be in one DC at a time, so the DIB must leave canvas.Dc before dc can take it.
  // The default bitmap is exempt: at this moment it is selected in both DCs.
  SelectObject(canvas.Dc, initial);  // canvas' DIB is free now
  EXPECT_EQ(SelectObject(dc, canvas.Bitmap), initial);
  EXPECT_EQ(PLATFORM::GDI::SurfaceOf(dc)->Width, 2);
  EXPECT_EQ(SelectObject(canvas.Dc, canvas.Bitmap), nullptr);  // it is in `dc` now
  EXPECT_FALSE(DeleteObject(canvas.Bitmap));                     // selected: not deleted
  // Deleting the DC releases the bitmap without destroying it, so canvas.Dc can take it back
  // below.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(SelectObject(canvas.Dc, canvas.Bitmap), initial);
  EXPECT_EQ(CreateCompatibleDC(dc), nullptr);  // a stale DC to be compatible with
}

TEST(SelectObject, ReturnsThePreviousObjectOfTheSameKind) {
  CANVAS canvas(2, 2);
  HPEN pen = CreatePen(PS_SOLID, 1, RED);
  HBRUSH brush = CreateSolidBrush(BLUE);
  HFONT font = CreateFontW(-13, 0, 0, 0, 0, 0, 0, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, u"Lucida Console");
  ASSERT_TRUE(pen && brush && font);
  // Read from the DC rather than from a stock index, so that it can be recognised when it comes
  // back and then be reselected.
  HGDIOBJ systemFont = GetCurrentObject(canvas.Dc, OBJ_FONT);
  EXPECT_EQ(SelectObject(canvas.Dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(canvas.Dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(canvas.Dc, font), systemFont);
  EXPECT_EQ(SelectObject(canvas.Dc, GetStockObject(NULL_PEN)), pen);
  EXPECT_EQ(SelectObject(canvas.Dc, GetStockObject(NULL_BRUSH)), brush);
  EXPECT_EQ(SelectObject(canvas.Dc, systemFont), font);
  EXPECT_EQ(SelectObject(canvas.Dc, canvas.Dc), nullptr);  // a DC is not selectable
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(font));
}

TEST(Handles, StaleAndForeignHandlesFailCleanly) {
  HPEN pen = CreatePen(PS_SOLID, 1, RED);
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(dc, pen), nullptr);
  EXPECT_FALSE(DeleteObject(dc));  // a DC is not a GDI object
  ASSERT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  // This value is wrong twice over: it is a pen handle, and the pen is already deleted.
  HDC foreign = reinterpret_cast<HDC>(pen);
  HDC made_up = reinterpret_cast<HDC>(UINT_PTR(0x12345678));
  // The failure value depends on the call: FALSE for drawing, 0 for FillRect and SaveDC,
  // CLR_INVALID for colours, ERROR_REGION for clipping and null for lookups.
  for (HDC bad : {dc, foreign, made_up, HDC(nullptr)}) {
    RECT r{0, 0, 1, 1};
    SIZE size{};
    TEXTMETRICW metrics{};
    EXPECT_FALSE(LineTo(bad, 1, 1));
    EXPECT_FALSE(MoveToEx(bad, 1, 1, nullptr));
    EXPECT_FALSE(Rectangle(bad, 0, 0, 1, 1));
    EXPECT_FALSE(Ellipse(bad, 0, 0, 1, 1));
    EXPECT_EQ(FillRect(bad, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_EQ(GetPixel(bad, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetBkColor(bad, RED), CLR_INVALID);
    EXPECT_EQ(SaveDC(bad), 0);
    EXPECT_EQ(IntersectClipRect(bad, 0, 0, 1, 1), ERROR_REGION);
    EXPECT_FALSE(TextOutW(bad, 0, 0, u"a", 1));
    EXPECT_FALSE(GetTextExtentPoint32W(bad, u"a", 1, &size));
    EXPECT_FALSE(GetTextMetricsW(bad, &metrics));
    EXPECT_EQ(GetCurrentObject(bad, OBJ_PEN), nullptr);
    EXPECT_EQ(PLATFORM::GDI::SurfaceOf(bad), nullptr);
  }
}

TEST(Handles, ADeletedPenKeepsDrawingInTheDcThatHasItSelected) {
  CANVAS canvas(4, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, RED);
  SelectObject(canvas.Dc, pen);
  DeleteObject(pen);
  MoveToEx(canvas.Dc, 0, 0, nullptr);
  // LineTo leaves out its end point, so a line to x 4 covers 0 to 3, the full width of the canvas.
  LineTo(canvas.Dc, 4, 0);
  EXPECT_EQ(canvas.At(3, 0), RED);
}

TEST(StockObjects, ExistAndSurviveDeleteObject) {
  for (int which : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                    WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT}) {
    HGDIOBJ object = GetStockObject(which);
    ASSERT_NE(object, nullptr) << which;
    EXPECT_EQ(GetStockObject(which), object);
    EXPECT_TRUE(DeleteObject(object));
    // Deleting a stock object reports success but has no effect, so the same handle must come
    // back.
    EXPECT_EQ(GetStockObject(which), object);
  }
  EXPECT_EQ(GetStockObject(-1), nullptr);
  // 9 falls in the gap between NULL_PEN, which is 8, and the stock fonts, which start at 10.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(99), nullptr);
  CANVAS canvas(3, 3);
  SelectObject(canvas.Dc, GetStockObject(BLACK_BRUSH));
  SelectObject(canvas.Dc, GetStockObject(NULL_PEN));
  // Without a pen the fill stops one pixel short at the right and bottom, so bounds of 4 give 3 x
  // 3 = 9 pixels. The black brush drawing here also shows that it outlived DeleteObject.
  Rectangle(canvas.Dc, 0, 0, 4, 4);
  EXPECT_EQ(canvas.Ink({0, 0, 3, 3}), 9);
}

TEST(SaveDc, RestoreBringsBackAttributesObjectsPositionAndClip) {
  CANVAS canvas(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 1, RED);
  // SaveDC returns the new depth. Level 1 holds the defaults; level 2, saved below, holds the red
  // pen, the red text colour, the moved position and the narrow clip.
  EXPECT_EQ(SaveDC(canvas.Dc), 1);
  SelectObject(canvas.Dc, pen);
  SetTextColor(canvas.Dc, RED);
  MoveToEx(canvas.Dc, 7, 7, nullptr);
  IntersectClipRect(canvas.Dc, 0, 0, 2, 2);
  EXPECT_EQ(SaveDC(canvas.Dc), 2);
  SetBkColor(canvas.Dc, BLUE);
  // A negative level is relative: -1 pops the latest snapshot, level 2, and so undoes only the
  // blue background.
  EXPECT_TRUE(RestoreDC(canvas.Dc, -1));
  EXPECT_EQ(SetBkColor(canvas.Dc, WHITE), WHITE);
  EXPECT_EQ(SetPixel(canvas.Dc, 5, 5, RED), CLR_INVALID);  // still clipped
  EXPECT_FALSE(RestoreDC(canvas.Dc, 2));                    // level 2 is gone
  EXPECT_TRUE(RestoreDC(canvas.Dc, 1));
  EXPECT_EQ(GetCurrentObject(canvas.Dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SetTextColor(canvas.Dc, BLACK), BLACK);
  POINT position{};
  MoveToEx(canvas.Dc, 0, 0, &position);
  EXPECT_EQ(position, (POINT{0, 0}));
  EXPECT_EQ(SetPixel(canvas.Dc, 5, 5, RED), RED);
  // Restoring level 1 also removed it, so the stack is empty and neither an absolute nor a
  // relative level can succeed. Zero is no level at all.
  EXPECT_FALSE(RestoreDC(canvas.Dc, 1));
  EXPECT_FALSE(RestoreDC(canvas.Dc, -1));
  EXPECT_FALSE(RestoreDC(canvas.Dc, 0));
  DeleteObject(pen);
}

TEST(SysColors, AreTheWindowsDefaults) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), WHITE);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), BLACK);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0x00, 0x78, 0xD7));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(0xA0, 0xA0, 0xA0));
  // Zero is also black, so the colour alone can't tell a bad index from COLOR_WINDOWTEXT.
  // GetSysColorBrush does tell, by returning null.
  EXPECT_EQ(GetSysColor(-1), 0u);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
  EXPECT_TRUE(DeleteObject(face));
  CANVAS canvas(2, 2);
  RECT r{0, 0, 2, 2};
  // The brush must still paint after the DeleteObject above, as stock objects do.
  EXPECT_TRUE(FillRect(canvas.Dc, &r, face));
  EXPECT_EQ(canvas.At(1, 1), RGB(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

}  // namespace
}  // namespace GDI_TESTS
