// The points window "Отметить точки": the user writes points, one per line as two expressions
// (x, then y); Accept rebuilds the shared point list from the text and redraws the graph, where
// the points appear as markers.
#pragma once

#include <app/long_work.h>
#include <engine/float_80.h>
#include <engine/open_vectors.h>
#include <engine/parser.h>
#include <func_graph/points.h>
#include <platform/win32.h>
#include <winapi/forms.h>

#include <cstdint>
#include <string_view>

namespace points_window {

using FUNC_GRAPH::GRAPH_POINT;
using FUNC_LIB::F80_PARSER::FUNC_DICTIONARY;
// The one point list of the program, indexed from 1 in the order the points were appended.
using POINT_VECTORS = open_vectors::VECTOR<GRAPH_POINT>;

// What the window uses of the main window's: its form as the parent, the dictionary and the x
// cell registered in it, the point list the graph draws, and the draw command, run after an
// accepted list. All of them outlive the window.
struct POINTS_CONTEXT {
  HWND Parent = nullptr;
  const FUNC_DICTIONARY* Dictionary = nullptr;
  Float_80* XCell = nullptr;
  POINT_VECTORS* PointList = nullptr;
  void (*DrawCommand)() = nullptr;
};

struct POINTS_WINDOW_STATE {
  HWND Form = nullptr;
  HWND Edit = nullptr;
  HWND AcceptButton = nullptr;
  POINTS_CONTEXT Context;
  // A new Accept while one evaluates the points starts it again with the text as it is then.
  long_work::COMMAND Acceptance;
};

// The module's state, for reading; only this module writes it.
extern const POINTS_WINDOW_STATE& State;

// Creates the window, hidden. Called once by the main window's start-up, after the dictionary
// is filled.
void CreatePointsWindow(const POINTS_CONTEXT& context);

// The Accept button's command handler (also Alt+A).
void AcceptPoints(WINAPI::FORMS::THANDLER_VALUES& values);

// One line: the characters s .. e (from 1) of the whole text. False stops the Accept.
bool AcceptLine(std::string_view text, std::int32_t s, std::int32_t e);

}  // namespace points_window
