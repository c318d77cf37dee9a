/*
 * Checks how TBITMAP owns its bitmap and device context through sizing, freeing, copying and
 * moving. The tests draw through the context with GDI calls and read the pixels back either the
 * same way or straight from Bits. To see that something was released, they save a handle before
 * the operation and afterwards ask the platform whether it is still in use.
 */
#include <platform/gdi/surface.h>
#include <platform/handles.h>
#include <winapi/bitmaps.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using WINAPI::BITMAPS::Free;
using WINAPI::BITMAPS::SetSize;
using WINAPI::BITMAPS::TBITMAP;

// Asks the platform what the handle value stands for, so it can be called on a handle that has
// already been released.
bool Live(const void* handle) {
  return PLATFORM::KindOfHandle(reinterpret_cast<std::uintptr_t>(handle)) !=
         PLATFORM::HANDLE_KIND::FREE;
}

// Valid for 32-bit bitmaps only. The index counts pixels from the start of memory, which is the
// bottom row: row from the bottom times Width, plus x.
std::uint32_t BitsAt(const TBITMAP& bitmap, int index) {
  return static_cast<const std::uint32_t*>(bitmap.Bits)[index];
}

TEST(TBITMAP, DefaultIsEmptyAndFreeTwiceDoesNothing) {
  TBITMAP bitmap;
  EXPECT_EQ(bitmap.Bitmap, nullptr);
  EXPECT_EQ(bitmap.DC, nullptr);
  EXPECT_EQ(bitmap.Bits, nullptr);
  Free(bitmap);
  SetSize(bitmap, 4, 3, 32);
  Free(bitmap);
  Free(bitmap);
  EXPECT_EQ(bitmap.Bitmap, nullptr);
  EXPECT_EQ(bitmap.DC, nullptr);
  EXPECT_EQ(bitmap.Width, 0);
  EXPECT_EQ(bitmap.Height, 0);
  // Free clears the handles and sizes, but the depth still reads 32.
  EXPECT_EQ(bitmap.BitCount, 32);
}

TEST(TBITMAP, RowsLieBottomUpInMemory) {
  TBITMAP bitmap;
  SetSize(bitmap, 600, 300, 32);
  ASSERT_NE(bitmap.Bits, nullptr);
  EXPECT_EQ(bitmap.Width, 600);
  EXPECT_EQ(bitmap.Height, 300);
  EXPECT_EQ(bitmap.BitCount, 32);
  EXPECT_EQ(GetCurrentObject(bitmap.DC, OBJ_BITMAP), bitmap.Bitmap);
  SetPixel(bitmap.DC, 0, 299, RGB(1, 2, 3));   // bottom-left pixel of the picture
  SetPixel(bitmap.DC, 5, 0, RGB(200, 100, 50));  // top row
  EXPECT_EQ(BitsAt(bitmap, 0), PLATFORM::GDI::ToPixel(RGB(1, 2, 3)));
  // y = 0 is the last of 300 rows in memory, so the pixel at x = 5 has index 299 * 600 + 5 =
  // 179405.
  EXPECT_EQ(BitsAt(bitmap, 299 * 600 + 5), PLATFORM::GDI::ToPixel(RGB(200, 100, 50)));
}

TEST(TBITMAP, SetSizeAgainReleasesTheFirstBitmapAndContext) {
  TBITMAP bitmap;
  SetSize(bitmap, 10, 10, 32);
  // Saved now because the next SetSize overwrites both fields.
  const HBITMAP first = bitmap.Bitmap;
  const HDC firstDc = bitmap.DC;
  SetSize(bitmap, 20, 5, 32);
  EXPECT_FALSE(Live(first));
  EXPECT_FALSE(Live(firstDc));
  EXPECT_TRUE(Live(bitmap.Bitmap));
  EXPECT_TRUE(Live(bitmap.DC));
  EXPECT_EQ(bitmap.Width, 20);
  EXPECT_EQ(bitmap.Height, 5);
}

TEST(TBITMAP, FailedSetSizeLeavesNothingBehind) {
  TBITMAP bitmap;
  // A zero size creates no bitmap and does not throw; the object stays empty, can be copied and
  // can be sized again.
  SetSize(bitmap, 0, 0, 32);
  EXPECT_EQ(bitmap.Bitmap, nullptr);
  EXPECT_EQ(bitmap.DC, nullptr);
  EXPECT_EQ(bitmap.Bits, nullptr);
  const TBITMAP copy = bitmap;
  EXPECT_EQ(copy.Bitmap, nullptr);
  SetSize(bitmap, 3, 3, 32);
  EXPECT_NE(bitmap.Bitmap, nullptr);
}

TEST(TBITMAP, CopiesAreIndependent) {
  TBITMAP source;
  SetSize(source, 8, 6, 32);
  SetPixel(source.DC, 2, 3, RGB(10, 20, 30));
  {
    TBITMAP copy = source;
    ASSERT_NE(copy.Bitmap, source.Bitmap);
    ASSERT_NE(copy.DC, source.DC);
    EXPECT_EQ(copy.Width, 8);
    EXPECT_EQ(copy.Height, 6);
    EXPECT_EQ(GetPixel(copy.DC, 2, 3), RGB(10, 20, 30));
    SetPixel(copy.DC, 2, 3, RGB(99, 99, 99));
    EXPECT_EQ(GetPixel(source.DC, 2, 3), RGB(10, 20, 30));

    TBITMAP assigned;
    SetSize(assigned, 2, 2, 32);
    const HBITMAP replaced = assigned.Bitmap;
    assigned = source;
    EXPECT_FALSE(Live(replaced));
    EXPECT_EQ(assigned.Width, 8);
    EXPECT_EQ(GetPixel(assigned.DC, 2, 3), RGB(10, 20, 30));
  }
  // The copies were destroyed at the end of the block, so this shows that their destructors
  // released only their own objects.
  EXPECT_TRUE(Live(source.Bitmap));
  EXPECT_EQ(GetPixel(source.DC, 2, 3), RGB(10, 20, 30));
  SetPixel(source.DC, 0, 0, RGB(1, 1, 1));
  EXPECT_EQ(GetPixel(source.DC, 0, 0), RGB(1, 1, 1));
}

TEST(TBITMAP, SelfAssignmentKeepsBitmapAndPixels) {
  TBITMAP bitmap;
  SetSize(bitmap, 4, 4, 32);
  SetPixel(bitmap.DC, 1, 1, RGB(7, 8, 9));
  const HBITMAP handle = bitmap.Bitmap;
  TBITMAP& alias = bitmap;
  // An assignment that freed its target before copying would lose both the handle and the pixels
  // here.
  bitmap = alias;
  EXPECT_EQ(bitmap.Bitmap, handle);
  EXPECT_EQ(GetPixel(bitmap.DC, 1, 1), RGB(7, 8, 9));
}

TEST(TBITMAP, MoveHandsTheObjectsOver) {
  TBITMAP source;
  SetSize(source, 4, 4, 32);
  const HBITMAP handle = source.Bitmap;
  TBITMAP target = std::move(source);
  EXPECT_EQ(target.Bitmap, handle);
  // The source must give its handles up, or two destructors would release the same bitmap.
  EXPECT_EQ(source.Bitmap, nullptr);
  EXPECT_EQ(source.DC, nullptr);
  TBITMAP other;
  SetSize(other, 2, 2, 32);
  const HBITMAP released = other.Bitmap;
  other = std::move(target);
  EXPECT_FALSE(Live(released));
  EXPECT_EQ(other.Bitmap, handle);
  EXPECT_TRUE(Live(handle));
}

}  // namespace
