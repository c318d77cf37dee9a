// SetClientSize and ScreenToClientPoint.
#include "fixture.h"

namespace {

using FORMS::THANDLER_VALUES;

int Moves = 0;
void CountMove(THANDLER_VALUES&) { ++Moves; }

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

TEST_F(FormsTest, ClientSizeAlreadyRightMovesNothing) {
  HWND form = NewForm();
  FORMS::SetHandler(form, WM_MOVE, CountMove);
  FORMS::SetHandler(form, WM_SIZE, CountMove);
  const SIZE size = ClientSize(form);
  const RECT before = WindowRect(form);
  FORMS::SetClientSize(form, size.cx, size.cy);
  const RECT after = WindowRect(form);
  EXPECT_EQ(Moves, 0);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
}

TEST_F(FormsTest, ClientSizeKeepsTheCentreTruncatingTheHalves) {
  struct CASE {
    LONG Dx, Dy;
    LONG LeftMove, TopMove;
  };
  const CASE cases[] = {
      {20, 0, -10, 0}, {21, 0, -10, 0}, {-21, -7, 10, 3}, {0, 30, 0, -15}, {-344, -201, 172, 100},
  };
  for (const CASE& c : cases) {
    HWND form = NewForm();
    const SIZE size = ClientSize(form);
    const RECT before = WindowRect(form);
    FORMS::SetClientSize(form, size.cx + c.Dx, size.cy + c.Dy);
    const SIZE reached = ClientSize(form);
    const RECT after = WindowRect(form);
    EXPECT_EQ(reached.cx, size.cx + c.Dx) << c.Dx;
    EXPECT_EQ(reached.cy, size.cy + c.Dy) << c.Dy;
    EXPECT_EQ(after.left - before.left, c.LeftMove) << c.Dx;
    EXPECT_EQ(after.top - before.top, c.TopMove) << c.Dy;
  }
}

TEST_F(FormsTest, ClientSizeTheWindowCannotTakeStillEnds) {
  HWND form = NewForm();
  for (SIZE wanted : {SIZE{0, 0}, SIZE{-100, -50}, SIZE{1, 1}}) {
    FORMS::SetClientSize(form, wanted.cx, wanted.cy);
    EXPECT_TRUE(IsWindow(form));
  }
  FORMS::SetClientSize(reinterpret_cast<HWND>(std::uintptr_t(0x12345)), 10, 10);
}

TEST_F(FormsTest, PackedScreenPointsAreReadAsSignedHalves) {
  HWND form = NewForm();
  POINT origin{0, 0};
  ClientToScreen(form, &origin);
  struct CASE {
    DWORD Packed;
    LONG X, Y;
  };
  const CASE cases[] = {
      {0x0014FFF6u, -10, 20},
      {0xFFFF0000u, 0, -1},
      {0x012C01F4u, 500, 300},
      {0x80007FFFu, 32767, -32768},
  };
  for (const CASE& c : cases) {
    const POINT p = FORMS::ScreenToClientPoint(form, c.Packed);
    EXPECT_EQ(p.x, c.X - origin.x) << std::hex << c.Packed;
    EXPECT_EQ(p.y, c.Y - origin.y) << std::hex << c.Packed;
  }
}

}  // namespace
