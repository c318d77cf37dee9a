/*
 * Tests press keys into the headless desktop and then compare pixels from three places: a capture
 * of the main form, the graph bitmap behind it, and scratch bitmaps on which the expected text is
 * drawn afresh with the program's own fonts. Helpers that touch the window go through the shared
 * main_window::State, so they work only between SetUp and TearDown. GRAPH_IMAGE ties the two
 * coordinate systems together by shifting bitmap positions to the graph's place in the client
 * area.
 */
#include <tests/app/app_fixture.h>

#include <engine/storage_pool.h>
#include <func_graph/axes.h>
#include <tests/support/picture.h>
#include <winapi/strings.h>

#include <png.h>

#include <algorithm>
#include <cmath>

namespace APP_TESTS {

namespace FORMS = WINAPI::FORMS;
using namespace main_window;

COLORREF GRAPH_IMAGE::At(int x, int y) const {
  // CLR_INVALID equals no real colour, so pixels outside the graph never count as a match in
  // Count, and the panel beside the graph cannot be read by mistake.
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
  // A nonzero index means that forms were already registered in this process. GTEST_SKIP returns
  // from SetUp at once, so nothing below is started a second time.
  if (FORMS::State.NextIndex != 0) {
    GTEST_SKIP() << "needs a process of its own: run it through ctest or alone with --gtest_filter";
  }
  storage_pool::Configure();
  HEADLESS::Install();
  FUNC_GRAPH::Start();
  CreateMainWindow();
}

void MainWindowTest::TearDown() {
  // GoogleTest calls TearDown even after a skip in SetUp, when this test has created nothing to
  // release.
  if (IsSkipped()) return;
  // The picture has to be taken while the form still exists, hence before the teardown below, and
  // a test may itself have closed the form. A failure of the block check further down comes too
  // late to get a picture.
  if (HasFailure() && IsWindow(State.MainForm)) {
    const HEADLESS::IMAGE shown = HEADLESS::Capture(State.MainForm);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    TEST_SUPPORT::WritePng(TEST_SUPPORT::PicturePath(name), shown.Pixels.data(), shown.Width,
                           shown.Height, shown.Width);
  }
  DestroyEngineObjects();
  // EXPECT rather than ASSERT, so that Finish still runs when blocks are left.
  EXPECT_EQ(storage_pool::Report(), "") << "engine blocks left after the run";
  Finish();
}

void RunProgram() { FORMS::MessageLoop(); }

void Enter(std::string_view expression) {
  // Alt+E must come first: Retype types into whatever has the focus.
  HEADLESS::PressKey('E', HEADLESS::ALT);
  Retype(expression);
  HEADLESS::PressKey(VK_RETURN);
}

void Retype(std::string_view text) {
  HEADLESS::PressKey('A', HEADLESS::CONTROL);
  // Typing an empty text would send no key and leave the selected text standing.
  if (text.empty()) {
    HEADLESS::PressKey(VK_DELETE);
  } else {
    HEADLESS::TypeText(text);
  }
}

bool BoxOpen() {
  const auto& boxes = HEADLESS::MessageBoxes();
  // Answered boxes stay in the list with Open cleared, so only the newest entry tells whether one
  // is waiting.
  return !boxes.empty() && boxes.back().Open;
}

void AnswerBox(std::string_view expectedText) {
  // Guards the back() calls below against an empty list. ASSERT leaves only this function; the
  // calling step goes on.
  ASSERT_TRUE(BoxOpen()) << "no message box is open";
  if (!expectedText.empty()) {
    EXPECT_EQ(HEADLESS::MessageBoxes().back().Text, expectedText);
  }
  // Checked even when no text is given. A mismatch here or above does not stop the Enter below, so
  // the box is closed and later steps can run.
  EXPECT_EQ(HEADLESS::MessageBoxes().back().Caption, "ERROR");
  HEADLESS::PressKey(VK_RETURN);
}

std::string Table() { return WINAPI::STRINGS::GetText(State.TableBox); }

// The panel lies above the graph in the vertical layout and to its left otherwise. With a panel of
// 80, bitmap pixel (10, 20) is at client (10, 100) or (90, 20).
POINT ClientOf(int bitmapX, int bitmapY) {
  if (State.VerticalLayout) return {bitmapX, bitmapY + State.PanelHeight};
  return {bitmapX + State.PanelWidth, bitmapY};
}

GRAPH_IMAGE Graph() {
  return {HEADLESS::Capture(State.MainForm), ClientOf(0, 0), State.GraphBitmap.Width,
          State.GraphBitmap.Height};
}

std::pair<DWORD, DWORD> Selection(HWND edit) {
  DWORD start = 0, end = 0;
  // The positions come back through the pointers because the message's return value has just 16
  // bits for each, too few for very long texts. Equal positions mean a caret without a selection.
  SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  return {start, end};
}

void Stain(int x, int y) {
  // (x, y) is the top left corner: Stain(100, 100) covers 100 to 102 both ways, with (101, 101) in
  // the middle.
  for (int dy = 0; dy < 3; ++dy) {
    for (int dx = 0; dx < 3; ++dx) SetPixel(State.GraphBitmap.DC, x + dx, y + dy, MAGENTA);
  }
}

COLORREF BitmapAt(int x, int y) { return GetPixel(State.GraphBitmap.DC, x, y); }

void ExpectText(const GRAPH_IMAGE& graph, int x, int y, std::string_view text, COLORREF colour,
                int font) {
  WINAPI::BITMAPS::TBITMAP scratch;
  // As large as the graph, so that the same coordinates serve both and text is cut off at the same
  // edges.
  WINAPI::BITMAPS::SetSize(scratch, graph.Width, graph.Height, 32);
  SelectObject(scratch.DC, FUNC_GRAPH::LABEL_FONTS[font]);
  SetBkColor(scratch.DC, FUNC_GRAPH::BACKGROUND_COLOR);
  SetTextColor(scratch.DC, colour);
  WINAPI::STRINGS::PutText(scratch.DC, x, y, text);
  const WINAPI::STRINGS::AWIDE wide = WINAPI::STRINGS::ToWide(text);
  SIZE cell{};
  ASSERT_TRUE(GetTextExtentPoint32W(scratch.DC, wide.Text, wide.Length, &cell));
  int differing = 0, inked = 0;
  // The cell is clipped to the graph: text at row 289 of a graph 300 high is compared up to row
  // 299, even if its cell is taller.
  for (int row = y; row < std::min<int>(y + cell.cy, graph.Height); ++row) {
    for (int column = x; column < std::min<int>(x + cell.cx, graph.Width); ++column) {
      const COLORREF expected = GetPixel(scratch.DC, column, row);
      differing += graph.At(column, row) != expected ? 1 : 0;
      inked += expected != FUNC_GRAPH::BACKGROUND_COLOR ? 1 : 0;
    }
  }
  // Without ink the comparison below would prove nothing, as plain background would match plain
  // background.
  EXPECT_GT(inked, 0) << "'" << text << "' draws nothing";
  EXPECT_EQ(differing, 0) << "'" << text << "' at (" << x << ", " << y << ")";
}

void ExpectLabelsInFull(const GRAPH_IMAGE& graph, const std::vector<std::string>& legend) {
  WINAPI::BITMAPS::TBITMAP alone;
  WINAPI::BITMAPS::SetSize(alone, graph.Width, graph.Height, 32);
  SelectObject(alone.DC, FUNC_GRAPH::LABEL_FONTS[7]);
  std::vector<RECT> legendBoxes;
  for (std::size_t k = 0; k < legend.size(); ++k) {
    // The last line ends at the bottom edge: three lines in a graph 300 high start at rows 267,
    // 278 and 289.
    const int top = graph.Height - 11 * int(legend.size() - k);
    legendBoxes.push_back(FUNC_GRAPH::TEXT_BOX(alone.DC, 0, top, legend[k]));
  }
  const auto meet = [](const RECT& a, const RECT& b) {
    // Right and bottom are exclusive, so boxes that merely touch, such as columns 0 to 10 and 10
    // to 20, do not meet.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  // This list belongs to the latest overlay, so `graph` has to be captured from that same drawing.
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
    // Starting at n + 1 tests each pair once and never a label against itself.
    for (std::size_t m = n + 1; m < labels.size(); ++m) {
      EXPECT_FALSE(meet(label.Box, labels[m].Box)) << label.Text << " and " << labels[m].Text;
    }
    for (std::size_t k = 0; k < legend.size(); ++k) {
      EXPECT_FALSE(meet(label.Box, legendBoxes[k])) << label.Text << " and " << legend[k];
    }
  }
}

void ExpectViewConsistent() {
  EXPECT_EQ(State.View.Width, State.GraphBitmap.Width);
  EXPECT_EQ(State.View.Height, State.GraphBitmap.Height);
  const FUNC_GRAPH::GRAPH_VIEW& view = State.View;
  EXPECT_TRUE(std::isfinite(view.ScaleX) && view.ScaleX > 0) << double(view.ScaleX);
  EXPECT_TRUE(std::isfinite(view.ScaleY) && view.ScaleY > 0) << double(view.ScaleY);
  EXPECT_TRUE(std::isfinite(view.CenterX) && std::isfinite(view.CenterY));
  RECT client{};
  GetClientRect(State.MainForm, &client);
  // An empty client area, as in a minimized window, has no room for the panel, and the
  // subtractions below would give sizes the bitmap cannot have.
  if (client.right == 0 || client.bottom == 0) return;
  if (State.VerticalLayout) {
    EXPECT_EQ(State.GraphBitmap.Width, client.right);
    EXPECT_EQ(State.GraphBitmap.Height, client.bottom - State.PanelHeight);
  } else {
    EXPECT_EQ(State.GraphBitmap.Width, client.right - State.PanelWidth);
    EXPECT_EQ(State.GraphBitmap.Height, client.bottom);
  }
}

std::vector<std::uint32_t> GraphPixels() {
  const auto& bitmap = main_window::State.GraphBitmap;
  const auto* bits = static_cast<const std::uint32_t*>(bitmap.Bits);
  std::vector<std::uint32_t> pixels;
  // The rows lie bottom-up in memory, so the last one is copied first. At 32 bits per pixel rows
  // have no padding, and row y starts at y * Width.
  for (int y = bitmap.Height - 1; y >= 0; --y) {
    pixels.insert(pixels.end(), bits + std::ptrdiff_t(y) * bitmap.Width,
                  bits + std::ptrdiff_t(y + 1) * bitmap.Width);
  }
  return pixels;
}

std::vector<std::uint32_t> DecodePng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::uint32_t> pixels;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return pixels;
  image.format = PNG_FORMAT_BGRA;
  // The size macro depends on the format set above and counts bytes, four to a pixel.
  pixels.resize(PNG_IMAGE_SIZE(image) / 4);
  // A PNG that breaks off while decoding gives an empty result too, not a half-filled one.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  // BGRA bytes read as little-endian words are 0xAARRGGBB; clearing the alpha makes them
  // comparable with GraphPixels.
  for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

}  // namespace APP_TESTS
