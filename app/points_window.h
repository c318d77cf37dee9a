// The points window "Отметить точки": the user writes points, one per line as two expressions
// (x, then y); Accept rebuilds the shared point list from the text and redraws the graph, where
// the points appear as markers.
#pragma once

#include <engine/open_vectors.h>
#include <func_graph/points.h>
#include <platform/win32.h>
#include <winapi/forms.h>

#include <cstdint>
#include <string_view>

namespace points_window {

using FUNC_GRAPH::GRAPH_POINT;
// The one point list of the program, indexed from 1 in the order the points were appended.
using POINT_VECTORS = open_vectors::VECTOR<GRAPH_POINT>;

extern HWND Form;
extern HWND Edit;
extern HWND AcceptButton;

// Creates the window, hidden. Called once by the main window's start-up, after the dictionary
// is filled.
void CreatePointsWindow();

// The Accept button's command handler (also Alt+A).
void AcceptPoints(WINAPI::FORMS::THANDLER_VALUES& values);

// One line: the characters s .. e (from 1) of the whole text. False stops the Accept.
bool AcceptLine(std::string_view text, std::int32_t s, std::int32_t e);

}  // namespace points_window
