// The graph as vendrix-render draws it, recorded while it is drawn: the recording played onto a
// fresh bitmap gives the graph bitmap pixel for pixel, for the pictures the render tests draw.
// Each case needs a process of its own (the framework keeps its registry): ctest runs each
// instance alone.
#include <app/main_window.h>
#include <app/points_window.h>
#include <engine/storage_pool.h>
#include <func_graph/axes.h>
#include <platform/gdi/recording.h>
#include <platform/headless/headless.h>
#include <winapi/bitmaps.h>
#include <winapi/forms.h>
#include <winapi/strings.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

// Points separates two ways of running a case: when it holds text, the pictures come from keys
// pressed in the message loop, not from the start options.
struct RENDER_CASE {
  std::string Name;
  std::string Text;
  int Width = 300;
  int Height = 300;
  Float_80 CenterX = 0, CenterY = 0, ScaleX = 100, ScaleY = 100;
  std::optional<std::string> Points = std::nullopt;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RENDER_CASE; without it a failing case is printed as raw bytes.
void PrintTo(const RENDER_CASE& c, std::ostream* out) { *out << c.Name; }

const RENDER_CASE CASES[] = {
    {"StartUp", "x"},
    {"ThreeCurvesWide", "sin(x) x^2/4 cos(3*x)", 1200, 500},
    {"Empty", ""},
    {"Help", "help"},
    {"PolesAndAView", "1/x tg(x) sqrt(x)", 640, 300, 2.5, -1, 37, 12.5},
    {"EightCurvesAllStyles", "x x+1 x+2 x+3 x+4 x+5 x+6 x+7", 400, 400},
    {"Points", "x^2", 300, 300, 0, 0, 100, 100, "0 0\r\n\r\n1 1\r\n-0.5 2"},
};

// The step queues itself again only after it has answered a box, so the chain ends at the first
// step that finds none open.
void AnswerBoxes() {
  HEADLESS::AddStep([] {
    const auto& boxes = HEADLESS::MessageBoxes();
    if (boxes.empty() || !boxes.back().Open) return;
    HEADLESS::PressKey(VK_RETURN);
    AnswerBoxes();
  });
}

class Replay : public ::testing::TestWithParam<RENDER_CASE> {};

TEST_P(Replay, GivesTheGraphBitmapExactly) {
  const RENDER_CASE& c = GetParam();
  storage_pool::Configure();
  HEADLESS::Install({.WindowPixels = false});
  FUNC_GRAPH::Start();
  ASSERT_TRUE(FUNC_GRAPH::LabelFontsFound());
  main_window::START_OPTIONS start;
  start.GraphWidth = c.Width;
  start.GraphHeight = c.Height;
  start.CenterX = c.CenterX;
  start.CenterY = c.CenterY;
  start.ScaleX = c.ScaleX;
  start.ScaleY = c.ScaleY;
  // Left unset for the points and help cases, whose text is put into the edit control further
  // down.
  start.Text = c.Points || c.Text == "help" ? std::optional<std::string>() : c.Text;
  // Recording starts from this callback, before CreateMainWindow returns, so drawing done while
  // the window is being made is recorded too. A failed ASSERT here leaves only the lambda; the
  // test body goes on.
  start.GraphMade = [](HDC graph) { ASSERT_TRUE(PLATFORM::GDI::StartRecording(graph)); };
  AnswerBoxes();
  main_window::CreateMainWindow(start);
  if (c.Points) {
    WINAPI::STRINGS::SetText(main_window::State.ExpressionEdit, c.Text);
    WINAPI::STRINGS::SetText(points_window::State.Edit, *c.Points);
    // Queued, not pressed here, so the keys arrive when the loop runs and both texts are already
    // in place.
    HEADLESS::AddStep([] {
      HEADLESS::PressKey('P', HEADLESS::ALT);
      HEADLESS::PressKey('A', HEADLESS::ALT);
    });
  } else if (c.Text == "help") {
    // The start-up picture, with the help typed over it.
    WINAPI::STRINGS::SetText(main_window::State.ExpressionEdit, "x");
    // Draws x at once, so the help typed next goes over an existing picture.
    main_window::DrawCommand();
    WINAPI::STRINGS::SetText(main_window::State.ExpressionEdit, "help");
    HEADLESS::AddStep([] { HEADLESS::PressKey(VK_RETURN); });
  }
  WINAPI::FORMS::MessageLoop();
  // The list keeps boxes that were already closed, so one that AnswerBoxes dismissed still fails
  // the test.
  EXPECT_TRUE(HEADLESS::MessageBoxes().empty());

  // A reference to the live bitmap, not a copy, so the comparison has to come before the teardown
  // below.
  const WINAPI::BITMAPS::TBITMAP& graph = main_window::State.GraphBitmap;
  const std::optional<PLATFORM::GDI::RECORDING> recording =
      PLATFORM::GDI::StopRecording(graph.DC);
  ASSERT_TRUE(recording);
  EXPECT_TRUE(recording->Complete);
  WINAPI::BITMAPS::TBITMAP played;
  WINAPI::BITMAPS::SetSize(played, graph.Width, graph.Height, 32);
  ASSERT_TRUE(PLATFORM::GDI::PlayRecording(played.DC, *recording));
  // Rows of 32-bit pixels need no padding, so one memcmp covers the picture: 300 by 300 gives
  // 360000 bytes.
  const std::size_t bytes = std::size_t(graph.Width) * std::size_t(graph.Height) * 4;
  EXPECT_EQ(std::memcmp(played.Bits, graph.Bits, bytes), 0);

  main_window::DestroyEngineObjects();
  EXPECT_EQ(storage_pool::Report(), "");
  main_window::Finish();
}

// The name becomes the last part of the test's name, so names in CASES must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(RenderCases, Replay, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
