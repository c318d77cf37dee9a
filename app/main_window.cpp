#include <app/main_window.h>

#include <app/calc_window.h>
#include <app/calculation.h>
#include <app/expression_input.h>
#include <app/graph_copy.h>
#include <app/graph_picture.h>
#include <app/long_work.h>
#include <app/sizing.h>
#include <app/table_window.h>
#include <app/window_styles.h>
#include <func_graph/axes.h>
#include <func_graph/curves.h>
#include <func_graph/numbers.h>
#include <func_graph/points.h>
#include <winapi/strings.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace main_window {

using FUNC_GRAPH::PIXEL_POINT;
using FUNC_GRAPH::PLANE_POINT;
using FUNC_LIB::F80_PARSER::FUNC_NODE;
using FUNC_LIB::F80_PARSER::TKEMPTY;
using WINAPI::BITMAPS::TBITMAP;
using WINAPI::STRINGS::GetText;
using WINAPI::STRINGS::SetText;

namespace {

MAIN_WINDOW_STATE Module;

constexpr std::string_view HELP_LINES[] = {
    "ЛКМ+движение мышкой по графику - перетащить график\r\n",
    "ПКМ+движение мышкой по графику - перетащить поле вывода графика\r\n",
    "Поворот колеса над графиком - масштабировать график\r\n",
    "  ЛКМ+поворот колеса - масштабировать график по X\r\n",
    "  ПКМ+поворот колеса - масштабировать график по Y\r\n",
};

// The smallest client area the user can drag the window to.
constexpr std::int32_t MIN_CLIENT_WIDTH = 400;
constexpr std::int32_t MIN_CLIENT_HEIGHT = 300;

// ---- Pieces of the pipeline

// The bitmap pixel under a client position of the main form.
POINT BitmapPixel(POINT client) {
  if (Module.VerticalLayout) return {client.x, client.y - Module.PanelHeight};
  return {client.x - Module.PanelWidth, client.y};
}

PLANE_POINT MouseToWorld(POINT client) {
  const POINT pixel = BitmapPixel(client);
  return FUNC_GRAPH::PIXEL_TO_WORLD(Module.View,
                                    PIXEL_POINT{Float_80(pixel.x), Float_80(pixel.y)});
}

POINT ClientPosition(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool DrawFunction(PARSED_FUNCTION& function, std::int32_t k) {
  const FUNC_GRAPH::EVAL_CALLBACK eval = [&function](Float_80 x) {
    Module.XCell = x;
    return function.EvaluateCounted().Value;
  };
  static const FUNC_GRAPH::YIELD_CALLBACK yield = long_work::Yield;
  long_work::StartYields();
  return FUNC_GRAPH::DRAW_FUNC(Module.GraphBitmap.DC, Module.View, eval,
                               FUNC_GRAPH::CurveColor(k), k == 1, yield,
                               FUNC_GRAPH::DashPattern(k), &Module.BitmapGeneration);
}

bool AppendTable(PARSED_FUNCTION& function, std::int32_t) {
  Module.TableText += calculation::TrimmedText(function);
  Module.TableText += "\r\n";
  const Float_80 stepX = FUNC_GRAPH::GRID_STEPS(Module.View).StepX;
  const Float_80 xLeft = FUNC_GRAPH::PIXEL_TO_WORLD(Module.View, PIXEL_POINT{0, 0}).X;
  const PIXEL_POINT rightEdge{Float_80(Module.GraphBitmap.Width), 0};
  const Float_80 xRight = FUNC_GRAPH::PIXEL_TO_WORLD(Module.View, rightEdge).X;
  Float_80 i = -std::floor(-(xLeft / stepX));
  const Float_80 limit = xRight / stepX;
  while (limit > i) {
    Module.XCell = stepX * i;
    const Float_80 y = FUNC_GRAPH::SampleOrNaN([&] { return function.EvaluateCounted().Value; });
    Module.TableText += "  ";
    Module.TableText += FUNC_GRAPH::FLOAT_TO_TEXT(Module.XCell);
    Module.TableText += '\t';
    Module.TableText += FUNC_GRAPH::FLOAT_TO_TEXT(y);
    Module.TableText += "\r\n";
    if (i + 1 == i) break;
    i = i + 1;
  }
  Module.TableText += "\r\n";
  return true;
}

// The legend: one line of 11 pixels per function in the bottom-left corner, the last function
// on the bottom line, each in its function's colour. A tab shows as a blank, not as a missing
// glyph.
struct LEGEND_LINE {
  std::string Text;
  std::int32_t Top;
  COLORREF Colour;
};

std::vector<LEGEND_LINE> LegendLines() {
  std::vector<LEGEND_LINE> lines;
  const std::int32_t n = FunctionList().Count();
  FunctionList().ForEach([&](PARSED_FUNCTION& function, std::int32_t k) {
    std::string text = calculation::TrimmedText(function);
    std::replace(text.begin(), text.end(), '\t', ' ');
    lines.push_back({std::move(text), Module.GraphBitmap.Height - 11 * (n - k + 1),
                     FUNC_GRAPH::CurveColor(k)});
    return true;
  });
  return lines;
}

// The boxes the legend will stand on, in its font, so that the labels keep clear of them.
std::vector<RECT> LegendBoxes(const std::vector<LEGEND_LINE>& lines) {
  std::vector<RECT> boxes;
  SelectObject(Module.GraphBitmap.DC, FUNC_GRAPH::LABEL_FONTS[FUNC_GRAPH::LABEL_FONT_TABLE::First]);
  for (const LEGEND_LINE& line : lines) {
    boxes.push_back(FUNC_GRAPH::TEXT_BOX(Module.GraphBitmap.DC, 0, line.Top, line.Text));
  }
  return boxes;
}

void DrawLegend(const std::vector<LEGEND_LINE>& lines) {
  for (const LEGEND_LINE& line : lines) {
    SetTextColor(Module.GraphBitmap.DC, line.Colour);
    WINAPI::STRINGS::PutText(Module.GraphBitmap.DC, 0, line.Top, line.Text);
  }
}

void ShowHelp() {
  std::string help;
  Dictionary().ForEach([&help](auto name, const FUNC_NODE& entry) {
    if (entry.Kind == TKEMPTY) return;
    help.append(name.begin(), name.end());
    help += '\t';
    help += FUNC_LIB::F80_PARSER::ToString(entry.Description);
    help += "\r\n";
  });
  help += "\r\n";
  for (std::string_view line : HELP_LINES) help += line;
  SetText(Module.TableBox, help);
}

void ParseExpression(std::string_view text) {
  expression_input::ParseAndReport(Module.ExpressionEdit, FunctionList(), Dictionary(), text, 1,
                                   std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
}

// The running pass draws for a view that is gone, or a draw command is waiting for its list.
bool PassUseless() {
  return !FUNC_GRAPH::SameView(Module.PassView, Module.View) ||
         Module.PassGeneration != Module.BitmapGeneration;
}

// One redraw pass; true when the view stayed as it was for the whole pass. A draw command that
// came during the pass before has its text parsed first, now that nothing evaluates the list.
bool RedrawPass() {
  while (Module.ReparsePending) {
    Module.ReparsePending = false;
    ParseExpression(std::exchange(Module.PendingText, {}));
  }
  Module.View.Restart = false;
  Module.PassView = Module.View;
  Module.PassGeneration = Module.BitmapGeneration;
  const long_work::JOB job(Module.XCell, PassUseless);
  try {
    FunctionList().ForEach(DrawFunction);
    // A pass the view changed under starts again at once: its table would be replaced by the
    // next pass's anyway, and evaluating it first would keep the user waiting for the new
    // picture.
    if (PassUseless()) return false;
    if (GetText(Module.ExpressionEdit) != "help") {
      Module.TableText.clear();
      FunctionList().ForEach(AppendTable);
      SetText(Module.TableBox, Module.TableText);
    }
  } catch (const FUNC_LIB::EINTERRUPTED&) {
    return false;
  }
  return !PassUseless();
}

// A new graph bitmap starts on its background rather than on the black of a fresh bitmap, so
// that a text that draws no curve, such as an empty one, shows the overlay on it.
void ClearGraph() {
  struct SOLID_BRUSH {
    HBRUSH Handle = CreateSolidBrush(FUNC_GRAPH::BACKGROUND_COLOR);
    ~SOLID_BRUSH() { DeleteObject(Handle); }
  } brush;
  const RECT whole{0, 0, Module.GraphBitmap.Width, Module.GraphBitmap.Height};
  FillRect(Module.GraphBitmap.DC, &whole, brush.Handle);
}

void NewGraphBitmap(std::int32_t width, std::int32_t height,
                    const std::function<void(HDC)>& made = {}) {
  WINAPI::BITMAPS::SetSize(Module.GraphBitmap, width, height, 32);
  if (made && Module.GraphBitmap.DC) made(Module.GraphBitmap.DC);
  ++Module.BitmapGeneration;
  ClearGraph();
  // The dotted grid paints the gaps between its dots in the background colour, which the
  // overlay leaves set in the bitmap: the first picture is drawn as every later one.
  SetBkColor(Module.GraphBitmap.DC, FUNC_GRAPH::BACKGROUND_COLOR);
}

// Posted by the save accelerator, so that the save runs after the accelerator has focused its
// target, the form: the save gives the focus back first. WM_APP + 1.
constexpr UINT SAVE_GRAPH = 0x8000 + 1;

// The message handlers of the form, in the order they are registered.
// The form's class takes double clicks (CS_DBLCLKS): the second of two quick presses is a
// press like the first, or a quick second drag would be lost.
constexpr app::FORM_HANDLER FORM_HANDLERS[] = {
    {WM_SIZING, OnSizing},          {WM_ERASEBKGND, nullptr},     {WM_SIZE, OnSize},
    {WM_PAINT, OnPaint},            {WM_MOUSEWHEEL, OnWheel},     {WM_LBUTTONDOWN, OnLeftDown},
    {WM_LBUTTONDBLCLK, OnLeftDown}, {WM_LBUTTONUP, OnLeftUp},     {WM_RBUTTONDOWN, OnRightDown},
    {WM_RBUTTONDBLCLK, OnRightDown}, {WM_RBUTTONUP, OnRightUp},   {WM_MOUSEMOVE, OnMouseMove},
    {WM_CAPTURECHANGED, OnCaptureChanged}, {WM_MOUSEHWHEEL, OnHorizontalWheel},
    {WM_TIMER, OnTimer},            {WM_SETCURSOR, OnSetCursor},  {WM_CLOSE, OnMainClose},
    {WM_COMMAND, OnSaveAccelerator}, {SAVE_GRAPH, OnSaveGraph},
};

// The panel, stacked in the box of either layout (OnSize); Ctrl+Shift+S is the form's own key,
// Ctrl+Shift+C the hidden copying target's.
void CreateControls(const std::string& text) {
  using namespace WINAPI::FORMS;
  const TROW rows[] = {
      {TKIND::EDIT, text, app::LINE_EDIT_STYLE, WS_EX_CLIENTEDGE, Fixed(25), nullptr, Alt('E'),
       &Module.ExpressionEdit},
      {TKIND::BUTTON, "Нарисовать!", app::DEFAULT_BUTTON_STYLE, 0, Fixed(20), OnDrawButton,
       Key(VK_RETURN), &Module.DrawButton},
      {TKIND::BUTTON, "Вычислить выражение... (&C)", app::BUTTON_STYLE, 0, Fixed(20),
       OnCalcButton, Alt('C'), &Module.CalcButton},
      {TKIND::BUTTON, "Отметить точки... (&P)", app::BUTTON_STYLE, 0, Fixed(20), OnPointsButton,
       Alt('P'), &Module.PointsButton},
      {TKIND::EDIT, "Таблица", app::READ_ONLY_TEXT_STYLE, WS_EX_CLIENTEDGE, Share(1), nullptr,
       Alt('T'), &Module.TableBox},
      {TKIND::KEY, "", 0, 0, Fixed(0), nullptr, ControlShift('S'), nullptr},
      graph_copy::COPY_ROW,
  };
  WINAPI::FORMS::CreateRows(Module.MainForm, rows);
}

}  // namespace

const MAIN_WINDOW_STATE& State = Module;

// ---- Engine objects

FUNC_DICTIONARY& Dictionary() { return *Module.Dictionary; }
FUNC_LIST& FunctionList() { return *Module.FunctionList; }
points_window::POINT_VECTORS& PointList() { return *Module.PointList; }

void SetView(Float_80 centerX, Float_80 centerY, Float_80 scaleX, Float_80 scaleY) {
  Module.View.CenterX = centerX;
  Module.View.CenterY = centerY;
  Module.View.ScaleX = scaleX;
  Module.View.ScaleY = scaleY;
}

// ---- Running

void CreateMainWindow(const START_OPTIONS& options) {
  Module.Dictionary.emplace();
  Module.FunctionList.emplace();
  Module.PointList.emplace();
  FUNC_LIB::FillDictionary(Dictionary(), Module.XCell);

  Module.MainForm = WINAPI::FORMS::CreateForm("Vendrix", app::FORM_STYLE, nullptr);
  SetText(Module.MainForm, "Введите выражение или \"help\" или \"exit\"");
  // The handlers come later: this size is the one the window opens with, not a resize.
  WINAPI::FORMS::SetClientSize(Module.MainForm, options.GraphWidth + Module.PanelWidth,
                               options.GraphHeight);
  NewGraphBitmap(options.GraphWidth, options.GraphHeight, options.GraphMade);
  Module.View.Width = options.GraphWidth;
  Module.View.Height = options.GraphHeight;
  SetView(options.CenterX, options.CenterY, options.ScaleX, options.ScaleY);
  CreateControls(options.Text.value_or(std::string()));
  app::SetHandlers(Module.MainForm, FORM_HANDLERS);
  long_work::Install();
  calc_window::CreateCalcWindow(Module.MainForm, Dictionary(), Module.XCell);
  points_window::CreatePointsWindow(
      {Module.MainForm, &Dictionary(), &Module.XCell, &PointList(), DrawCommand});
  WINAPI::FORMS::ShowForm(Module.MainForm, true);
  if (options.Text) DrawCommand();
}

SIZE NeededClientSize() {
  const START_OPTIONS defaults;
  return {std::max(defaults.GraphWidth + Module.PanelWidth, MIN_CLIENT_WIDTH),
          std::max(defaults.GraphHeight, MIN_CLIENT_HEIGHT)};
}

void DestroyEngineObjects() {
  Module.PointList.reset();
  Module.FunctionList.reset();
  Module.Dictionary.reset();
}

void Finish() { WINAPI::BITMAPS::Free(Module.GraphBitmap); }

// ---- The drawing pipeline

void DrawCommand() {
  const std::string text = GetText(Module.ExpressionEdit);
  if (Module.Busy) Module.View.Restart = true;
  if (text == "exit") {
    SendMessageW(Module.MainForm, WM_CLOSE, 0, 0);
    return;
  }
  if (text == "help") {
    ShowHelp();
  } else if (Module.Busy) {
    Module.ReparsePending = true;
    Module.PendingText = text;
  } else {
    ParseExpression(text);
  }
  // Before the drawing, so that keys typed while it runs reach the edit.
  SetFocus(Module.ExpressionEdit);
  if (text != "help") Redraw();
}

// A pass that runs longer than this shows the pointer as an arrow with an hourglass, as Windows
// programs do while they work in the background.
constexpr UINT BUSY_CURSOR_DELAY_MS = 500;
constexpr UINT_PTR BUSY_CURSOR_TIMER = 1;

HCURSOR BusyShape() { return LoadCursorA(nullptr, IDC_APPSTARTING); }

void OnTimer(THANDLER_VALUES& values) {
  if (values.WParam != BUSY_CURSOR_TIMER) return;
  KillTimer(Module.MainForm, BUSY_CURSOR_TIMER);
  if (!Module.Busy || Module.BusyCursor) return;
  Module.BusyCursor = true;
  Module.CursorBeforeBusy = SetCursor(BusyShape());
}

// Over the client areas of the form and every control on it while busy; otherwise each window
// shows its own. Elsewhere the system's handling stays: over a window disabled by a modal box
// (HTERROR) it is what brings the box forward when the window is clicked.
void OnSetCursor(THANDLER_VALUES& values) {
  if (!Module.BusyCursor || LOWORD(values.LParam) != HTCLIENT) return;
  SetCursor(BusyShape());
  values.Result = TRUE;
  values.CallDefault = false;
}

void EndBusyCursor() {
  KillTimer(Module.MainForm, BUSY_CURSOR_TIMER);
  if (!Module.BusyCursor) return;
  Module.BusyCursor = false;
  const HCURSOR before = Module.CursorBeforeBusy;
  SetCursor(before ? before : LoadCursorA(nullptr, IDC_ARROW));
}

void Redraw() {
  if (Module.Busy) return;
  Module.Busy = true;
  SetTimer(Module.MainForm, BUSY_CURSOR_TIMER, BUSY_CURSOR_DELAY_MS, nullptr);
  // An error leaving a pass must not leave the window unable to draw again.
  struct BUSY_GUARD {
    ~BUSY_GUARD() {
      Module.Busy = false;
      EndBusyCursor();
    }
  } guard;
  while (!RedrawPass() && IsWindow(Module.MainForm)) ShowBitmap();
  DrawOverlay();
  ShowBitmap();
}

void DrawOverlay() {
  const std::vector<LEGEND_LINE> legend = LegendLines();
  FUNC_GRAPH::DRAW_AXES(Module.GraphBitmap.DC, Module.View, LegendBoxes(legend));
  PointList().ForEach([](const FUNC_GRAPH::GRAPH_POINT& point, std::int32_t) {
    FUNC_GRAPH::DRAW_POINT(Module.GraphBitmap.DC, Module.View, point);
  });
  DrawLegend(legend);
}

void ZoomAt(std::int32_t px, std::int32_t py, Float_80 kx, Float_80 ky, const TBITMAP& source) {
  const FUNC_GRAPH::ZOOM_FACTORS applied =
      FUNC_GRAPH::ZoomView(Module.View, PIXEL_POINT{Float_80(px), Float_80(py)}, kx, ky);
  if (source.Width > 0 && source.Height > 0) {
    // StretchBlt reads a source that overlaps its target (the wheel's case) as it was before.
    using FUNC_GRAPH::ROUND_TO_INT;
    const std::int32_t w = ROUND_TO_INT(applied.KX * source.Width);
    const std::int32_t h = ROUND_TO_INT(applied.KY * source.Height);
    const std::int32_t x0 =
        ROUND_TO_INT(px * (Float_80(Module.GraphBitmap.Width) / source.Width - applied.KX));
    const std::int32_t y0 =
        ROUND_TO_INT(py * (Float_80(Module.GraphBitmap.Height) / source.Height - applied.KY));
    // A shrinking preview keeps whole source pixels; Windows' default mode would AND them.
    SetStretchBltMode(Module.GraphBitmap.DC, COLORONCOLOR);
    StretchBlt(Module.GraphBitmap.DC, x0, y0, w, h, source.DC, 0, 0, source.Width, source.Height,
               SRCCOPY);
  }
  if (Module.Busy) {
    DrawOverlay();
  } else {
    Redraw();
  }
}

void ResizeBitmap(std::int32_t width, std::int32_t height) {
  // A size message that leaves the graph as it is (the first show's, a right drag held at the
  // smallest panel) has nothing to redraw; the picture may have moved (a layout switch).
  if (width == Module.GraphBitmap.Width && height == Module.GraphBitmap.Height) {
    ShowBitmap();
    return;
  }
  // The old picture is kept for the stretched preview; SetSize would only release it.
  const TBITMAP old = std::move(Module.GraphBitmap);
  NewGraphBitmap(width, height);
  const FUNC_GRAPH::RESIZE_ZOOM zoom = FUNC_GRAPH::ResizeRule(
      Module.View, old.Width, old.Height, Module.GraphBitmap.Width, Module.GraphBitmap.Height);
  // With no curve to draw over it, a stretched preview of the old picture would stay.
  const TBITMAP none;
  const TBITMAP& preview = FunctionList().Count() > 0 ? old : none;
  if (zoom.Apply) {
    ZoomAt(std::int32_t(zoom.Anchor.X), std::int32_t(zoom.Anchor.Y), zoom.Factor, zoom.Factor,
           preview);
  }
}

void ShowBitmap() { SendMessageW(Module.MainForm, WM_PAINT, 0, 0); }

// ---- Handlers

void OnSizing(THANDLER_VALUES& values) {
  app::KeepMinimumClientSize(values, MIN_CLIENT_WIDTH, MIN_CLIENT_HEIGHT);
}

// The graph keeps at least this many pixels of the client width beside the panel (or of its
// height below it).
constexpr std::int32_t MIN_GRAPH_SIZE = 100;
// The panel never gets smaller than these, by a right drag or by a client area smaller than the
// sizing rule allows (a desktop may insist on one); the graph then gets what is left.
constexpr std::int32_t MIN_PANEL_WIDTH = 100;
constexpr std::int32_t MIN_PANEL_HEIGHT = 150;

void OnSize(THANDLER_VALUES&) {
  RECT client{};
  GetClientRect(Module.MainForm, &client);
  const std::int32_t cw = client.right - client.left;
  const std::int32_t ch = client.bottom - client.top;
  if (cw == 0 || ch == 0) return;
  const bool vertical = Module.VerticalLayout;
  if (!vertical && cw - Module.PanelWidth < MIN_GRAPH_SIZE) {
    Module.PanelWidth = std::max(cw - MIN_GRAPH_SIZE, MIN_PANEL_WIDTH);
  }
  if (vertical && ch - Module.PanelHeight < MIN_GRAPH_SIZE) {
    Module.PanelHeight = std::max(ch - MIN_GRAPH_SIZE, MIN_PANEL_HEIGHT);
  }
  WINAPI::FORMS::StackRows(Module.MainForm, vertical ? RECT{0, 0, cw, Module.PanelHeight}
                                                     : RECT{0, 0, Module.PanelWidth, ch});
  if (vertical) {
    ResizeBitmap(cw, std::max(ch - Module.PanelHeight, 1));
  } else {
    ResizeBitmap(std::max(cw - Module.PanelWidth, 1), ch);
  }
}

void OnPaint(THANDLER_VALUES&) {
  HDC dc = GetDC(Module.MainForm);
  const TBITMAP& bitmap = Module.GraphBitmap;
  const POINT at =
      Module.VerticalLayout ? POINT{0, Module.PanelHeight} : POINT{Module.PanelWidth, 0};
  BitBlt(dc, at.x, at.y, bitmap.Width, bitmap.Height, bitmap.DC, 0, 0, SRCCOPY);
  ReleaseDC(Module.MainForm, dc);
}

void OnMainClose(THANDLER_VALUES& values) {
  long_work::EndAll();
  values.CallDefault = true;
}

// One wheel step zooms in (away from the user) or out by this factor.
constexpr Float_80 WHEEL_ZOOM = 1.2L;

void OnWheel(THANDLER_VALUES& values) {
  POINT p = WINAPI::FORMS::ScreenToClientPoint(Module.MainForm, DWORD(values.LParam));
  p = BitmapPixel(p);
  const Float_80 k = GET_WHEEL_DELTA_WPARAM(values.WParam) >= 0 ? WHEEL_ZOOM : 1.0L / WHEEL_ZOOM;
  const Float_80 kx = Module.RightDrag ? 1.0L : k;
  const Float_80 ky = Module.LeftDrag ? 1.0L : k;
  ZoomAt(p.x, p.y, kx, ky, Module.GraphBitmap);
}

// One notch of the horizontal wheel pans as a drag of this many pixels does: tilted right (a
// swipe to the left) the picture moves left, showing what lies right of it.
constexpr int WHEEL_PAN_PIXELS = 50;

void OnHorizontalWheel(THANDLER_VALUES& values) {
  if (Module.LeftDrag || Module.RightDrag) return;  // the drag holds its grabbed point
  static int remainder = 0;  // of a touchpad's small steps, in WHEEL_DELTA * pixels
  const int units = GET_WHEEL_DELTA_WPARAM(values.WParam) * WHEEL_PAN_PIXELS + remainder;
  const int dx = units / WHEEL_DELTA;
  remainder = units % WHEEL_DELTA;
  if (dx == 0) return;
  const TBITMAP& bitmap = Module.GraphBitmap;
  const PIXEL_POINT from{Float_80(bitmap.Width / 2), Float_80(bitmap.Height / 2)};
  FUNC_GRAPH::PanView(Module.View, FUNC_GRAPH::PIXEL_TO_WORLD(Module.View, from),
                      PIXEL_POINT{from.X - Float_80(dx), from.Y});
  BitBlt(bitmap.DC, 0, 0, bitmap.Width, bitmap.Height, bitmap.DC, dx, 0, SRCCOPY);
  if (Module.Busy) {
    DrawOverlay();
  } else {
    Redraw();
  }
}

void OnLeftDown(THANDLER_VALUES& values) {
  if (!Module.RightDrag) {
    Module.LeftDrag = true;
    Module.LastMouse = ClientPosition(values.LParam);
    Module.GrabPoint = MouseToWorld(Module.LastMouse);
    SetCapture(Module.MainForm);
  }
  SetFocus(Module.MainForm);
}

// Each button ends only its own drag; the capture goes with it.
void OnLeftUp(THANDLER_VALUES& values) {
  if (Module.LeftDrag) {
    Module.LeftDrag = false;
    ReleaseCapture();
  }
  values.Result = 0;
  values.CallDefault = true;
}

void OnRightDown(THANDLER_VALUES& values) {
  if (!Module.LeftDrag) {
    Module.RightDrag = true;
    Module.LastMouse = ClientPosition(values.LParam);
    Module.GrabPoint = MouseToWorld(Module.LastMouse);
    Module.SavedPanelHeight = Module.PanelHeight;
    Module.SavedPanelWidth = Module.PanelWidth;
    SetCapture(Module.MainForm);
  }
  SetFocus(Module.MainForm);
}

void OnRightUp(THANDLER_VALUES&) {
  if (Module.RightDrag) {
    Module.RightDrag = false;
    ReleaseCapture();
  }
}

// A drag lives only as long as the capture: once another window (a menu, the desktop) has taken
// it, the release would never come here.
void OnCaptureChanged(THANDLER_VALUES&) {
  Module.LeftDrag = false;
  Module.RightDrag = false;
}

// A right drag moves the panel border. Once the mouse is this far right of (or below) where
// the button went down, the panel is beside (or above) the graph; the panel never gets smaller
// than the minimums.
constexpr std::int32_t LAYOUT_SWITCH_DISTANCE = 30;

void OnMouseMove(THANDLER_VALUES& values) {
  const POINT p = ClientPosition(values.LParam);
  if (Module.LeftDrag) {
    FUNC_GRAPH::PanView(Module.View, Module.GrabPoint, [&] {
      const POINT pixel = BitmapPixel(p);
      return PIXEL_POINT{Float_80(pixel.x), Float_80(pixel.y)};
    }());
    const TBITMAP& bitmap = Module.GraphBitmap;
    BitBlt(bitmap.DC, 0, 0, bitmap.Width, bitmap.Height, bitmap.DC, Module.LastMouse.x - p.x,
           Module.LastMouse.y - p.y, SRCCOPY);
    Module.LastMouse = p;
    if (Module.Busy) {
      DrawOverlay();
    } else {
      Redraw();
    }
  } else if (Module.RightDrag) {
    const POINT s = Module.LastMouse;
    const std::int32_t width =
        std::max(std::int32_t(p.x - s.x) + Module.SavedPanelWidth, MIN_PANEL_WIDTH);
    const std::int32_t height =
        std::max(std::int32_t(p.y - s.y) + Module.SavedPanelHeight, MIN_PANEL_HEIGHT);
    if (p.x > s.x + LAYOUT_SWITCH_DISTANCE) {
      Module.VerticalLayout = false;
    } else if (p.y > s.y + LAYOUT_SWITCH_DISTANCE) {
      Module.VerticalLayout = true;
    }
    if (Module.VerticalLayout) {
      Module.PanelHeight = height;
    } else {
      Module.PanelWidth = width;
    }
    OnSize(values);
  }
}

void OnDrawButton(THANDLER_VALUES&) { DrawCommand(); }

void OnCalcButton(THANDLER_VALUES&) {
  WINAPI::FORMS::ShowForm(calc_window::State.Form, false);
  SetFocus(calc_window::State.InputEdit);
}

void OnPointsButton(THANDLER_VALUES&) {
  WINAPI::FORMS::ShowForm(points_window::State.Form, false);
  SetFocus(points_window::State.Edit);
}

void OnSaveAccelerator(THANDLER_VALUES& values) {
  graph_copy::OnAccelerator(values);
  const WORD id = LOWORD(values.WParam);
  const bool accelerator = HIWORD(values.WParam) == 1 && values.LParam == 0;
  if (!accelerator || id >= WINAPI::FORMS::WINDOW_COUNT ||
      WINAPI::FORMS::State.Windows[id].Wnd != Module.MainForm) {
    return;
  }
  Module.FocusBeforeSave = GetFocus();
  PostMessageW(Module.MainForm, SAVE_GRAPH, 0, 0);
}

void OnSaveGraph(THANDLER_VALUES& values) {
  values.CallDefault = false;
  const HWND focus = std::exchange(Module.FocusBeforeSave, nullptr);
  if (focus && IsChild(Module.MainForm, focus)) SetFocus(focus);
  const graph_picture::SAVED saved = graph_picture::Save(Module.GraphBitmap, std::time(nullptr));
  if (!saved.Ok) {
    const std::string where = saved.Path.empty() ? "" : " (" + saved.Path + ")";
    WINAPI::FORMS::ShowError("Рисунок не сохранён" + where + ": " + saved.Reason);
    return;
  }
  MessageBoxW(Module.MainForm, WINAPI::STRINGS::ToWide("Рисунок сохранён: " + saved.Path).Text,
              WINAPI::STRINGS::ToWide("Vendrix").Text, MB_OK | MB_ICONINFORMATION);
}

}  // namespace main_window
