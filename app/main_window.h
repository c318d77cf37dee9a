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
#include <functional>
#include <optional>
#include <string>

namespace main_window {

using FUNC_LIB::F80_PARSER::FUNC_DICTIONARY;
using FUNC_LIB::F80_PARSER::FUNC_LIST;
using FUNC_LIB::F80_PARSER::PARSED_FUNCTION;
using WINAPI::FORMS::THANDLER_VALUES;

// ---- State

struct MAIN_WINDOW_STATE {
  FUNC_GRAPH::GRAPH_VIEW View;
  Float_80 XCell = 0.0L;  // "x" of the dictionary, written before every evaluation
  WINAPI::BITMAPS::TBITMAP GraphBitmap;
  // Bumped whenever GraphBitmap is replaced, so that a drawing suspended in a yield notices
  // that its bitmap is gone even when the view stayed the same.
  FUNC_GRAPH::BITMAP_GENERATION BitmapGeneration = 0;

  HWND MainForm = nullptr;
  HWND ExpressionEdit = nullptr;
  HWND DrawButton = nullptr;
  HWND CalcButton = nullptr;
  HWND PointsButton = nullptr;
  HWND TableBox = nullptr;

  std::int32_t PanelWidth = 300;   // panel beside the graph
  std::int32_t PanelHeight = 150;  // panel above the graph
  bool VerticalLayout = false;     // true: panel above the graph
  bool Busy = false;               // a redraw is running
  // The view and bitmap generation the running redraw pass began with.
  FUNC_GRAPH::GRAPH_VIEW PassView;
  FUNC_GRAPH::BITMAP_GENERATION PassGeneration = 0;
  // A draw command came while a redraw was evaluating the function list: its text is parsed
  // into the list once the running pass has been abandoned.
  bool ReparsePending = false;
  std::string PendingText;

  // Mouse drags.
  bool LeftDrag = false;
  bool RightDrag = false;
  POINT LastMouse{0, 0};
  FUNC_GRAPH::PLANE_POINT GrabPoint;
  std::int32_t SavedPanelWidth = 0;
  std::int32_t SavedPanelHeight = 0;

  // A pass running for long shows the pointer as an arrow with an hourglass; the shape before
  // it comes back at the end.
  bool BusyCursor = false;
  HCURSOR CursorBeforeBusy = nullptr;

  // The table box's text, assembled during a redraw pass.
  std::string TableText;

  // The control that had the focus when Ctrl+Shift+S was pressed, focused again for the save.
  HWND FocusBeforeSave = nullptr;

  // The engine objects, alive between CreateMainWindow and DestroyEngineObjects.
  std::optional<FUNC_DICTIONARY> Dictionary;
  std::optional<FUNC_LIST> FunctionList;
  std::optional<points_window::POINT_VECTORS> PointList;
};

// The module's state, for reading; only this module writes it.
extern const MAIN_WINDOW_STATE& State;

// The engine objects as the main window publishes them, between CreateMainWindow and
// DestroyEngineObjects. The calculator and points windows are handed theirs at creation.
FUNC_DICTIONARY& Dictionary();
FUNC_LIST& FunctionList();
points_window::POINT_VECTORS& PointList();

// Places the view for the next redraw: the plane point at the graph's centre and the pixels
// per unit on each axis. For the tools and benchmarks that draw a chosen part of the plane.
void SetView(Float_80 centerX, Float_80 centerY, Float_80 scaleX, Float_80 scaleY);

// ---- Running

// What the main window opens with: the graph's size in pixels (the client area is the panel
// beside it), the view and the expression edit's text, on which the draw command runs at once
// (an empty text draws the empty graph). Without a text the edit opens empty and nothing is
// drawn: the graph shows its background until the caller runs the draw command. The defaults
// are the program's own; the tools set them so that nothing is drawn at a size they do not want.
struct START_OPTIONS {
  std::int32_t GraphWidth = 300;
  std::int32_t GraphHeight = 300;
  Float_80 CenterX = 0.0L;
  Float_80 CenterY = 0.0L;
  Float_80 ScaleX = 100.0L;
  Float_80 ScaleY = 100.0L;
  std::optional<std::string> Text = "x";
  // Called with the graph bitmap's DC once it is made, before anything is drawn into it
  // (vendrix-render records the drawing there); empty for none.
  std::function<void(HDC graph)> GraphMade;
};

// The main procedure, the tools and the tests run the window in three steps: CreateMainWindow
// makes the engine objects and every window, shows the main window and runs the draw command on
// the start text, if any; then the message loop; DestroyEngineObjects releases the point list,
// the function list and the dictionary.
void CreateMainWindow(const START_OPTIONS& options = {});
// The client size the main window opens with by default, or its minimum where that is larger:
// the room the desktop must have for it.
SIZE NeededClientSize();
void DestroyEngineObjects();

// Module finalisation: releases the graph bitmap.
void Finish();

// ---- The drawing pipeline

// Acts on the expression edit's text: "exit" closes the program, "help" lists every name an
// expression may use, anything else is parsed and drawn. The focus goes back to the edit before
// the drawing starts. While a redraw runs, the list it evaluates is left alone: the running pass
// is interrupted and the text parsed before the next pass.
void DrawCommand();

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
void OnHorizontalWheel(THANDLER_VALUES& values);
void OnTimer(THANDLER_VALUES& values);
void OnSetCursor(THANDLER_VALUES& values);
void OnLeftDown(THANDLER_VALUES& values);
void OnLeftUp(THANDLER_VALUES& values);
void OnRightDown(THANDLER_VALUES& values);
void OnRightUp(THANDLER_VALUES& values);
void OnCaptureChanged(THANDLER_VALUES& values);
void OnMouseMove(THANDLER_VALUES& values);
void OnDrawButton(THANDLER_VALUES& values);
void OnCalcButton(THANDLER_VALUES& values);
void OnPointsButton(THANDLER_VALUES& values);
// Ctrl+Shift+S: the graph as shown saved as a PNG in the pictures folder (graph_picture.h); a
// message box says where, or an error box why not. The form's WM_COMMAND handler, which also
// notes the focus for Ctrl+Shift+C (graph_copy.h).
void OnSaveAccelerator(THANDLER_VALUES& values);
void OnSaveGraph(THANDLER_VALUES& values);

}  // namespace main_window
