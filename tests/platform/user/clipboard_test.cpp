// The clipboard calls: what a program sets reaches the desktop as its types when the clipboard
// is closed, replaces the text there and is replaced by text; the calls that must fail do and
// leave the clipboard as it was.
#include <tests/platform/user/fixture.h>

#include <platform/user/user.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace USER_TESTS {
namespace {

// Sets clipboard data through the Win32 calls and reads it back from both sides: as types and
// bytes on the headless desktop, and as memory blocks through GetClipboardData. The helpers build
// global memory blocks and packed DIBs and probe whether a block still exists, which is how the
// tests follow who owns it. Setting data takes a fixed order: open for a window, empty to become
// the owner, set, close. A block the clipboard accepts is the clipboard's to free, while a refused
// one stays with the test.
class CLIPBOARD_TEST : public USER_TEST {
 protected:
  void SetUp() override {
    USER_TEST::SetUp();
    Window = MakeTop();
    Png = RegisterClipboardFormatW(u"PNG");
    // Zero is the failure value of a registration, and a zero format would make the later
    // SetClipboardData calls fail for the wrong reason.
    ASSERT_NE(Png, 0u);
  }

  // Returns the block unlocked and owned by the caller, until a successful SetClipboardData passes
  // it on.
  static HGLOBAL Block(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
  }
  // A null or freed handle reads as an empty string, the same as a block of no bytes, so a test
  // that must tell them apart uses Live.
  static std::string Bytes(HANDLE block) {
    const auto* at = static_cast<const char*>(GlobalLock(block));
    std::string bytes = at ? std::string(at, GlobalSize(block)) : std::string();
    if (at) GlobalUnlock(block);
    return bytes;
  }
  // GlobalLock gives null for a freed handle. GlobalUnlock returns FALSE when it drops the last
  // lock, so the result is true for a block that exists and that nobody else has locked, and its
  // lock count ends as it began.
  static bool Live(HGLOBAL block) { return GlobalLock(block) != nullptr && !GlobalUnlock(block); }

  // A packed DIB of `width` x 1 with `bitCount` bits and `coloursUsed` table entries.
  static std::string Dib(int width, WORD bitCount, DWORD coloursUsed) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = BI_RGB;
    header.biClrUsed = coloursUsed;
    std::string dib(reinterpret_cast<const char*>(&header), sizeof header);
    // Each table entry takes 4 bytes, and 4 more follow for pixels: one pixel of 32 bits without a
    // table makes 40 + 4 = 44 bytes.
    return dib + std::string(coloursUsed * 4 + 4, '\x7F');
  }

  // Opens, empties and sets a picture as the program's copy does.
  void CopyPicture(const std::string& dib, const std::string& png) {
    ASSERT_TRUE(OpenClipboard(Window));
    ASSERT_TRUE(EmptyClipboard());
    // The clipboard owns both blocks from here on, so the helper keeps no handle and frees
    // nothing.
    ASSERT_NE(SetClipboardData(CF_DIB, Block(dib)), nullptr);
    ASSERT_NE(SetClipboardData(Png, Block(png)), nullptr);
    ASSERT_TRUE(CloseClipboard());
  }

  HWND Window = nullptr;
  UINT Png = 0;
};

TEST_F(CLIPBOARD_TEST, APictureReachesTheDesktopAsBmpAndPngInPlaceOfTheText) {
  HEADLESS::SetClipboard("typed text");
  const std::string dib = Dib(1, 32, 0);
  CopyPicture(dib, "png bytes");

  EXPECT_EQ(HEADLESS::ClipboardTypes(), (std::vector<std::string>{"image/bmp", "image/png"}));
  EXPECT_EQ(HEADLESS::ClipboardItem("image/png"), "png bytes");
  const std::optional<std::string> bmp = HEADLESS::ClipboardItem("image/bmp");
  ASSERT_TRUE(bmp);
  // A BMP file is the packed DIB behind a 14-byte file header, here 14 + 44 = 58 bytes.
  ASSERT_EQ(bmp->size(), 14 + dib.size());
  EXPECT_EQ(bmp->substr(0, 2), "BM");
  DWORD fileSize = 0, offset = 0;
  // The size is at byte 2 and the pixel offset at byte 10, neither aligned for a DWORD in the
  // file's layout, hence the copies.
  std::memcpy(&fileSize, bmp->data() + 2, 4);
  std::memcpy(&offset, bmp->data() + 10, 4);
  EXPECT_EQ(fileSize, bmp->size());
  // 14 bytes of file header, 40 of info header and no colour table.
  EXPECT_EQ(offset, 54u);
  EXPECT_EQ(bmp->substr(14), dib);
  EXPECT_EQ(HEADLESS::Clipboard(), "");
  EXPECT_EQ(PLATFORM::USER::ClipboardText(), u"");

  // Opening for no window is enough to read, and without EmptyClipboard the owner stays the window
  // that copied, as the last check shows.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(Bytes(GetClipboardData(CF_DIB)), dib);
  EXPECT_EQ(Bytes(GetClipboardData(Png)), "png bytes");
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardOwner(), Window);
}

// The pixels of a BMP file start after its colour table: the one the header counts, else the
// whole table of a palette picture.
TEST_F(CLIPBOARD_TEST, TheBmpFilesPixelsStartAfterTheColourTable) {
  struct CASE {
    WORD BitCount;
    DWORD ColoursUsed;
    DWORD Offset;
  };
  // With no count in the header, 8 bits mean 256 entries of 4 bytes, 1024 in all, and 1 bit means
  // 2 entries, 8 bytes. A count of 3 gives 12 bytes instead, and a counted table moves the pixels
  // even at 32 bits, where none is needed.
  for (const CASE& c : {CASE{24, 0, 54}, CASE{8, 0, 54 + 1024}, CASE{8, 3, 54 + 12},
                        CASE{1, 0, 54 + 8}, CASE{32, 2, 54 + 8}}) {
    CopyPicture(Dib(4, c.BitCount, c.ColoursUsed), "png");
    const std::optional<std::string> bmp = HEADLESS::ClipboardItem("image/bmp");
    ASSERT_TRUE(bmp);
    DWORD offset = 0;
    std::memcpy(&offset, bmp->data() + 10, 4);
    EXPECT_EQ(offset, c.Offset) << c.BitCount << " bits, " << c.ColoursUsed << " colours";
  }
}

TEST_F(CLIPBOARD_TEST, TextCopiedAfterwardsReplacesThePictureAndItsOwner) {
  for (const bool fromThisProgram : {true, false}) {
    CopyPicture(Dib(1, 32, 0), "png");
    // The handle is the clipboard's own block, not a copy for the caller; it is kept past the
    // close just to see it die with the picture.
    HGLOBAL held = [&] {
      OpenClipboard(Window);
      HGLOBAL block = GetClipboardData(CF_DIB);
      CloseClipboard();
      return block;
    }();
    if (fromThisProgram) {
      PLATFORM::USER::SetClipboardText(u"copied");
    } else {
      HEADLESS::SetClipboard("another program's");
    }
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(IsClipboardFormatAvailable(Png));
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_FALSE(Live(held)) << "the replaced picture's block is freed";
    EXPECT_TRUE(HEADLESS::ClipboardTypes().empty());
    EXPECT_EQ(HEADLESS::Clipboard(), fromThisProgram ? "copied" : "another program's");
  }
}

TEST_F(CLIPBOARD_TEST, CallsThatMustFailLeaveTheClipboardAsItWas) {
  CopyPicture(Dib(1, 32, 0), "kept");
  HWND other = MakeTop();
  HGLOBAL spare = Block("spare");
  HGLOBAL freed = Block("freed");
  // The handle value is kept on purpose, as a stale one to offer to SetClipboardData below.
  GlobalFree(freed);

  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_DIB, spare), nullptr) << "not open";
  EXPECT_EQ(GetClipboardData(CF_DIB), nullptr) << "not open";
  EXPECT_FALSE(OpenClipboard(reinterpret_cast<HWND>(UINT_PTR(0x7FFFF))));

  ASSERT_TRUE(OpenClipboard(Window));
  EXPECT_FALSE(OpenClipboard(other)) << "open for another window";
  // Opening again for the same window does not nest: the single CloseClipboard below ends it,
  // since the other window can then open the clipboard.
  EXPECT_TRUE(OpenClipboard(Window)) << "again for the same window";
  // On Windows null data promises to render the format later; here it is refused and the picture
  // set before stays.
  EXPECT_EQ(SetClipboardData(CF_DIB, nullptr), nullptr) << "rendering on demand";
  EXPECT_EQ(SetClipboardData(CF_DIB, freed), nullptr) << "a freed block";
  EXPECT_EQ(SetClipboardData(0, spare), nullptr) << "no format";
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(HEADLESS::ClipboardItem("image/png"), "kept");

  // Opened by another window without emptying: the clipboard is still this window's.
  ASSERT_TRUE(OpenClipboard(other));
  // Opening alone gives no right to set data; the window has to empty the clipboard first, which
  // makes it the owner.
  EXPECT_EQ(SetClipboardData(Png, spare), nullptr) << "not the owner";
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(HEADLESS::ClipboardItem("image/png"), "kept");

  // Opened for no window and emptied: no owner, and no data can be set.
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  EXPECT_EQ(SetClipboardData(Png, spare), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(HEADLESS::ClipboardTypes().empty());
  EXPECT_TRUE(Live(spare)) << "a refused block stays the caller's";
  GlobalFree(spare);
}

TEST_F(CLIPBOARD_TEST, SettingAFormatAgainOrEmptyingFreesTheBlocksItHeld) {
  ASSERT_TRUE(OpenClipboard(Window));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL first = Block("first"), second = Block("second");
  // SetClipboardData answers the handle it was given, and setting the same format again frees the
  // block it replaces.
  ASSERT_EQ(SetClipboardData(Png, first), first);
  ASSERT_EQ(SetClipboardData(Png, second), second);
  EXPECT_FALSE(Live(first));
  EXPECT_EQ(Bytes(GetClipboardData(Png)), "second");
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_FALSE(Live(second));
  EXPECT_EQ(GetClipboardData(Png), nullptr);
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(CLIPBOARD_TEST, FormatsOnlyTheProgramKnowsStayWithItWhileItHoldsTheClipboard) {
  const UINT own = RegisterClipboardFormatW(u"Vendrix points");
  // Format names are compared without case, so both spellings share one number. Registered formats
  // start at 0xC000, above the predefined ones.
  EXPECT_EQ(RegisterClipboardFormatW(u"VENDRIX POINTS"), own);
  EXPECT_NE(own, Png);
  EXPECT_GE(own, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
  ASSERT_TRUE(OpenClipboard(Window));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_NE(SetClipboardData(own, Block("0 0")), nullptr);
  ASSERT_TRUE(CloseClipboard());
  // A format without a desktop type is not offered outside the program, though the program itself
  // still finds and reads it.
  EXPECT_TRUE(HEADLESS::ClipboardTypes().empty());
  EXPECT_TRUE(IsClipboardFormatAvailable(own));
  ASSERT_TRUE(OpenClipboard(Window));
  EXPECT_EQ(Bytes(GetClipboardData(own)), "0 0");
  EXPECT_TRUE(CloseClipboard());
}

TEST(GlobalMemory, StaleAndUnlockedBlocksFailCleanly) {
  HGLOBAL empty = GlobalAlloc(GHND, 0);
  HGLOBAL other = GlobalAlloc(GHND, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalSize(empty), 0u);
  void* at = GlobalLock(empty);
  EXPECT_NE(at, nullptr) << "a block of no bytes still has an address";
  // Both blocks are locked at once here, so even blocks of no bytes must have addresses of their
  // own.
  EXPECT_NE(GlobalLock(other), at);
  // Dropping the last lock and unlocking a block that is not locked both return FALSE; the last
  // error alone tells them apart, ERROR_SUCCESS for the first.
  EXPECT_FALSE(GlobalUnlock(empty));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(empty));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  EXPECT_EQ(GlobalFree(empty), nullptr);
  // GlobalFree answers null on success and the handle itself on failure, so the second free of the
  // same block gives it back.
  EXPECT_EQ(GlobalFree(empty), empty);
  EXPECT_EQ(GlobalLock(empty), nullptr);
  EXPECT_EQ(GlobalSize(empty), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_T(-1)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  GlobalFree(other);
  HGLOBAL zeroed = GlobalAlloc(GMEM_MOVEABLE, 3);
  // The flags do not ask for zeroed memory, yet the bytes are expected to be zero.
  EXPECT_EQ(std::memcmp(GlobalLock(zeroed), "\0\0\0", 3), 0);
  GlobalFree(zeroed);
}

}  // namespace
}  // namespace USER_TESTS
