// Update regions, WM_PAINT order, erasing, and window DCs over the top-level surface.
#include "fixture.h"

namespace USER_TESTS {
namespace {

using PAINTING = USER_TEST;

constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);

// Points may lie outside the DC's clip on purpose; the tests then check that those pixels did not
// change.
void Plot(HDC dc, std::initializer_list<POINT> points, COLORREF colour) {
  for (POINT p : points) SetPixel(dc, p.x, p.y, colour);
}

TEST_F(PAINTING, WindowDCsDrawAtTheClientOffsetClippedToEveryAncestor) {
  HWND top = ShownTop();
  // The rectangle gives left, top, right and bottom, so the window is 50 x 30. The 2-pixel client
  // edge leaves a client area of 46 x 26 whose origin is at (12, 22) in the top window.
  HWND edit = MakeChild(top, 1, {10, 20, 60, 50}, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
  HWND inner = MakeChild(edit, 2, {40, 0, 80, 10});  // sticks out right of the edit's client area
  HEADLESS::PumpMessages();

  HDC dc = GetDC(edit);
  // (45, 25) is the last pixel inside the client area, (46, 0) the first beyond its right side,
  // and (-1, 0) lies on the border.
  Plot(dc, {{0, 0}, {45, 25}, {46, 0}, {-1, 0}}, RED);
  ReleaseDC(edit, dc);
  dc = GetDC(inner);
  // The inner window starts at x 40 of the edit's client area, so its x 5 lands on 45, the last
  // visible column, and its x 6 on 46, which is cut although the inner window itself is 40 wide.
  Plot(dc, {{0, 5}, {5, 5}, {6, 5}}, BLUE);
  EXPECT_EQ(ReleaseDC(inner, dc), 1);

  HEADLESS::IMAGE image = HEADLESS::Capture(top);
  EXPECT_EQ(image.At(12, 22), RED);          // the edit's client origin
  EXPECT_EQ(image.At(12 + 45, 22 + 25), RED);
  EXPECT_NE(image.At(12 + 46, 22), RED);     // right of the client area
  EXPECT_NE(image.At(11, 22), RED);          // on the non-client border
  EXPECT_EQ(image.At(12 + 40, 22 + 5), BLUE);
  EXPECT_EQ(image.At(12 + 45, 22 + 5), BLUE);
  EXPECT_NE(image.At(12 + 46, 22 + 5), BLUE);  // cut by the edit's client area
  EXPECT_EQ(HEADLESS::Capture(edit).At(0, 0), RED);
  EXPECT_EQ(HEADLESS::Capture(edit).Width, 46);

  // The window DC covers the border too.
  dc = GetWindowDC(edit);
  // In a window DC the origin is the outer corner, so this pixel is (10, 20) in the top window and
  // not (12, 22).
  Plot(dc, {{0, 0}}, BLUE);
  ReleaseDC(edit, dc);
  EXPECT_EQ(HEADLESS::Capture(top).At(10, 20), BLUE);
}

TEST_F(PAINTING, HiddenWindowsDrawNothingAndTheScreenDCIsAMemoryDC) {
  HWND top = ShownTop();
  // WS_VISIBLE is left out, so the child exists but is hidden.
  HWND hidden = MakeChild(top, 1, {0, 0, 20, 20}, WS_CHILD);
  HEADLESS::PumpMessages();
  // The pixel's colour is taken before drawing, so the check does not depend on what the
  // background is.
  COLORREF before = HEADLESS::Capture(top).At(1, 1);
  HDC dc = GetDC(hidden);
  Plot(dc, {{1, 1}}, RED);
  ReleaseDC(hidden, dc);
  EXPECT_EQ(HEADLESS::Capture(top).At(1, 1), before);

  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  // A null handle asks for the screen, while a handle that names no window has to fail.
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(UINT_PTR(0x7777))), nullptr);
}

TEST_F(PAINTING, EraseFillsWithTheClassBrushASystemColourOrABrushHandle) {
  HWND face = ShownTop({0, 0, 100, 100});
  WNDCLASSA solid{};
  // The default procedure answers WM_ERASEBKGND by filling with the class brush, so the window
  // needs no paint code of its own.
  solid.lpfnWndProc = DefWindowProcA;
  solid.hbrBackground = CreateSolidBrush(RGB(10, 20, 30));
  solid.lpszClassName = "SolidBackground";
  RegisterClassA(&solid);
  HWND own = CreateWindowExA(0, "SolidBackground", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             100, 100, nullptr, nullptr, nullptr, nullptr);
  HEADLESS::PumpMessages();
  EXPECT_EQ(HEADLESS::Capture(face).At(5, 5), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(HEADLESS::Capture(own).At(5, 5), RGB(10, 20, 30));
}

TEST_F(PAINTING, ParentsPaintBeforeChildrenAndInvalidatingAParentReachesChildrenUnderIt) {
  HWND top = ShownTop();
  HWND first = MakeChild(top, 1, {0, 0, 50, 50});
  HWND inner = MakeChild(first, 2, {0, 0, 10, 10});
  HWND second = MakeChild(top, 3, {100, 0, 150, 50});
  // Creating and showing the windows also logs messages, so the log is cleared just before the
  // pump.
  Log().clear();
  HEADLESS::PumpMessages();
  using P = std::pair<HWND, UINT>;
  // A child's own children come before its next sibling: inner is painted after first and before
  // second.
  EXPECT_EQ(Sequence({WM_PAINT}), (std::vector<P>{{top, WM_PAINT}, {first, WM_PAINT},
                                                  {inner, WM_PAINT}, {second, WM_PAINT}}));

  Log().clear();
  // The rectangle lies in x 120 to 130, inside second (100 to 150) and clear of first (0 to 50),
  // so first and inner must stay out of the sequence.
  RECT overSecond{120, 10, 130, 20};
  InvalidateRect(top, &overSecond, TRUE);
  HEADLESS::PumpMessages();
  EXPECT_EQ(Sequence({WM_PAINT}), (std::vector<P>{{top, WM_PAINT}, {second, WM_PAINT}}));
}

TEST_F(PAINTING, UpdateRegionsAccumulateAndBeginPaintClipsToThem) {
  HWND top = ShownTop();
  // Uses up the first paint, so that the update region holds only what the test invalidates.
  HEADLESS::PumpMessages();
  PAINTSTRUCT seen{};
  Hook() = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message != WM_PAINT) return false;
    HDC dc = BeginPaint(window, &seen);
    // (12, 12) lies in rectangle a, while (50, 50) lies in neither, so only the first may appear.
    Plot(dc, {{12, 12}, {50, 50}}, RED);
    EndPaint(window, &seen);
    return true;
  };
  // rcPaint is the box around both rectangles: left 10 from a, top 5 from b, right 40 and bottom
  // 25 from b.
  RECT a{10, 10, 20, 20}, b{30, 5, 40, 25};
  InvalidateRect(top, &a, FALSE);
  InvalidateRect(top, &b, FALSE);
  Log().clear();
  EXPECT_TRUE(UpdateWindow(top));  // painted at once, not through the queue
  // Both rectangles were invalidated with FALSE, so no WM_ERASEBKGND may come with the paint.
  ASSERT_EQ(Messages(top, {WM_PAINT, WM_ERASEBKGND}), std::vector<UINT>{WM_PAINT});
  EXPECT_EQ(seen.rcPaint.left, 10);
  EXPECT_EQ(seen.rcPaint.top, 5);
  EXPECT_EQ(seen.rcPaint.right, 40);
  EXPECT_EQ(seen.rcPaint.bottom, 25);
  HEADLESS::IMAGE image = HEADLESS::Capture(top);
  EXPECT_EQ(image.At(12, 12), RED);
  EXPECT_NE(image.At(50, 50), RED);

  Log().clear();
  // Nothing is left to update after the paint above, so this sends no message. The invalidation
  // that follows is cancelled by ValidateRect before the pump can see it.
  UpdateWindow(top);
  InvalidateRect(top, nullptr, TRUE);
  ValidateRect(top, nullptr);
  HEADLESS::PumpMessages();
  EXPECT_TRUE(Messages(top, {WM_PAINT}).empty());

  ShowWindow(top, SW_HIDE);
  // Invalidating a hidden window succeeds but must not produce a paint.
  EXPECT_TRUE(InvalidateRect(top, nullptr, TRUE));
  HEADLESS::PumpMessages();
  EXPECT_TRUE(Messages(top, {WM_PAINT}).empty());
}

TEST_F(PAINTING, BeginPaintErasesFirstWhenAskedAndReportsAnUnansweredErase) {
  HWND top = ShownTop();
  HEADLESS::PumpMessages();
  PAINTSTRUCT seen{};
  bool answerErase = false;
  Hook() = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
    // The comma expression stores 0 and returns true: the message is handled, but the window says
    // it did not erase.
    if (message == WM_ERASEBKGND && !answerErase) return result = 0, true;
    if (message != WM_PAINT) return false;
    // The comma makes BeginPaint run and fill seen before EndPaint receives its address.
    EndPaint(window, (BeginPaint(window, &seen), &seen));
    return true;
  };
  // Erase is passed to InvalidateRect and Answer decides whether the erase is left to default
  // processing. Messages is the expected log, and FErase is what BeginPaint should report: TRUE
  // only if an erase was asked for and not answered.
  struct CASE {
    BOOL Erase;
    bool Answer;
    std::vector<UINT> Messages;
    BOOL FErase;
  };
  // WM_PAINT is logged ahead of WM_ERASEBKGND because the erase is sent from inside BeginPaint,
  // while the paint is being handled.
  const CASE cases[] = {
      {FALSE, false, {WM_PAINT}, FALSE},
      {TRUE, true, {WM_PAINT, WM_ERASEBKGND}, FALSE},
      {TRUE, false, {WM_PAINT, WM_ERASEBKGND}, TRUE},
  };
  for (const CASE& c : cases) {
    answerErase = c.Answer;
    Log().clear();
    InvalidateRect(top, nullptr, c.Erase);
    HEADLESS::PumpMessages();
    EXPECT_EQ(Messages(top, {WM_PAINT, WM_ERASEBKGND}), c.Messages);
    EXPECT_EQ(seen.fErase, c.FErase);
  }
}

TEST_F(PAINTING, ResizingKeepsTheSurfaceContentsWhereTheyFit) {
  HWND top = ShownTop({0, 0, 116, 139});  // client 100 x 100
  HEADLESS::PumpMessages();
  // Validates without drawing, so that a repaint cannot cover the plotted pixels whose survival is
  // being checked.
  Hook() = [](HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message != WM_PAINT) return false;
    ValidateRect(window, nullptr);
    return true;
  };
  HDC dc = GetDC(top);
  // (5, 5) fits both sizes, while (90, 90) falls outside once the client height drops to 50.
  Plot(dc, {{5, 5}, {90, 90}}, RED);
  MoveWindow(top, 0, 0, 216, 89, FALSE);  // client 200 x 50
  Plot(dc, {{150, 10}}, BLUE);              // an outstanding DC follows the new surface
  ReleaseDC(top, dc);
  HEADLESS::PumpMessages();
  HEADLESS::IMAGE image = HEADLESS::Capture(top);
  EXPECT_EQ(image.Width, 200);
  EXPECT_EQ(image.Height, 50);
  EXPECT_EQ(image.At(5, 5), RED);
  EXPECT_EQ(image.At(150, 10), BLUE);
  // Growing back to 100 x 100 must not bring the old red pixel back; the regained part starts at
  // 0.
  MoveWindow(top, 0, 0, 116, 139, FALSE);
  EXPECT_EQ(HEADLESS::Capture(top).At(90, 90), COLORREF(0));  // cut off by the shrink
}

TEST_F(PAINTING, AClipChildrenParentDrawingOverAChildGetsTheChildRepainted) {
  HWND top = ShownTop();
  HWND parent = MakeChild(top, 1, {0, 0, 200, 200}, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = MakeChild(parent, 2, {50, 50, 100, 100});
  HWND aside = MakeChild(parent, 3, {150, 150, 190, 190});
  HEADLESS::PumpMessages();
  PAINTSTRUCT paint;
  Log().clear();
  // The rectangle lies wholly within child (50 to 100) and does not touch aside (150 to 190), so
  // only child may be painted again.
  RECT inside{60, 60, 70, 70};
  InvalidateRect(parent, &inside, TRUE);  // the child is not invalidated with it...
  HDC dc = BeginPaint(parent, &paint);  // ...but painted again once the erase covered it
  EndPaint(parent, &paint);
  HEADLESS::PumpMessages();
  EXPECT_EQ(Messages(child, {WM_PAINT}).size(), 1u);
  EXPECT_TRUE(Messages(aside, {WM_PAINT}).empty());

  Log().clear();
  dc = GetDC(parent);
  // Here the drawing goes through GetDC, with no update region or erase involved. A single pixel
  // over the child is enough to get it repainted.
  Plot(dc, {{60, 60}}, RED);
  ReleaseDC(parent, dc);
  HEADLESS::PumpMessages();
  EXPECT_EQ(Messages(child, {WM_PAINT}).size(), 1u);
  EXPECT_TRUE(Messages(aside, {WM_PAINT}).empty());
}

TEST_F(PAINTING, AWindowResizedWhileHiddenShowsItsNewPaintWhenShownAgain) {
  // The top paints nothing over its child and keeps its erase for itself (as a window that
  // paints from a bitmap does), so nothing but the child's own paint covers the child's pixels.
  COLORREF colour = RED;
  HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, {0, 0, 116, 139});
  HWND child = MakeChild(top, 1, {10, 10, 40, 40});
  Hook() = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
    // Returns 1 as the erase result without drawing, so the top window leaves its surface
    // untouched.
    if (message == WM_ERASEBKGND && window == top) return result = 1, true;
    if (message != WM_PAINT) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (window == child) {
      HBRUSH brush = CreateSolidBrush(colour);
      // Fills only the invalidated part, so a child that was not fully invalidated would keep old
      // pixels and show them in the capture.
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
    }
    EndPaint(window, &paint);
    return true;
  };
  ShowWindow(top, SW_SHOW);
  HEADLESS::PumpMessages();
  ASSERT_EQ(HEADLESS::Capture(top).At(20, 20), RED);

  ShowWindow(top, SW_HIDE);
  colour = BLUE;
  // The first round grows the client area and expects blue; the second shrinks it and expects red.
  // The 16 and 39 added below are the frame's width and height.
  for (SIZE client : {SIZE{200, 150}, SIZE{100, 100}}) {
    MoveWindow(top, 0, 0, client.cx + 16, client.cy + 39, TRUE);
    ShowWindow(top, SW_SHOW);
    HEADLESS::PumpMessages();
    HEADLESS::IMAGE image = HEADLESS::Capture(top);
    EXPECT_EQ(image.Width, client.cx);
    EXPECT_EQ(image.At(20, 20), colour);
    ShowWindow(top, SW_HIDE);
    // The colour changes between rounds, so pixels left over from the previous one fail the check.
    colour = RED;
  }
}

}  // namespace
}  // namespace USER_TESTS
