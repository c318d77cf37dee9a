#include <tests/app/app_fixture.h>

#include <engine/storage_pool.h>
#include <func_graph/axes.h>
#include <tests/support/picture.h>
#include <winapi/strings.h>

#include <algorithm>
#include <cmath>

namespace APP_TESTS {

namespace FORMS = WINAPI::FORMS;
using namespace main_window;

COLORREF GRAPH_IMAGE::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return CLR_INVALID;
  return Client.At(Origin.x + x, Origin.y + y);
}

int GRAPH_IMAGE::Count(COLORREF colour, int x0, int y0, int x1, int y1) const {
  int count = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) count += At(x, y) == colour ? 1 : 0;
  }
  return count;
}

void MainWindowTest::SetUp() {
  if (FORMS::NextIndex != 0) {
    GTEST_SKIP() << "needs a process of its own: run it through ctest or alone with --gtest_filter";
  }
  storage_pool::Configure();
  HEADLESS::Install();
  FUNC_GRAPH::Start();
  CreateMainWindow();
}

void MainWindowTest::TearDown() {
  if (IsSkipped()) return;
  if (HasFailure() && IsWindow(MainForm)) {
    const HEADLESS::IMAGE shown = HEADLESS::Capture(MainForm);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    TEST_SUPPORT::WritePng(TEST_SUPPORT::PicturePath(name), shown.Pixels.data(), shown.Width,
                           shown.Height, shown.Width);
  }
  DestroyEngineObjects();
  EXPECT_EQ(storage_pool::Report(), "") << "engine blocks left after the run";
  Finish();
}

void RunProgram() { FORMS::MessageLoop(); }

void Enter(std::string_view expression) {
  HEADLESS::PressKey('E', HEADLESS::ALT);
  Retype(expression);
  HEADLESS::PressKey(VK_RETURN);
}

void Retype(std::string_view text) {
  HEADLESS::PressKey('A', HEADLESS::CONTROL);
  if (text.empty()) {
    HEADLESS::PressKey(VK_DELETE);
  } else {
    HEADLESS::TypeText(text);
  }
}

bool BoxOpen() {
  const auto& boxes = HEADLESS::MessageBoxes();
  return !boxes.empty() && boxes.back().Open;
}

void AnswerBox(std::string_view expectedText) {
  ASSERT_TRUE(BoxOpen()) << "no message box is open";
  if (!expectedText.empty()) {
    EXPECT_EQ(HEADLESS::MessageBoxes().back().Text, expectedText);
  }
  EXPECT_EQ(HEADLESS::MessageBoxes().back().Caption, "ERROR");
  HEADLESS::PressKey(VK_RETURN);
}

std::string Table() { return WINAPI::STRINGS::GetText(TableBox); }

POINT ClientOf(int bitmapX, int bitmapY) {
  if (VerticalLayout) return {bitmapX, bitmapY + PanelHeight};
  return {bitmapX + PanelWidth, bitmapY};
}

GRAPH_IMAGE Graph() {
  return {HEADLESS::Capture(MainForm), ClientOf(0, 0), GraphBitmap.Width, GraphBitmap.Height};
}

std::pair<DWORD, DWORD> Selection(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  return {start, end};
}

void Stain(int x, int y) {
  for (int dy = 0; dy < 3; ++dy) {
    for (int dx = 0; dx < 3; ++dx) SetPixel(GraphBitmap.DC, x + dx, y + dy, MAGENTA);
  }
}

COLORREF BitmapAt(int x, int y) { return GetPixel(GraphBitmap.DC, x, y); }

void ExpectText(const GRAPH_IMAGE& graph, int x, int y, std::string_view text, COLORREF colour,
                int font) {
  WINAPI::BITMAPS::TBITMAP scratch;
  WINAPI::BITMAPS::SetSize(scratch, graph.Width, graph.Height, 32);
  SelectObject(scratch.DC, FUNC_GRAPH::LABEL_FONTS[font]);
  SetBkColor(scratch.DC, FUNC_GRAPH::BACKGROUND_COLOR);
  SetTextColor(scratch.DC, colour);
  WINAPI::STRINGS::PutText(scratch.DC, x, y, text);
  const WINAPI::STRINGS::AWIDE wide = WINAPI::STRINGS::ToWide(text);
  SIZE cell{};
  ASSERT_TRUE(GetTextExtentPoint32W(scratch.DC, wide.Text, wide.Length, &cell));
  int differing = 0, inked = 0;
  for (int row = y; row < std::min<int>(y + cell.cy, graph.Height); ++row) {
    for (int column = x; column < std::min<int>(x + cell.cx, graph.Width); ++column) {
      const COLORREF expected = GetPixel(scratch.DC, column, row);
      differing += graph.At(column, row) != expected ? 1 : 0;
      inked += expected != FUNC_GRAPH::BACKGROUND_COLOR ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 0) << "'" << text << "' draws nothing";
  EXPECT_EQ(differing, 0) << "'" << text << "' at (" << x << ", " << y << ")";
}

void ExpectLabelsInFull(const GRAPH_IMAGE& graph, const std::vector<std::string>& legend) {
  WINAPI::BITMAPS::TBITMAP alone;
  WINAPI::BITMAPS::SetSize(alone, graph.Width, graph.Height, 32);
  SelectObject(alone.DC, FUNC_GRAPH::LABEL_FONTS[7]);
  std::vector<RECT> legendBoxes;
  for (std::size_t k = 0; k < legend.size(); ++k) {
    const int top = graph.Height - 11 * int(legend.size() - k);
    legendBoxes.push_back(FUNC_GRAPH::TEXT_BOX(alone.DC, 0, top, legend[k]));
  }
  const auto meet = [](const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  const std::vector<FUNC_GRAPH::LABEL>& labels = FUNC_GRAPH::DRAWN_LABELS;
  SetBkColor(alone.DC, FUNC_GRAPH::BACKGROUND_COLOR);
  SetTextColor(alone.DC, BLACK);
  for (std::size_t n = 0; n < labels.size(); ++n) {
    const FUNC_GRAPH::LABEL& label = labels[n];
    SelectObject(alone.DC, FUNC_GRAPH::LABEL_FONTS[label.Font]);
    WINAPI::STRINGS::PutText(alone.DC, label.X, label.Y, label.Text);
    int differing = 0;
    for (int row = label.Box.top; row < label.Box.bottom; ++row) {
      for (int column = label.Box.left; column < label.Box.right; ++column) {
        differing += graph.At(column, row) != GetPixel(alone.DC, column, row) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0) << "label '" << label.Text << "' at (" << label.X << ", " << label.Y
                            << ")";
    for (std::size_t m = n + 1; m < labels.size(); ++m) {
      EXPECT_FALSE(meet(label.Box, labels[m].Box)) << label.Text << " and " << labels[m].Text;
    }
    for (std::size_t k = 0; k < legend.size(); ++k) {
      EXPECT_FALSE(meet(label.Box, legendBoxes[k])) << label.Text << " and " << legend[k];
    }
  }
}

void ExpectViewConsistent() {
  EXPECT_EQ(View.Width, GraphBitmap.Width);
  EXPECT_EQ(View.Height, GraphBitmap.Height);
  EXPECT_TRUE(std::isfinite(View.ScaleX) && View.ScaleX > 0) << double(View.ScaleX);
  EXPECT_TRUE(std::isfinite(View.ScaleY) && View.ScaleY > 0) << double(View.ScaleY);
  EXPECT_TRUE(std::isfinite(View.CenterX) && std::isfinite(View.CenterY));
  RECT client{};
  GetClientRect(MainForm, &client);
  if (client.right == 0 || client.bottom == 0) return;
  if (VerticalLayout) {
    EXPECT_EQ(GraphBitmap.Width, client.right);
    EXPECT_EQ(GraphBitmap.Height, client.bottom - PanelHeight);
  } else {
    EXPECT_EQ(GraphBitmap.Width, client.right - PanelWidth);
    EXPECT_EQ(GraphBitmap.Height, client.bottom);
  }
}

}  // namespace APP_TESTS
