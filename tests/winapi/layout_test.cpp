// SetClientSize and ScreenToClientPoint.
#include "fixture.h"

#include <algorithm>

namespace {

using FORMS::THANDLER_VALUES;

// One count serves both WM_MOVE and WM_SIZE, since the test wants neither.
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
  // The handlers are set after the form exists, so messages sent during its creation are not
  // counted.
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

// The window grows or shrinks about its centre, so left moves by minus half of Dx, with the half
// cut toward zero. Dx = 21 gives 21 / 2 = 10 and a move of -10; Dx = -21 gives +10, and Dy = -201
// gives +100.
TEST_F(FormsTest, ClientSizeKeepsTheCentreTruncatingTheHalves) {
  struct CASE {
    LONG Dx, Dy;
    LONG LeftMove, TopMove;
  };
  const CASE cases[] = {
      {20, 0, -10, 0}, {21, 0, -10, 0}, {-21, -7, 10, 3}, {0, 30, 0, -15}, {-344, -201, 172, 100},
  };
  for (const CASE& c : cases) {
    // A new form for each case, so that every change starts from the default size and none adds to
    // the one before.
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

// Zero, negative and tiny client sizes may be out of the window's reach. The point is that
// SetClientSize comes back at all instead of trying forever.
TEST_F(FormsTest, ClientSizeTheWindowCannotTakeStillEnds) {
  HWND form = NewForm();
  for (SIZE wanted : {SIZE{0, 0}, SIZE{-100, -50}, SIZE{1, 1}}) {
    FORMS::SetClientSize(form, wanted.cx, wanted.cy);
    EXPECT_TRUE(IsWindow(form));
  }
  // A number that is no window of this test. Nothing is checked afterwards: the test passes if the
  // call returns without throwing.
  FORMS::SetClientSize(reinterpret_cast<HWND>(std::uintptr_t(0x12345)), 10, 10);
}

// A sizing rule such as the program's windows have: the dragged edges give way until the client
// area is at least 300 x 200.
void KeepMinimum(THANDLER_VALUES& values) {
  // WM_SIZING passes the proposed window rectangle by pointer in LParam, and the rule edits it in
  // place. The current window and client sizes are needed only for their difference, the frame.
  const RECT window = WindowRect(values.Wnd);
  const SIZE client = ClientSize(values.Wnd);
  auto* r = reinterpret_cast<RECT*>(values.LParam);
  // The limit is for the client area but the rectangle includes the frame, so the frame is added:
  // with a frame 16 wide the least width is 316, and a proposed 250 becomes 316.
  const LONG width = std::max<LONG>(r->right - r->left, 300 + (window.right - window.left) - client.cx);
  const LONG height = std::max<LONG>(r->bottom - r->top, 200 + (window.bottom - window.top) - client.cy);
  const bool left = values.WParam == WMSZ_LEFT || values.WParam == WMSZ_TOPLEFT ||
                    values.WParam == WMSZ_BOTTOMLEFT;
  const bool top = values.WParam == WMSZ_TOP || values.WParam == WMSZ_TOPLEFT ||
                   values.WParam == WMSZ_TOPRIGHT;
  // The edge opposite the dragged one stays put. With a least width of 316, a rectangle from 100
  // to 350 dragged by its left edge becomes 34 to 350; dragged by its right edge, it becomes 100
  // to 416.
  if (left) r->left = r->right - width; else r->right = r->left + width;
  if (top) r->top = r->bottom - height; else r->bottom = r->top + height;
}

// The minimum of a form's sizing rule is its WM_GETMINMAXINFO answer, so that it holds however
// the window is sized: the desktop is told it, MoveWindow keeps it. A larger minimum asked for
// stays, and a form without a rule keeps what it was asked with.
TEST_F(FormsTest, AFormsSizingRuleIsItsMinimumTrackingSize) {
  HWND form = NewForm();
  HWND plain = NewForm();
  FORMS::SetHandler(form, WM_SIZING, KeepMinimum);
  const RECT window = WindowRect(form);
  const SIZE client = ClientSize(form);
  const LONG frameWidth = (window.right - window.left) - client.cx;
  const LONG frameHeight = (window.bottom - window.top) - client.cy;
  struct CASE {
    HWND Form;
    POINT Proposed;
    POINT Answered;
  };
  // The two axes are decided apart: in the second case the width 1000 is above the minimum and
  // stays, while the height 150 is raised.
  const CASE cases[] = {
      {form, {1, 1}, {300 + frameWidth, 200 + frameHeight}},
      {form, {1000, 150}, {1000, 200 + frameHeight}},
      {plain, {1, 1}, {1, 1}},
  };
  for (const CASE& c : cases) {
    MINMAXINFO info{};
    info.ptMinTrackSize = c.Proposed;
    // A maximum far above the minimum, filled in to check that the answer leaves it as it was.
    info.ptMaxTrackSize = {5000, 5000};
    EXPECT_EQ(SendMessageW(c.Form, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMinTrackSize.x, c.Answered.x) << c.Proposed.x;
    EXPECT_EQ(info.ptMinTrackSize.y, c.Answered.y) << c.Proposed.y;
    EXPECT_EQ(info.ptMaxTrackSize.x, 5000);
  }
  // Asking for the minimum must not resize the form itself.
  const RECT unchanged = WindowRect(form);
  EXPECT_EQ(unchanged.right - unchanged.left, window.right - window.left);

  FORMS::ShowForm(form, false);
  const HEADLESS::NATIVE_STATE* native = HEADLESS::Native(form);
  ASSERT_NE(native, nullptr);
  // The native minimum is given for the client area, so it is 300 x 200 without the frame, unlike
  // the tracking size above.
  EXPECT_EQ(native->MinimumSize.cx, 300);
  EXPECT_EQ(native->MinimumSize.cy, 200);
  FORMS::SetClientSize(form, 120, 80);
  EXPECT_EQ(ClientSize(form).cx, 300);
  EXPECT_EQ(ClientSize(form).cy, 200);
}

int Reasserts = 0;
// Counts the request and sets no size, so a refused size stays refused for the next case.
void CountReassert(THANDLER_VALUES&) { ++Reasserts; }

// A place change below the minimum (a window manager's, as Wine passes it on) has the form set
// its size again once the change is over; the same size refused again in a row is the desktop
// insisting, and is left alone.
TEST_F(FormsTest, AFormSetsItsSizeAgainAfterAChangeBelowItsMinimum) {
  HWND form = NewForm();
  FORMS::SetHandler(form, WM_SIZING, KeepMinimum);
  FORMS::SetHandler(form, FORMS::WM_REASSERT_SIZE, CountReassert);
  const SIZE frame = [&] {
    const RECT window = WindowRect(form);
    const SIZE client = ClientSize(form);
    return SIZE{(window.right - window.left) - client.cx, (window.bottom - window.top) - client.cy};
  }();
  struct CASE {
    int Width, Height;
    UINT Flags;
    int Reasserts;
  };
  // The cases share one form and their order matters. The second repeats the first size and must
  // be left alone; the third is a new size, too low only in height, and asks again. The fourth is
  // exactly the minimum, and the fifth carries SWP_NOSIZE, so its 10 x 10 is not a size change.
  const CASE cases[] = {
      {200, 120, 0, 1},
      {200, 120, 0, 0},
      {300 + frame.cx, 100, SWP_NOMOVE, 1},
      {300 + frame.cx, 200 + frame.cy, 0, 0},
      {10, 10, SWP_NOSIZE, 0},
  };
  for (const CASE& c : cases) {
    WINDOWPOS place{form, nullptr, 0, 0, c.Width, c.Height, c.Flags};
    Reasserts = 0;
    SendMessageW(form, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&place));
    // Pumping between the two messages would deliver a request posted too early, while the change
    // is still under way.
    HEADLESS::PumpMessages();
    EXPECT_EQ(Reasserts, 0) << "before the change is over";
    SendMessageW(form, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&place));
    HEADLESS::PumpMessages();
    EXPECT_EQ(Reasserts, c.Reasserts) << c.Width << "x" << c.Height;
  }
}

// The low word is x and the high word is y, both signed 16-bit: 0x0014FFF6 has the low word 0xFFF6
// = -10 and the high word 0x0014 = 20. Reading them unsigned would turn -10 into 65526.
TEST_F(FormsTest, PackedScreenPointsAreReadAsSignedHalves) {
  HWND form = NewForm();
  POINT origin{0, 0};
  // The client corner in screen coordinates; subtracting it from the screen point gives the
  // expected client point.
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
