#include <app/main_window.h>

#include <app/calc_window.h>
#include <app/calculation.h>
#include <app/sizing.h>
#include <func_graph/axes.h>
#include <func_graph/curves.h>
#include <func_graph/numbers.h>
#include <func_graph/points.h>
#include <winapi/strings.h>

#include <algorithm>
#include <cmath>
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
using WINAPI::FORMS::TBOUNDS;
using WINAPI::STRINGS::GetText;
using WINAPI::STRINGS::SetText;

FUNC_GRAPH::GRAPH_VIEW View;
Float_80 XCell = 0.0L;
TBITMAP GraphBitmap;
FUNC_GRAPH::BITMAP_GENERATION BitmapGeneration = 0;

HWND MainForm = nullptr;
HWND ExpressionEdit = nullptr;
HWND DrawButton = nullptr;
HWND CalcButton = nullptr;
HWND PointsButton = nullptr;
HWND TableBox = nullptr;

std::int32_t PanelWidth = 300;
std::int32_t PanelHeight = 150;
bool VerticalLayout = false;
bool Busy = false;

bool LeftDrag = false;
bool RightDrag = false;
POINT LastMouse{0, 0};
PLANE_POINT GrabPoint;
std::int32_t SavedPanelWidth = 0;
std::int32_t SavedPanelHeight = 0;

namespace {

std::optional<FUNC_DICTIONARY> TheDictionary;
std::optional<FUNC_LIST> TheFunctionList;
std::optional<points_window::POINT_VECTORS> ThePointList;

// The table box's text, assembled during a redraw pass.
std::string TableText;

constexpr std::string_view HELP_LINES[] = {
    "ЛКМ+движение мышкой по графику - перетащить график\r\n",
    "ПКМ+движение мышкой по графику - перетащить поле вывода графика\r\n",
    "Поворот колеса над графиком - масштабировать график\r\n",
    "  ЛКМ+поворот колеса - масштабировать график по X\r\n",
    "  ПКМ+поворот колеса - масштабировать график по Y\r\n",
};

constexpr DWORD FORM_STYLE = 0x04CF0000;  // WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS
constexpr DWORD LINE_EDIT_STYLE = 0x54800080;
constexpr DWORD TABLE_BOX_STYLE = 0x54B008C4;
constexpr DWORD DEFAULT_BUTTON_STYLE = 0x54000001;
constexpr DWORD BUTTON_STYLE = 0x54000000;

// ---- Pieces of the pipeline

// The bitmap pixel under a client position of the main form.
POINT BitmapPixel(POINT client) {
  if (VerticalLayout) return {client.x, client.y - PanelHeight};
  return {client.x - PanelWidth, client.y};
}

PLANE_POINT MouseToWorld(POINT client) {
  const POINT pixel = BitmapPixel(client);
  return FUNC_GRAPH::PIXEL_TO_WORLD(View, PIXEL_POINT{Float_80(pixel.x), Float_80(pixel.y)});
}

POINT ClientPosition(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool DrawFunction(PARSED_FUNCTION& function, std::int32_t k) {
  const FUNC_GRAPH::EVAL_CALLBACK eval = [&function](Float_80 x) {
    XCell = x;
    return function.Evaluate();
  };
  static const FUNC_GRAPH::YIELD_CALLBACK yield = [] { WINAPI::FORMS::ProcessMessages(); };
  return FUNC_GRAPH::DRAW_FUNC(GraphBitmap.DC, View, eval, FUNC_GRAPH::CurveColor(k), k == 1,
                               yield, FUNC_GRAPH::DashPattern(k), &BitmapGeneration);
}

bool AppendTable(PARSED_FUNCTION& function, std::int32_t) {
  TableText += calculation::TrimmedText(function);
  TableText += "\r\n";
  const Float_80 stepX = FUNC_GRAPH::GRID_STEPS(View).StepX;
  const Float_80 xLeft = FUNC_GRAPH::PIXEL_TO_WORLD(View, PIXEL_POINT{0, 0}).X;
  const Float_80 xRight =
      FUNC_GRAPH::PIXEL_TO_WORLD(View, PIXEL_POINT{Float_80(GraphBitmap.Width), 0}).X;
  Float_80 i = -std::floor(-(xLeft / stepX));
  const Float_80 limit = xRight / stepX;
  while (limit > i) {
    XCell = stepX * i;
    Float_80 y;
    try {
      y = function.Evaluate();
    } catch (...) {
      y = std::numeric_limits<Float_80>::quiet_NaN();
    }
    TableText += "  ";
    TableText += FUNC_GRAPH::FLOAT_TO_TEXT(XCell);
    TableText += '\t';
    TableText += FUNC_GRAPH::FLOAT_TO_TEXT(y);
    TableText += "\r\n";
    if (i + 1 == i) break;
    i = i + 1;
  }
  TableText += "\r\n";
  return true;
}

// Function k's line of the legend: one line of 11 pixels per function in the bottom-left
// corner, the last function on the bottom line. A tab shows as a blank, not as a missing glyph.
struct LEGEND_LINE {
  std::string Text;
  std::int32_t Top;
};

LEGEND_LINE LegendLine(const PARSED_FUNCTION& function, std::int32_t k) {
  std::string text = calculation::TrimmedText(function);
  std::replace(text.begin(), text.end(), '\t', ' ');
  return {std::move(text), GraphBitmap.Height - 11 * (FunctionList().Count() - k + 1)};
}

// The boxes the legend will stand on, in its font, so that the labels keep clear of them.
std::vector<RECT> LegendBoxes() {
  std::vector<RECT> boxes;
  SelectObject(GraphBitmap.DC, FUNC_GRAPH::LABEL_FONTS[FUNC_GRAPH::LABEL_FONT_TABLE::First]);
  FunctionList().ForEach([&boxes](PARSED_FUNCTION& function, std::int32_t k) {
    const LEGEND_LINE line = LegendLine(function, k);
    boxes.push_back(FUNC_GRAPH::TEXT_BOX(GraphBitmap.DC, 0, line.Top, line.Text));
    return true;
  });
  return boxes;
}

bool DrawLegendLine(PARSED_FUNCTION& function, std::int32_t k) {
  const LEGEND_LINE line = LegendLine(function, k);
  SetTextColor(GraphBitmap.DC, FUNC_GRAPH::CurveColor(k));
  WINAPI::STRINGS::PutText(GraphBitmap.DC, 0, line.Top, line.Text);
  return true;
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
  SetText(TableBox, help);
}

// One redraw pass; true when the view stayed as it was for the whole pass.
bool RedrawPass() {
  View.Restart = false;
  const FUNC_GRAPH::GRAPH_VIEW snapshot = View;
  const FUNC_GRAPH::BITMAP_GENERATION generation = BitmapGeneration;
  FunctionList().ForEach(DrawFunction);
  const bool unchanged = FUNC_GRAPH::SameView(snapshot, View) && generation == BitmapGeneration;
  // A pass the view changed under starts again at once: its table would be replaced by the
  // next pass's anyway, and evaluating it first would keep the user waiting for the new picture.
  if (unchanged && GetText(ExpressionEdit) != "help") {
    TableText.clear();
    FunctionList().ForEach(AppendTable);
    SetText(TableBox, TableText);
  }
  return unchanged;
}

void MoveControl(HWND control, int x, int y, int width, int height) {
  MoveWindow(control, x, y, width, height, TRUE);
}

// The message handlers of the form, in the order they are registered.
struct FORM_HANDLER {
  UINT Message;
  WINAPI::FORMS::THANDLER Handler;
};
constexpr FORM_HANDLER FORM_HANDLERS[] = {
    {WM_SIZING, OnSizing},          {WM_ERASEBKGND, nullptr},     {WM_SIZE, OnSize},
    {WM_PAINT, OnPaint},            {WM_MOUSEWHEEL, OnWheel},     {WM_LBUTTONDOWN, OnLeftDown},
    {WM_LBUTTONUP, OnLeftUp},       {WM_RBUTTONDOWN, OnRightDown}, {WM_RBUTTONUP, OnRightUp},
    {WM_MOUSEMOVE, OnMouseMove},    {WM_CLOSE, OnMainClose},
};

void CreateControls() {
  using WINAPI::FORMS::CreateControl;
  ExpressionEdit = CreateControl("Edit", "x", LINE_EDIT_STYLE, WS_EX_CLIENTEDGE, MainForm,
                                 TBOUNDS{}, nullptr);
  DrawButton = CreateControl("Button", "Нарисовать!", DEFAULT_BUTTON_STYLE, 0, MainForm,
                             TBOUNDS{}, OnDrawButton);
  CalcButton = CreateControl("Button", "Вычислить выражение... (&C)", BUTTON_STYLE, 0, MainForm,
                             TBOUNDS{}, OnCalcButton);
  PointsButton = CreateControl("Button", "Отметить точки... (&P)", BUTTON_STYLE, 0, MainForm,
                               TBOUNDS{}, OnPointsButton);
  TableBox = CreateControl("Edit", "Таблица", TABLE_BOX_STYLE, WS_EX_CLIENTEDGE, MainForm,
                           TBOUNDS{}, nullptr);
}

}  // namespace

// ---- Engine objects

FUNC_DICTIONARY& Dictionary() { return *TheDictionary; }
FUNC_LIST& FunctionList() { return *TheFunctionList; }
points_window::POINT_VECTORS& PointList() { return *ThePointList; }

// ---- Running

void CreateMainWindow() {
  TheDictionary.emplace();
  TheFunctionList.emplace();
  ThePointList.emplace();
  calculation::FillDictionary(Dictionary(), XCell);

  MainForm = WINAPI::FORMS::CreateForm("Vendrix", FORM_STYLE, nullptr);
  SetText(MainForm, "Введите выражение или \"help\" или \"exit\"");
  WINAPI::FORMS::SetClientSize(MainForm, 600, 300);
  WINAPI::BITMAPS::SetSize(GraphBitmap, 600 - PanelWidth, 300, 32);
  ++BitmapGeneration;
  CreateControls();
  for (const FORM_HANDLER& entry : FORM_HANDLERS) {
    WINAPI::FORMS::SetHandler(MainForm, entry.Message, entry.Handler);
  }
  WINAPI::FORMS::SetAccelerators(MainForm, {
                                               {FVIRTKEY, VK_RETURN, DrawButton},
                                               {FVIRTKEY | FALT, 'E', ExpressionEdit},
                                               {FVIRTKEY | FALT, 'C', CalcButton},
                                               {FVIRTKEY | FALT, 'P', PointsButton},
                                               {FVIRTKEY | FALT, 'T', TableBox},
                                           });
  calc_window::CreateCalcWindow();
  points_window::CreatePointsWindow();
  WINAPI::FORMS::ShowForm(MainForm, true);
  DrawCommand();
}

void DestroyEngineObjects() {
  ThePointList.reset();
  TheFunctionList.reset();
  TheDictionary.reset();
}

void RunMainWindow() {
  CreateMainWindow();
  WINAPI::FORMS::MessageLoop();
  DestroyEngineObjects();
}

void Finish() { WINAPI::BITMAPS::Free(GraphBitmap); }

// ---- The drawing pipeline

void DrawCommand() {
  const std::string text = GetText(ExpressionEdit);
  if (Busy) View.Restart = true;
  if (text == "exit") {
    SendMessageW(MainForm, WM_CLOSE, 0, 0);
    return;
  }
  if (text == "help") {
    ShowHelp();
  } else {
    ParseAndReport(ExpressionEdit, FunctionList(), {}, 1, std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max());
    Redraw();
  }
  SetFocus(ExpressionEdit);
}

bool ParseAndReport(HWND edit, FUNC_LIST& list, std::string_view text, std::int32_t textFirst,
                    std::int32_t first, std::int32_t last) {
  std::string editText;
  if (text.empty()) {
    editText = GetText(edit);
    text = editText;
    textFirst = 1;
  }
  const std::int32_t textLast = textFirst + std::int32_t(text.size()) - 1;
  const std::int32_t lo = std::max(first, textFirst);
  const std::int32_t hi = std::min(last, textLast);
  const std::string_view slice =
      hi >= lo ? text.substr(std::size_t(lo - textFirst), std::size_t(hi - lo + 1))
               : std::string_view();
  const std::optional<std::string> message =
      calculation::ParseText(list, slice, Dictionary(), lo);
  if (!message) return true;
  ReportInEdit(edit, *message, lo - 1, lo - 1);
  return false;
}

void ReportInEdit(HWND edit, std::string_view message, std::int32_t from, std::int32_t to) {
  WINAPI::FORMS::ShowError(message);
  SetFocus(edit);
  // The edit counts UTF-16 characters, the callers bytes of its UTF-8 text.
  const std::string text = GetText(edit);
  const auto characters = [&text](std::int32_t bytes) {
    const auto n = std::min(std::size_t(std::max(bytes, 0)), text.size());
    return WINAPI::STRINGS::ToWide(std::string_view(text).substr(0, n)).Length;
  };
  SendMessageW(edit, EM_SETSEL, WPARAM(characters(from)), LPARAM(characters(to)));
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void Redraw() {
  if (Busy) return;
  Busy = true;
  // An error leaving a pass must not leave the window unable to draw again.
  struct BUSY_GUARD {
    ~BUSY_GUARD() { Busy = false; }
  } guard;
  while (!RedrawPass() && IsWindow(MainForm)) ShowBitmap();
  DrawOverlay();
  ShowBitmap();
}

void DrawOverlay() {
  FUNC_GRAPH::DRAW_AXES(GraphBitmap.DC, View, LegendBoxes());
  PointList().ForEach([](const FUNC_GRAPH::GRAPH_POINT& point, std::int32_t) {
    FUNC_GRAPH::DRAW_POINT(GraphBitmap.DC, View, point);
  });
  FunctionList().ForEach(DrawLegendLine);
}

void ZoomAt(std::int32_t px, std::int32_t py, Float_80 kx, Float_80 ky, const TBITMAP& source) {
  const FUNC_GRAPH::ZOOM_FACTORS applied =
      FUNC_GRAPH::ZoomView(View, PIXEL_POINT{Float_80(px), Float_80(py)}, kx, ky);
  if (source.Width > 0 && source.Height > 0) {
    // StretchBlt reads a source that overlaps its target (the wheel's case) as it was before.
    using FUNC_GRAPH::ROUND_TO_INT;
    const std::int32_t w = ROUND_TO_INT(applied.KX * source.Width);
    const std::int32_t h = ROUND_TO_INT(applied.KY * source.Height);
    const std::int32_t x0 =
        ROUND_TO_INT(px * (Float_80(GraphBitmap.Width) / source.Width - applied.KX));
    const std::int32_t y0 =
        ROUND_TO_INT(py * (Float_80(GraphBitmap.Height) / source.Height - applied.KY));
    StretchBlt(GraphBitmap.DC, x0, y0, w, h, source.DC, 0, 0, source.Width, source.Height,
               SRCCOPY);
  }
  if (Busy) {
    DrawOverlay();
  } else {
    Redraw();
  }
}

void ResizeBitmap(std::int32_t width, std::int32_t height) {
  // The old picture is kept for the stretched preview; SetSize would only release it.
  const TBITMAP old = std::move(GraphBitmap);
  WINAPI::BITMAPS::SetSize(GraphBitmap, width, height, 32);
  ++BitmapGeneration;
  const FUNC_GRAPH::RESIZE_ZOOM zoom =
      FUNC_GRAPH::ResizeRule(View, old.Width, old.Height, GraphBitmap.Width, GraphBitmap.Height);
  if (zoom.Apply) {
    ZoomAt(std::int32_t(zoom.Anchor.X), std::int32_t(zoom.Anchor.Y), zoom.Factor, zoom.Factor,
           old);
  }
}

void ShowBitmap() { SendMessageW(MainForm, WM_PAINT, 0, 0); }

// ---- Handlers

void OnSizing(THANDLER_VALUES& values) { app::KeepMinimumClientSize(values, 400, 300); }

void OnSize(THANDLER_VALUES&) {
  RECT client{};
  GetClientRect(MainForm, &client);
  const std::int32_t cw = client.right - client.left;
  const std::int32_t ch = client.bottom - client.top;
  if (cw == 0 || ch == 0) return;
  // The graph keeps at least 100 pixels beside (or below) the panel.
  if (!VerticalLayout && cw - 99 <= PanelWidth) PanelWidth = cw - 100;
  if (VerticalLayout && ch - 99 <= PanelHeight) PanelHeight = ch - 100;
  const std::int32_t panelWidth = VerticalLayout ? cw : PanelWidth;
  MoveControl(ExpressionEdit, 0, 0, panelWidth, 25);
  MoveControl(DrawButton, 0, 25, panelWidth, 20);
  MoveControl(CalcButton, 0, 45, panelWidth, 20);
  MoveControl(PointsButton, 0, 65, panelWidth, 20);
  MoveControl(TableBox, 0, 85, panelWidth, (VerticalLayout ? PanelHeight : ch) - 85);
  if (VerticalLayout) {
    ResizeBitmap(cw, ch - PanelHeight);
  } else {
    ResizeBitmap(cw - PanelWidth, ch);
  }
}

void OnPaint(THANDLER_VALUES&) {
  HDC dc = GetDC(MainForm);
  const POINT at = VerticalLayout ? POINT{0, PanelHeight} : POINT{PanelWidth, 0};
  BitBlt(dc, at.x, at.y, GraphBitmap.Width, GraphBitmap.Height, GraphBitmap.DC, 0, 0, SRCCOPY);
  ReleaseDC(MainForm, dc);
}

void OnMainClose(THANDLER_VALUES& values) { values.CallDefault = true; }

void OnWheel(THANDLER_VALUES& values) {
  POINT p = WINAPI::FORMS::ScreenToClientPoint(MainForm, DWORD(values.LParam));
  p = BitmapPixel(p);
  const Float_80 k = GET_WHEEL_DELTA_WPARAM(values.WParam) >= 0 ? 1.2L : 1.0L / 1.2L;
  const Float_80 kx = RightDrag ? 1.0L : k;
  const Float_80 ky = LeftDrag ? 1.0L : k;
  ZoomAt(p.x, p.y, kx, ky, GraphBitmap);
}

void OnLeftDown(THANDLER_VALUES& values) {
  if (!RightDrag) {
    LeftDrag = true;
    LastMouse = ClientPosition(values.LParam);
    GrabPoint = MouseToWorld(LastMouse);
    SetCapture(MainForm);
  }
  SetFocus(MainForm);
}

void OnLeftUp(THANDLER_VALUES& values) {
  ReleaseCapture();
  LeftDrag = false;
  values.Result = 0;
  values.CallDefault = true;
}

void OnRightDown(THANDLER_VALUES& values) {
  if (!LeftDrag) {
    RightDrag = true;
    LastMouse = ClientPosition(values.LParam);
    GrabPoint = MouseToWorld(LastMouse);
    SavedPanelHeight = PanelHeight;
    SavedPanelWidth = PanelWidth;
    SetCapture(MainForm);
  }
  SetFocus(MainForm);
}

void OnRightUp(THANDLER_VALUES&) {
  ReleaseCapture();
  RightDrag = false;
}

void OnMouseMove(THANDLER_VALUES& values) {
  const POINT p = ClientPosition(values.LParam);
  if (LeftDrag) {
    FUNC_GRAPH::PanView(View, GrabPoint, [&] {
      const POINT pixel = BitmapPixel(p);
      return PIXEL_POINT{Float_80(pixel.x), Float_80(pixel.y)};
    }());
    BitBlt(GraphBitmap.DC, 0, 0, GraphBitmap.Width, GraphBitmap.Height, GraphBitmap.DC,
           LastMouse.x - p.x, LastMouse.y - p.y, SRCCOPY);
    LastMouse = p;
    if (Busy) {
      DrawOverlay();
    } else {
      Redraw();
    }
  } else if (RightDrag) {
    const POINT s = LastMouse;
    if (p.x > s.x + 30) {
      VerticalLayout = false;
      PanelWidth = std::max(p.x + SavedPanelWidth - s.x, 100);
    } else if (p.y > s.y + 30) {
      VerticalLayout = true;
      PanelHeight = std::max(p.y + SavedPanelHeight - s.y, 150);
    } else if (VerticalLayout) {
      PanelHeight = std::max(p.y + SavedPanelHeight - s.y, 150);
    } else {
      PanelWidth = std::max(p.x + SavedPanelWidth - s.x, 100);
    }
    OnSize(values);
  }
}

void OnDrawButton(THANDLER_VALUES&) { DrawCommand(); }

void OnCalcButton(THANDLER_VALUES&) {
  WINAPI::FORMS::ShowForm(calc_window::Form, false);
  SetFocus(calc_window::InputEdit);
}

void OnPointsButton(THANDLER_VALUES&) {
  WINAPI::FORMS::ShowForm(points_window::Form, false);
  SetFocus(points_window::Edit);
}

}  // namespace main_window
