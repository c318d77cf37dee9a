// The real main window (with its calculator and points windows) on a fresh headless desktop,
// driven as a user drives it: steps inject mouse and keyboard input and look at what the
// windows show once the program has handled everything. MainWindowTest creates the windows
// and, after the test, releases the engine objects and expects no block of the storage pool
// left; the helpers below work on the windows it made.
//
// The framework keeps its registry for the whole process, as in the program, so every test
// needs a process of its own; CTest runs each one alone.
#pragma once

#include <app/calc_window.h>
#include <app/main_window.h>
#include <app/points_window.h>
#include <platform/headless/headless.h>
#include <winapi/forms.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace APP_TESTS {

using HEADLESS::MOUSE_BUTTON;

inline constexpr COLORREF BACKGROUND = 0xCCEEEE;
inline constexpr COLORREF OLIVE = 0x008888;
inline constexpr COLORREF BROWN = 0x002288;
inline constexpr COLORREF BLACK = 0x000000;
inline constexpr COLORREF GREY = 0x777777;
inline constexpr COLORREF WHITE = 0xFFFFFF;
inline constexpr COLORREF MAGENTA = 0xFF00FF;

// What the number text shows for a missing value.
inline const std::string NAN_TEXT = "NaN" + std::string(20, '*');

// The graph as the main window shows it: its client area at the bitmap's place.
struct GRAPH_IMAGE {
  HEADLESS::IMAGE Client;
  POINT Origin{};
  int Width = 0;
  int Height = 0;
  COLORREF At(int x, int y) const;
  // Pixels of `colour` in columns x0 .. x1 and rows y0 .. y1, both inclusive.
  int Count(COLORREF colour, int x0, int y0, int x1, int y1) const;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// One step of the scenario: runs when the program has handled everything injected so far.
inline void Then(std::function<void()> step) { HEADLESS::AddStep(std::move(step)); }
// Runs the program's message loop until the steps are used up (or the program ends).
void RunProgram();

// Alt+E, Ctrl+A, the text (or Delete for an empty one), Enter: a user retyping the
// expression and drawing it.
void Enter(std::string_view expression);
// Ctrl+A and the text, in whatever edit has the focus.
void Retype(std::string_view text);
// Enter on the open message box; its text is checked first when given.
void AnswerBox(std::string_view expectedText = {});
bool BoxOpen();

std::string Table();
GRAPH_IMAGE Graph();
// The client position of a bitmap pixel of the graph.
POINT ClientOf(int bitmapX, int bitmapY);
std::pair<DWORD, DWORD> Selection(HWND edit);
// Paints a small square of the bitmap in a colour no drawing of the program uses, so that a
// test can tell what was drawn over afterwards.
void Stain(int x, int y);
COLORREF BitmapAt(int x, int y);

// The cell of `text` drawn at (x, y) of the graph as the overlay draws its labels and its
// legend: font LABEL_FONTS[font], on the background colour.
void ExpectText(const GRAPH_IMAGE& graph, int x, int y, std::string_view text, COLORREF colour,
                int font = 7);
// The labels of the last overlay show in full: within its box each holds exactly what it holds
// drawn alone, and no box shares a pixel with another or with a line of the legend, whose
// texts `legend` stand one per 11 pixels at the bottom left in LABEL_FONTS[7].
void ExpectLabelsInFull(const GRAPH_IMAGE& graph, const std::vector<std::string>& legend);
// Bitmap size, view size and client layout agree; scales positive and finite, centre finite.
void ExpectViewConsistent();

// The graph bitmap's pixels as 0x00RRGGBB, top-down, as a picture of it shows them.
std::vector<std::uint32_t> GraphPixels();
// A PNG's pixels the same way; empty when the bytes are no PNG.
std::vector<std::uint32_t> DecodePng(const std::string& bytes);

}  // namespace APP_TESTS
