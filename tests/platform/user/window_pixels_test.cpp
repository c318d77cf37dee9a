// The headless display installed without window pixels: windows work, their DCs draw nothing.
#include "fixture.h"

#include <stdexcept>

namespace USER_TESTS {
namespace {

constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF GREEN = RGB(0, 255, 0);

class WITHOUT_PIXELS : public USER_TEST {
 protected:
  void SetUp() override {
    USER_TEST::SetUp();
    HEADLESS::Install({.WindowPixels = false});
  }
  void TearDown() override {
    HEADLESS::Install();
    USER_TEST::TearDown();
  }
};

// A message loop to its end, which presents whatever is waiting whenever it would block.
void RunLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0)) DispatchMessageA(&message);
}

// A 4 x 4 top-down DIB section selected into a memory DC, filled with `colour`.
struct DIB {
  explicit DIB(COLORREF colour) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    Bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    Dc = CreateCompatibleDC(nullptr);
    Old = SelectObject(Dc, Bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, 4, 4};
    FillRect(Dc, &all, brush);
    DeleteObject(brush);
  }
  ~DIB() {
    SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  COLORREF At(int x, int y) const { return GetPixel(Dc, x, y); }
  HBITMAP Bitmap = nullptr;
  void* Bits = nullptr;
  HDC Dc = nullptr;
  HGDIOBJ Old = nullptr;
};

TEST_F(WITHOUT_PIXELS, WindowsLiveAsUsualWhileTheirDCsDrawNothingAndNothingIsPresented) {
  Hook() = [](HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message != WM_PAINT) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    EXPECT_NE(dc, nullptr);
    HBRUSH brush = CreateSolidBrush(RED);
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 300, 200);
    TextOutW(dc, 2, 2, u"sin(x)", 6);
    EndPaint(window, &paint);
    return true;
  };
  HWND top = ShownTop({100, 100, 500, 400});
  HWND child = MakeChild(top, 1, {10, 10, 60, 60});
  HEADLESS::PumpMessages();
  EXPECT_EQ(Messages(top, {WM_PAINT}).size(), 1u);
  EXPECT_EQ(Messages(child, {WM_PAINT}).size(), 1u);
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(HEADLESS::FocusedNative(), top);

  // A window DC reads nothing and writes nothing; the DIB section's own DC works as ever.
  DIB dib(GREEN);
  HDC dc = GetDC(child);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
  EXPECT_TRUE(BitBlt(dc, 0, 0, 4, 4, dib.Dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(dib.Dc, 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dib.Dc, 0, 0, 4, 4, dc, 0, 0, 8, 8, SRCCOPY));
  EXPECT_EQ(ReleaseDC(child, dc), 1);
  EXPECT_EQ(dib.At(0, 0), GREEN);
  EXPECT_EQ(dib.At(3, 3), GREEN);
  SetPixel(dib.Dc, 2, 1, RED);
  EXPECT_EQ(static_cast<const std::uint32_t*>(dib.Bits)[4 + 2], 0xFF0000u);

  // Resized, hidden and shown again: the messages and geometry of a window with pixels.
  Log().clear();
  MoveWindow(top, 0, 0, 816, 639, TRUE);
  const RECORD* size = Last(top, WM_SIZE);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->LParam, MAKELPARAM(800, 600));
  HEADLESS::PumpMessages();
  EXPECT_EQ(Messages(top, {WM_PAINT}).size(), 1u);
  ShowWindow(top, SW_HIDE);
  EXPECT_FALSE(HEADLESS::Native(top)->Visible);
  ShowWindow(top, SW_SHOW);
  HEADLESS::PumpMessages();
  EXPECT_TRUE(HEADLESS::Native(top)->Visible);
  EXPECT_EQ(Messages(top, {WM_PAINT}).size(), 2u);
  // The larger window repainted only what it gained, which the child is not in.
  EXPECT_EQ(Messages(child, {WM_PAINT}).size(), 1u);
  RunLoop();

  EXPECT_EQ(HEADLESS::Native(top)->Presents, 0);
  EXPECT_THROW(HEADLESS::Capture(top), std::logic_error);
  EXPECT_THROW(HEADLESS::Capture(child), std::logic_error);

  // The next display installed with the defaults has pixels again.
  HEADLESS::Install();
  Hook() = nullptr;
  top = ShownTop();
  RunLoop();
  EXPECT_EQ(HEADLESS::Capture(top).At(5, 5), GetSysColor(COLOR_BTNFACE));
  EXPECT_GT(HEADLESS::Native(top)->Presents, 0);
}

}  // namespace
}  // namespace USER_TESTS
