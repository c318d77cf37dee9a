// Mouse pan and zoom on the graph, the panel border dragged between the two layouts, and the
// user resizing or minimising the main window.
#include <tests/app/app_fixture.h>

#include <func_graph/axes.h>
#include <func_graph/view.h>
#include <platform/input.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace APP_TESTS {
namespace {

using namespace main_window;

constexpr Float_80 ZOOM = 1.2L;

// Move, press, the moves in order, release.
void DragThrough(MOUSE_BUTTON button, std::initializer_list<POINT> points) {
  HEADLESS::MoveMouse(State.MainForm, points.begin()->x, points.begin()->y);
  HEADLESS::PressButton(button);
  for (auto p = points.begin() + 1; p != points.end(); ++p) {
    HEADLESS::MoveMouse(State.MainForm, p->x, p->y);
  }
  HEADLESS::ReleaseButton(button);
}

TEST_F(MainWindowTest, LeftDragMovesTheGraphWithTheCursor) {
  Then([] {
    HEADLESS::Drag(State.MainForm, ClientOf(150, 150), ClientOf(200, 150), MOUSE_BUTTON::LEFT, 1);
  });
  Then([] {
    EXPECT_EQ(State.View.CenterX, -0.5L);
    EXPECT_EQ(State.View.CenterY, 0.0L);
    EXPECT_EQ(State.View.ScaleX, 100.0L);
    EXPECT_FALSE(State.LeftDrag);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), State.MainForm);
    EXPECT_EQ(Table(), "x\r\n  -2\t-2\r\n  -1\t-1\r\n  0\t0\r\n\r\n");
    const GRAPH_IMAGE graph = Graph();
    EXPECT_EQ(graph.At(200, 100), BLACK);  // the y axis followed the cursor
    EXPECT_EQ(graph.At(150, 100), BACKGROUND);
    EXPECT_EQ(graph.At(250, 100), OLIVE);  // x = 0.5 at column 250
    // A drag in several steps keeps the grabbed point under the cursor.
    HEADLESS::Drag(State.MainForm, ClientOf(200, 150), ClientOf(100, 250), MOUSE_BUTTON::LEFT, 7);
  });
  Then([] {
    EXPECT_NEAR(double(State.View.CenterX), 0.5, 1e-15);
    EXPECT_NEAR(double(State.View.CenterY), 1.0, 1e-15);
    ExpectViewConsistent();
  });
  RunProgram();
}

// The form's class takes double clicks, so the second of two quick presses at one place comes
// as WM_LBUTTONDBLCLK: it starts a drag all the same.
TEST_F(MainWindowTest, SecondQuickDragFromTheSamePlaceMovesTheGraphToo) {
  Then([] {
    HEADLESS::Drag(State.MainForm, ClientOf(150, 150), ClientOf(200, 150), MOUSE_BUTTON::LEFT, 1);
    HEADLESS::Drag(State.MainForm, ClientOf(150, 150), ClientOf(200, 150), MOUSE_BUTTON::LEFT, 1);
  });
  Then([] {
    EXPECT_EQ(State.View.CenterX, -1.0L);
    EXPECT_FALSE(State.LeftDrag);
    EXPECT_EQ(GetCapture(), nullptr);
  });
  RunProgram();
}

// The same for the right button: the second quick press comes as WM_RBUTTONDBLCLK and moves
// the panel border on from where the first drag left it.
TEST_F(MainWindowTest, SecondQuickRightDragFromTheSamePlaceMovesTheBorderToo) {
  Then([] {
    DragThrough(MOUSE_BUTTON::RIGHT, {{450, 150}, {481, 150}});
    DragThrough(MOUSE_BUTTON::RIGHT, {{450, 150}, {481, 150}});
  });
  Then([] {
    EXPECT_EQ(State.PanelWidth, 331 + 31);
    EXPECT_FALSE(State.RightDrag);
    EXPECT_EQ(GetCapture(), nullptr);
  });
  RunProgram();
}

// The other button's press and release during a drag leave the drag and its capture alone.
TEST_F(MainWindowTest, RightButtonDuringALeftDragLeavesTheDragAlone) {
  Then([] {
    HEADLESS::MoveMouse(State.MainForm, ClientOf(150, 150).x, ClientOf(150, 150).y);
    HEADLESS::PressButton(MOUSE_BUTTON::LEFT);
    HEADLESS::MoveMouse(State.MainForm, ClientOf(160, 150).x, ClientOf(160, 150).y);
    HEADLESS::PressButton(MOUSE_BUTTON::RIGHT);
  });
  Then([] {
    EXPECT_TRUE(State.LeftDrag);
    EXPECT_FALSE(State.RightDrag);
    HEADLESS::ReleaseButton(MOUSE_BUTTON::RIGHT);
  });
  Then([] {
    EXPECT_TRUE(State.LeftDrag);
    EXPECT_EQ(GetCapture(), State.MainForm);
    HEADLESS::MoveMouse(State.MainForm, ClientOf(170, 150).x, ClientOf(170, 150).y);
  });
  Then([] {
    EXPECT_NEAR(double(State.View.CenterX), -0.2, 1e-15);
    EXPECT_FALSE(State.VerticalLayout);
    EXPECT_EQ(State.PanelWidth, 300);
    HEADLESS::ReleaseButton(MOUSE_BUTTON::LEFT);
  });
  Then([] {
    EXPECT_FALSE(State.LeftDrag);
    EXPECT_EQ(GetCapture(), nullptr);
  });
  RunProgram();
}

// A release outside the window ends the drag through the capture; a capture taken away ends it
// too. Either way a bare move afterwards pans nothing, for both buttons.
TEST_F(MainWindowTest, ADragEndsOnAReleaseAnywhereAndOnALostCapture) {
  static Float_80 centerX;
  static int panelWidth;
  struct CASE {
    MOUSE_BUTTON Button;
    bool TakeCaptureAway;
  };
  for (CASE c : {CASE{MOUSE_BUTTON::LEFT, false}, CASE{MOUSE_BUTTON::LEFT, true},
                 CASE{MOUSE_BUTTON::RIGHT, false}, CASE{MOUSE_BUTTON::RIGHT, true}}) {
    Then([c] {
      HEADLESS::MoveMouse(State.MainForm, ClientOf(150, 150).x, ClientOf(150, 150).y);
      HEADLESS::PressButton(c.Button);
      HEADLESS::MoveMouse(State.MainForm, ClientOf(160, 150).x, ClientOf(160, 150).y);
    });
    Then([c] {
      ASSERT_TRUE(State.LeftDrag || State.RightDrag) << int(c.Button) << c.TakeCaptureAway;
      if (c.TakeCaptureAway) {
        ReleaseCapture();
      } else {
        HEADLESS::MoveMouse(0, 0);  // off the window, above and left of it
        HEADLESS::ReleaseButton(c.Button);
      }
    });
    Then([c] {
      EXPECT_FALSE(State.LeftDrag || State.RightDrag) << c.TakeCaptureAway;
      EXPECT_EQ(GetCapture(), nullptr);
      centerX = State.View.CenterX;
      panelWidth = State.PanelWidth;
      HEADLESS::MoveMouse(State.MainForm, ClientOf(100, 100).x, ClientOf(100, 100).y);
    });
    Then([c] {
      EXPECT_EQ(State.View.CenterX, centerX) << c.TakeCaptureAway;
      EXPECT_EQ(State.PanelWidth, panelWidth);
      if (c.TakeCaptureAway) HEADLESS::ReleaseButton(c.Button);
    });
  }
  RunProgram();
}

// The horizontal wheel pans sideways, a notch as a drag of 50 pixels, tilted right showing
// what lies right; a touchpad's small steps add up; the zoom stays.
TEST_F(MainWindowTest, HorizontalWheelPansSideways) {
  Then([] {
    HEADLESS::MoveMouse(State.MainForm, ClientOf(40, 70).x, ClientOf(40, 70).y);
    HEADLESS::HorizontalWheel(1);
  });
  Then([] {
    EXPECT_EQ(State.View.CenterX, 0.5L);
    EXPECT_EQ(State.View.CenterY, 0.0L);
    EXPECT_EQ(State.View.ScaleX, 100.0L);
    EXPECT_EQ(State.View.ScaleY, 100.0L);
    EXPECT_EQ(Graph().At(100, 100), BLACK);  // the y axis moved 50 columns left
    HEADLESS::HorizontalWheel(-3);
  });
  Then([] {
    EXPECT_EQ(State.View.CenterX, -1.0L);
    for (int i = 0; i < 12; ++i) {
      PLATFORM::INPUT::MouseHorizontalWheel(State.MainForm, WHEEL_DELTA / 12, ClientOf(40, 70).x,
                                  ClientOf(40, 70).y);
    }
  });
  Then([] {
    EXPECT_NEAR(double(State.View.CenterX), -0.5, 1e-15);
    ExpectViewConsistent();
  });
  RunProgram();
}

void ExpectAnchorKept(int x, int y, Float_80 planeX, Float_80 planeY) {
  const FUNC_GRAPH::PLANE_POINT p =
      FUNC_GRAPH::PIXEL_TO_WORLD(State.View, FUNC_GRAPH::PIXEL_POINT{Float_80(x), Float_80(y)});
  EXPECT_NEAR(double(p.X), double(planeX), 1e-15);
  EXPECT_NEAR(double(p.Y), double(planeY), 1e-15);
}

TEST_F(MainWindowTest, WheelZoomsAboutTheCursorOnOneOrBothAxes) {
  Then([] {
    HEADLESS::MoveMouse(State.MainForm, ClientOf(0, 0).x, ClientOf(0, 0).y);
    HEADLESS::Wheel(1);
  });
  Then([] {
    EXPECT_EQ(State.View.ScaleX, 100 * ZOOM);
    EXPECT_EQ(State.View.ScaleY, 100 * ZOOM);
    ExpectAnchorKept(0, 0, -1.5L, 1.5L);
    ExpectViewConsistent();
    HEADLESS::Wheel(-1);
  });
  Then([] {
    EXPECT_NEAR(double(State.View.ScaleX), 100, 1e-13);
    ExpectAnchorKept(0, 0, -1.5L, 1.5L);
    // x only while the left button is held.
    HEADLESS::MoveMouse(State.MainForm, ClientOf(200, 100).x, ClientOf(200, 100).y);
    HEADLESS::PressButton(MOUSE_BUTTON::LEFT);
    HEADLESS::Wheel(1);
  });
  Then([] {
    EXPECT_NEAR(double(State.View.ScaleX), 120, 1e-13);
    EXPECT_NEAR(double(State.View.ScaleY), 100, 1e-13);
    ExpectAnchorKept(200, 100, 0.5L, 0.5L);
    HEADLESS::ReleaseButton(MOUSE_BUTTON::LEFT);
    // y only while the right button is held; no move, so the panel stays.
    HEADLESS::PressButton(MOUSE_BUTTON::RIGHT);
    HEADLESS::Wheel(1);
    HEADLESS::ReleaseButton(MOUSE_BUTTON::RIGHT);
  });
  Then([] {
    EXPECT_NEAR(double(State.View.ScaleX), 120, 1e-13);
    EXPECT_NEAR(double(State.View.ScaleY), 120, 1e-13);
    EXPECT_EQ(State.PanelWidth, 300);
    EXPECT_FALSE(State.VerticalLayout);
    // Any negative delta is one step out.
    const POINT at = ClientOf(150, 150);
    PLATFORM::INPUT::MouseWheel(State.MainForm, -1, at.x, at.y);
  });
  Then([] {
    EXPECT_NEAR(double(State.View.ScaleX), 100, 1e-13);
    EXPECT_NEAR(double(State.View.ScaleY), 100, 1e-13);
    ExpectViewConsistent();
    // The table follows the view: grid step 1 at these scales.
    EXPECT_EQ(Table().substr(0, 3), "x\r\n");
  });
  RunProgram();
}

TEST_F(MainWindowTest, NoPanOrZoomLeavesALabelCovered) {
  Then([] { Enter("x x^2 sin(x)"); });
  // Moves that are no multiple of the grid spacing, so that the labels meet one another and the
  // legend at ever new places; every tenth step zooms, two steps in and then two out.
  const POINT moves[] = {{37, 23}, {-53, 41}, {29, -67}, {71, 13},
                         {-17, -31}, {43, 59}, {-61, 7}, {11, -47}};
  for (int step = 0; step < 120; ++step) {
    const POINT move = moves[step % std::size(moves)];
    Then([step, move] {
      if (step % 10 == 9) {
        const POINT at = ClientOf(150 + move.x, 150 + move.y);
        HEADLESS::MoveMouse(State.MainForm, at.x, at.y);
        HEADLESS::Wheel(step / 10 % 4 < 2 ? 1 : -1);
      } else {
        HEADLESS::Drag(State.MainForm, ClientOf(150, 150), ClientOf(150 + move.x, 150 + move.y),
                       MOUSE_BUTTON::LEFT, 1);
      }
    });
    Then([step] {
      SCOPED_TRACE("step " + std::to_string(step));
      EXPECT_FALSE(FUNC_GRAPH::DRAWN_LABELS.empty());
      ExpectLabelsInFull(Graph(), {"x ", "x^2 ", "sin(x)"});
    });
  }
  RunProgram();
  EXPECT_TRUE(HEADLESS::RanOutOfSteps());
}

struct LAYOUT {
  bool Vertical;
  int Panel;  // PanelWidth side by side, PanelHeight stacked
  SIZE Bitmap;
};

void ExpectLayout(const LAYOUT& expected, const char* what) {
  EXPECT_EQ(State.VerticalLayout, expected.Vertical) << what;
  EXPECT_EQ(expected.Vertical ? State.PanelHeight : State.PanelWidth, expected.Panel) << what;
  EXPECT_EQ(State.GraphBitmap.Width, expected.Bitmap.cx) << what;
  EXPECT_EQ(State.GraphBitmap.Height, expected.Bitmap.cy) << what;
  ExpectViewConsistent();
  // The picture stands where the layout puts it: the y axis at the bitmap's centre column.
  const GRAPH_IMAGE graph = Graph();
  const FUNC_GRAPH::GRAPH_VIEW& view = State.View;
  const int axis = int(std::lround(double(view.Width * 0.5L - view.CenterX * view.ScaleX)));
  EXPECT_EQ(graph.At(axis, graph.Height - 30), BLACK) << what;
}

TEST_F(MainWindowTest, RightDragMovesThePanelBorderBetweenTheLayouts) {
  Then([] { DragThrough(MOUSE_BUTTON::RIGHT, {{450, 150}, {481, 150}}); });
  Then([] {
    ExpectLayout({false, 331, {269, 300}}, "31 to the right");
    // Beyond the right edge: the graph keeps 100 pixels.
    DragThrough(MOUSE_BUTTON::RIGHT, {{481, 150}, {700, 150}});
  });
  Then([] {
    ExpectLayout({false, 500, {100, 300}}, "beyond the right edge");
    EXPECT_NEAR(double(State.View.ScaleX), 100.0 / 3, 1e-12);
    // 31 down and back up in one drag: stacked, then the panel follows the cursor.
    DragThrough(MOUSE_BUTTON::RIGHT, {{550, 100}, {550, 131}, {550, 100}});
  });
  Then([] {
    ExpectLayout({true, 150, {600, 150}}, "stacked");
    RECT table{};
    GetWindowRect(State.TableBox, &table);
    EXPECT_EQ(table.bottom - table.top, 65);
    EXPECT_EQ(table.right - table.left, 600);
    DragThrough(MOUSE_BUTTON::RIGHT, {{300, 200}, {300, 400}});
  });
  Then([] {
    ExpectLayout({true, 200, {600, 100}}, "beyond the bottom edge");
    // 40 to the right: side by side again, from the saved panel width.
    DragThrough(MOUSE_BUTTON::RIGHT, {{100, 250}, {140, 250}});
  });
  Then([] {
    ExpectLayout({false, 500, {100, 300}}, "side by side again");
    // Leftwards: the panel of the current layout shrinks, to at least 100 pixels.
    DragThrough(MOUSE_BUTTON::RIGHT, {{520, 100}, {320, 100}});
  });
  Then([] {
    ExpectLayout({false, 300, {300, 300}}, "narrower panel");
    DragThrough(MOUSE_BUTTON::RIGHT, {{320, 100}, {0, 100}});
  });
  Then([] {
    ExpectLayout({false, 100, {500, 300}}, "smallest panel");
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(State.RightDrag);
  });
  RunProgram();
}

RECT WindowRect() {
  RECT r{};
  GetWindowRect(State.MainForm, &r);
  return r;
}

SIZE ClientSize() {
  RECT r{};
  GetClientRect(State.MainForm, &r);
  return {r.right, r.bottom};
}

TEST_F(MainWindowTest, UserResizeKeepsTheMinimumAndTheGraphFollows) {
  Then([] {
    RECT r = WindowRect();
    r.right = r.left + 100;
    r.bottom = r.top + 100;
    HEADLESS::ResizeWindow(State.MainForm, WMSZ_BOTTOMRIGHT, r);
  });
  Then([] {
    EXPECT_EQ(ClientSize().cx, 400);
    EXPECT_EQ(ClientSize().cy, 300);
    ExpectLayout({false, 300, {100, 300}}, "smallest window");
    EXPECT_NEAR(double(State.View.ScaleX), 100.0 / 3, 1e-12);
    // The left edge moves; the right edge stays.
    RECT r = WindowRect();
    const LONG right = r.right;
    r.left = r.right - 50;
    HEADLESS::ResizeWindow(State.MainForm, WMSZ_LEFT, r);
    Then([right] {
      EXPECT_EQ(WindowRect().right, right);
      EXPECT_EQ(ClientSize().cx, 400);
      RECT big = WindowRect();
      big.right = big.left + 1016;
      big.bottom = big.top + 739;
      HEADLESS::ResizeWindow(State.MainForm, WMSZ_BOTTOMRIGHT, big);
    });
  });
  RunProgram();
  EXPECT_EQ(ClientSize().cx, 1000);
  EXPECT_EQ(ClientSize().cy, 700);
  EXPECT_EQ(State.GraphBitmap.Width, 700);
  EXPECT_EQ(State.GraphBitmap.Height, 700);
  EXPECT_NEAR(double(State.View.ScaleX), 700.0 / 3, 1e-11);
  // 233 pixels per unit: grid lines and table rows every 0.5.
  EXPECT_EQ(Table(), "x\r\n  -1.5\t-1.5\r\n  -1\t-1\r\n  -0.5\t-0.5\r\n  0\t0\r\n  0.5\t0.5\r\n"
                     "  1\t1\r\n\r\n");
}

// The graph's pixels as one list of rows, to compare two pictures of it whole.
std::vector<COLORREF> GraphPixels() {
  const GRAPH_IMAGE graph = Graph();
  std::vector<COLORREF> pixels;
  for (int y = 0; y < graph.Height; ++y) {
    for (int x = 0; x < graph.Width; ++x) pixels.push_back(graph.At(x, y));
  }
  return pixels;
}

// With no curve to cover it, the resized graph shows the overlay on its background, as a
// fresh one would: no black of the new bitmap and no stretched copy of the old labels.
TEST_F(MainWindowTest, ResizingTheEmptyGraphShowsTheOverlayOnItsBackground) {
  static std::vector<COLORREF> resized;
  Then([] {
    Enter("");
    Stain(100, 100);
  });
  for (const LONG grow : {200, 333}) {
    Then([grow] {
      RECT r = WindowRect();
      r.right += grow;
      r.bottom += grow / 3;
      HEADLESS::ResizeWindow(State.MainForm, WMSZ_BOTTOMRIGHT, r);
    });
  }
  Then([] {
    ASSERT_EQ(State.GraphBitmap.Width, 833);
    resized = GraphPixels();
    const RECT whole{0, 0, State.GraphBitmap.Width, State.GraphBitmap.Height};
    const HBRUSH brush = CreateSolidBrush(BACKGROUND);
    FillRect(State.GraphBitmap.DC, &whole, brush);
    DeleteObject(brush);
    Enter("");
  });
  Then([] {
    EXPECT_TRUE(resized == GraphPixels()) << "the resized picture is not the fresh one";
  });
  RunProgram();
}

// A desktop that insists on a client area below the sizing rule's minimum (the form sets its
// minimum once more after the first time, and leaves the same size given again): the panel keeps
// its own minimum, nothing gets a negative size, and the controls are all there once it grows.
TEST_F(MainWindowTest, ATooSmallClientKeepsThePanelsMinimum) {
  auto insist = [](LONG width, LONG height) {
    POINT origin{0, 0};
    ClientToScreen(State.MainForm, &origin);
    PLATFORM::INPUT::Moved(State.MainForm,
                           RECT{origin.x, origin.y, origin.x + width, origin.y + height});
  };
  Then([&] { insist(40, 1); });
  Then([&] {
    EXPECT_GT(ClientSize().cx, 40);
    insist(40, 1);
  });
  Then([&] {
    EXPECT_EQ(ClientSize().cx, 40);
    EXPECT_EQ(State.PanelWidth, 100);
    EXPECT_GT(State.GraphBitmap.Width, 0);
    RECT table{};
    GetWindowRect(State.TableBox, &table);
    EXPECT_GE(table.bottom - table.top, 0);
    insist(800, 400);
  });
  RunProgram();
  EXPECT_EQ(State.PanelWidth, 100);
  for (HWND control : {State.ExpressionEdit, State.DrawButton, State.CalcButton,
                       State.PointsButton, State.TableBox}) {
    RECT r{};
    GetWindowRect(control, &r);
    EXPECT_EQ(r.right - r.left, 100);
  }
  RECT table{};
  GetWindowRect(State.TableBox, &table);
  EXPECT_EQ(table.bottom - table.top, 400 - 85);
  ExpectViewConsistent();
}

TEST_F(MainWindowTest, MinimisedWindowChangesNothing) {
  Then([] {
    POINT origin{0, 0};
    ClientToScreen(State.MainForm, &origin);
    PLATFORM::INPUT::Moved(State.MainForm, RECT{origin.x, origin.y, origin.x, origin.y});
  });
  Then([] {
    EXPECT_EQ(ClientSize().cx, 0);
    EXPECT_EQ(State.PanelWidth, 300);
    EXPECT_EQ(State.GraphBitmap.Width, 300);
    EXPECT_EQ(State.View.Width, 300);
    EXPECT_EQ(State.View.ScaleX, 100.0L);
    EXPECT_EQ(State.View.ScaleY, 100.0L);
    // The wheel and the draw command still work on the hidden graph.
    Enter("x^2");
  });
  Then([] {
    EXPECT_EQ(State.View.ScaleX, 100.0L);
    EXPECT_EQ(FunctionList().Count(), 1);
    POINT origin{0, 0};
    ClientToScreen(State.MainForm, &origin);
    PLATFORM::INPUT::Moved(State.MainForm,
                           RECT{origin.x, origin.y, origin.x + 600, origin.y + 300});
  });
  Then([] {
    ExpectLayout({false, 300, {300, 300}}, "restored");
    EXPECT_EQ(State.View.ScaleX, 100.0L);
    EXPECT_EQ(State.View.CenterX, 0.0L);
  });
  RunProgram();
}

// The greyed items of the menu being shown, in order; empty when none is shown.
std::vector<bool> ShownMenuGreying() {
  std::vector<bool> greyed;
  HWND popup = HEADLESS::OpenPopup();
  auto menu = reinterpret_cast<HMENU>(popup ? SendMessageW(popup, MN_GETHMENU, 0, 0) : 0);
  for (int i = 0; popup && i < GetMenuItemCount(menu); ++i) {
    greyed.push_back((GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED) != 0);
  }
  return greyed;
}

TEST_F(MainWindowTest, TheEditsHaveTheirContextMenuAndTheGraphNone) {
  Then([] { HEADLESS::Click(State.TableBox, 20, 20, MOUSE_BUTTON::RIGHT); });
  Then([] {
    // The read-only form, nothing selected yet: only Выделить всё applies.
    EXPECT_EQ(ShownMenuGreying(),
              (std::vector<bool>{true, true, true, true, true, false, false}));
    HEADLESS::TypeText("\xD0\xB2");  // "в": Выделить всё
  });
  Then([] {
    EXPECT_TRUE(HEADLESS::OpenPopup() == nullptr);
    DWORD start = 1, end = 0;
    SendMessageW(State.TableBox, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, DWORD(GetWindowTextLengthW(State.TableBox)));
    HEADLESS::Click(State.ExpressionEdit, 5, 5, MOUSE_BUTTON::RIGHT);
  });
  Then([] {
    EXPECT_EQ(ShownMenuGreying().size(), 7u);
    HEADLESS::PressKey(VK_ESCAPE);
  });
  Then([] {
    const POINT graph = ClientOf(150, 150);
    HEADLESS::Click(State.MainForm, graph.x, graph.y, MOUSE_BUTTON::RIGHT);
  });
  Then([] {
    EXPECT_TRUE(HEADLESS::OpenPopup() == nullptr);
    EXPECT_FALSE(State.RightDrag);
  });
  RunProgram();
}

}  // namespace
}  // namespace APP_TESTS
