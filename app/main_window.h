// The main window: the control panel (expression edit, draw button, the buttons of the
// calculator and points windows, the table box) beside or above the graph, the drawing pipeline
// from the typed text to the picture and the table, and mouse pan and zoom.
//
// The module owns the one live view, the x cell, the graph bitmap, the dictionary, the
// function list and the point list for the whole run; the calculator and points windows use
// the same dictionary and x cell.
#pragma once

#include <app/points_window.h>
#include <engine/func_lib.h>
#include <engine/parser.h>
#include <func_graph/curves.h>
#include <func_graph/view.h>
#include <platform/win32.h>
#include <winapi/bitmaps.h>
#include <winapi/forms.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace main_window {

using FUNC_LIB::F80_PARSER::FUNC_DICTIONARY;
using FUNC_LIB::F80_PARSER::FUNC_LIST;
using FUNC_LIB::F80_PARSER::PARSED_FUNCTION;
using WINAPI::FORMS::THANDLER_VALUES;

// ---- State

extern FUNC_GRAPH::GRAPH_VIEW View;
extern Float_80 XCell;
extern WINAPI::BITMAPS::TBITMAP GraphBitmap;
// Bumped whenever GraphBitmap is replaced, so that a drawing suspended in a yield notices that
// its bitmap is gone even when the view stayed the same.
extern FUNC_GRAPH::BITMAP_GENERATION BitmapGeneration;

// The engine objects, alive between CreateMainWindow and DestroyEngineObjects.
FUNC_DICTIONARY& Dictionary();
FUNC_LIST& FunctionList();
points_window::POINT_VECTORS& PointList();

extern HWND MainForm;
extern HWND ExpressionEdit;
extern HWND DrawButton;
extern HWND CalcButton;
extern HWND PointsButton;
extern HWND TableBox;

extern std::int32_t PanelWidth;   // panel beside the graph
extern std::int32_t PanelHeight;  // panel above the graph
extern bool VerticalLayout;       // true: panel above the graph
extern bool Busy;                 // a redraw is running

// Mouse drags.
extern bool LeftDrag;
extern bool RightDrag;
extern POINT LastMouse;
extern FUNC_GRAPH::PLANE_POINT GrabPoint;
extern std::int32_t SavedPanelWidth;
extern std::int32_t SavedPanelHeight;

// ---- Running

// Builds everything, runs the message loop and releases the engine objects.
void RunMainWindow();

// The parts of RunMainWindow, for the tools and tests that drive the window themselves:
// CreateMainWindow makes the engine objects and every window, shows the main window and draws
// "x"; DestroyEngineObjects releases the point list, the function list and the dictionary.
void CreateMainWindow();
void DestroyEngineObjects();

// Module finalisation: releases the graph bitmap.
void Finish();

// ---- The drawing pipeline

// Acts on the expression edit's text: "exit" closes the program, "help" lists every name an
// expression may use, anything else is parsed and drawn.
void DrawCommand();

// Parses the bytes first .. last of `text` (all of the edit's text when `text` is empty; a
// given text's first byte has the index textFirst) into `list`. A parse error is shown in the
// error box, the caret goes to the start of the parsed slice in `edit`, and the result is false;
// the list then holds the expressions read before the failing one.
bool ParseAndReport(HWND edit, FUNC_LIST& list, std::string_view text, std::int32_t textFirst,
                    std::int32_t first, std::int32_t last);

// Shows the message in the error box, then focuses the edit and selects the bytes from .. to - 1
// of its UTF-8 text (from = to puts the caret there), scrolled into view.
void ReportInEdit(HWND edit, std::string_view message, std::int32_t from, std::int32_t to);

// Draws every function, fills the table box and draws the overlay, starting again while the
// view changes under it. Returns at once when a redraw is already running.
void Redraw();
// Grid, axes, labels, point markers and legend over the current picture.
void DrawOverlay();
// Zooms the view about bitmap pixel (px, py), paints a stretched preview of `source` and
// redraws (only the overlay while a redraw runs).
void ZoomAt(std::int32_t px, std::int32_t py, Float_80 kx, Float_80 ky,
            const WINAPI::BITMAPS::TBITMAP& source);
// A new graph bitmap of that size, the view following it.
void ResizeBitmap(std::int32_t width, std::int32_t height);
// Copies the graph bitmap to the window now.
void ShowBitmap();

// ---- Handlers

void OnSizing(THANDLER_VALUES& values);
void OnSize(THANDLER_VALUES& values);
void OnPaint(THANDLER_VALUES& values);
void OnMainClose(THANDLER_VALUES& values);
void OnWheel(THANDLER_VALUES& values);
void OnLeftDown(THANDLER_VALUES& values);
void OnLeftUp(THANDLER_VALUES& values);
void OnRightDown(THANDLER_VALUES& values);
void OnRightUp(THANDLER_VALUES& values);
void OnMouseMove(THANDLER_VALUES& values);
void OnDrawButton(THANDLER_VALUES& values);
void OnCalcButton(THANDLER_VALUES& values);
void OnPointsButton(THANDLER_VALUES& values);

}  // namespace main_window
