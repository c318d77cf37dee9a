// What the main window shows when the program has started: the panel, the line y = x on the
// graph with its grid, axes and legend, and the value table.
#include <tests/app/app_fixture.h>

#include <tests/support/places.h>
#include <winapi/strings.h>

namespace APP_TESTS {
namespace {

using namespace main_window;
using WINAPI::STRINGS::GetText;

TEST_F(MainWindowTest, StartsWithTheLineYEqualsXAndItsTable) {
  Then([] {
    RECT client{};
    GetClientRect(State.MainForm, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(HEADLESS::Native(State.MainForm)->Title,
              "Введите выражение или \"help\" или \"exit\"");
    EXPECT_EQ(GetText(State.ExpressionEdit), "x");
    EXPECT_EQ(Table(), "x\r\n  -1\t-1\r\n  0\t0\r\n  1\t1\r\n\r\n");
    EXPECT_EQ(GetFocus(), State.ExpressionEdit);
    ExpectViewConsistent();
    EXPECT_EQ(State.GraphBitmap.Width, 300);

    const GRAPH_IMAGE graph = Graph();
    EXPECT_EQ(graph.At(100, 100), BACKGROUND);
    EXPECT_EQ(graph.At(220, 240), BACKGROUND);
    // y = x: the dot of column i is centred on row 300 - i.
    for (const int column : {80, 100, 120, 200, 230}) {
      EXPECT_EQ(graph.At(column, 300 - column), OLIVE) << column;
      EXPECT_EQ(graph.At(column, 300 - column - 3), BACKGROUND) << column;
    }
    // Axes through the centre, over the curve.
    for (const int at : {100, 200}) {
      EXPECT_EQ(graph.At(150, at), BLACK) << at;
      EXPECT_EQ(graph.At(at, 150), BLACK) << at;
    }
    EXPECT_EQ(graph.At(149, 100), BACKGROUND);
    EXPECT_EQ(graph.At(100, 151), BACKGROUND);
    // Dotted grid lines at 50 and 250, clear of labels and curve in these stretches.
    for (const int line : {50, 250}) {
      EXPECT_GT(graph.Count(GREY, line, 100, line, 240), 20) << line;
      EXPECT_EQ(graph.Count(GREY, line + 1, 100, line + 1, 240), 0) << line;
      EXPECT_GT(graph.Count(GREY, 180, line, 240, line), 10) << line;
      EXPECT_EQ(graph.Count(GREY, 180, line + 1, 240, line + 1), 0) << line;
    }
    // Labels along the top and the left edge, in the 44-pixel font.
    ExpectText(graph, 152, 2, "0", BLACK, 40);
    ExpectText(graph, 252, 13, "1", BLACK, 40);
    ExpectText(graph, 2, 52, "1", BLACK, 40);
    EXPECT_EQ(graph.At(150, 1), BLACK);
    // The legend "x" in olive in the bottom-left corner.
    ExpectText(graph, 0, 289, "x", OLIVE);
  });
  RunProgram();
  EXPECT_TRUE(HEADLESS::RanOutOfSteps());
}

TEST_F(MainWindowTest, PanelControlsFillTheLeftSide) {
  Then([] {
    struct PLACE {
      HWND Control;
      RECT Bounds;  // in the form's client area
    };
    const PLACE places[] = {
        {State.ExpressionEdit, {0, 0, 300, 25}}, {State.DrawButton, {0, 25, 300, 45}},
        {State.CalcButton, {0, 45, 300, 65}},    {State.PointsButton, {0, 65, 300, 85}},
        {State.TableBox, {0, 85, 300, 300}},
    };
    for (const PLACE& place : places) {
      ASSERT_EQ(GetParent(place.Control), State.MainForm) << GetText(place.Control);
      const RECT r = TEST_SUPPORT::PlaceInParent(place.Control);
      EXPECT_EQ(r.left, place.Bounds.left) << GetText(place.Control);
      EXPECT_EQ(r.top, place.Bounds.top) << GetText(place.Control);
      EXPECT_EQ(r.right - r.left, place.Bounds.right - place.Bounds.left) << GetText(place.Control);
      EXPECT_EQ(r.bottom - r.top, place.Bounds.bottom - place.Bounds.top) << GetText(place.Control);
    }
    EXPECT_EQ(GetText(State.DrawButton), "Нарисовать!");
    EXPECT_EQ(GetText(State.CalcButton), "Вычислить выражение... (&C)");
    EXPECT_EQ(GetText(State.PointsButton), "Отметить точки... (&P)");
    EXPECT_FALSE(IsWindowVisible(calc_window::State.Form));
    EXPECT_FALSE(IsWindowVisible(points_window::State.Form));
  });
  RunProgram();
}

TEST_F(MainWindowTest, TableBoxIsReadOnlyAndReachedWithAltT) {
  Then([] {
    HEADLESS::PressKey('T', HEADLESS::ALT);
    HEADLESS::TypeText("123");
  });
  Then([] {
    EXPECT_EQ(GetFocus(), State.TableBox);
    EXPECT_EQ(Table(), "x\r\n  -1\t-1\r\n  0\t0\r\n  1\t1\r\n\r\n");
    EXPECT_EQ(GetText(State.ExpressionEdit), "x");
    HEADLESS::PressKey('A', HEADLESS::CONTROL);
    HEADLESS::PressKey('C', HEADLESS::CONTROL);
  });
  Then([] { EXPECT_EQ(HEADLESS::Clipboard(), Table()); });
  RunProgram();
}

TEST_F(MainWindowTest, ExitEndsTheMessageLoop) {
  Then([] { Enter("exit"); });
  Then([] { ADD_FAILURE() << "the loop went on after \"exit\""; });
  RunProgram();
  EXPECT_FALSE(HEADLESS::RanOutOfSteps());
  EXPECT_FALSE(IsWindow(State.MainForm));
}

TEST_F(MainWindowTest, CloseBoxEndsTheProgramWhateverWindowIsInFront) {
  Then([] { HEADLESS::PressKey('C', HEADLESS::ALT); });
  Then([] {
    EXPECT_TRUE(IsWindowVisible(calc_window::State.Form));
    HEADLESS::PressCloseBox(State.MainForm);
  });
  Then([] { ADD_FAILURE() << "the loop went on after the close box"; });
  RunProgram();
  EXPECT_FALSE(HEADLESS::RanOutOfSteps());
  EXPECT_FALSE(IsWindow(State.MainForm));
}

// The close box of the main window ends the program also while an error box is open over the
// calculator or the points window: one shown in the middle of a calculation, one shown for an
// evaluation error that left the Accept. The fixture then finds every engine block returned.
void ExpectCloseBoxEndsTheProgramOverAnErrorBox(std::function<void()> raiseTheBox) {
  Then(std::move(raiseTheBox));
  Then([] {
    ASSERT_TRUE(BoxOpen());
    HEADLESS::PressCloseBox(State.MainForm);
  });
  Then([] { ADD_FAILURE() << "the loop went on after the close box"; });
  RunProgram();
  EXPECT_FALSE(IsWindow(State.MainForm));
}

void TypeInto(UINT openKey, std::string_view text, UINT commandKey, unsigned modifiers) {
  HEADLESS::PressKey(openKey, HEADLESS::ALT);
  Retype(text);
  HEADLESS::PressKey(commandKey, modifiers);
}

TEST_F(MainWindowTest, CloseBoxEndsTheProgramOverTheCalculatorsParseErrorBox) {
  ExpectCloseBoxEndsTheProgramOverAnErrorBox(
      [] { TypeInto('C', "1 2 (x", VK_RETURN, HEADLESS::NONE); });
}

TEST_F(MainWindowTest, CloseBoxEndsTheProgramOverThePointsWindowsEvaluationErrorBox) {
  ExpectCloseBoxEndsTheProgramOverAnErrorBox(
      [] { TypeInto('P', "1 2\r\nsqrt(-1) 1", 'A', HEADLESS::ALT); });
}

}  // namespace
}  // namespace APP_TESTS
