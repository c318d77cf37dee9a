#include <app/points_window.h>

#include <app/expression_input.h>
#include <app/graph_copy.h>
#include <app/sizing.h>
#include <app/window_styles.h>
#include <winapi/strings.h>

#include <limits>
#include <string>

namespace points_window {

namespace {

using WINAPI::FORMS::TBOUNDS;
using WINAPI::FORMS::THANDLER_VALUES;

POINTS_WINDOW_STATE Module;

// The window opens at its smallest client size.
constexpr std::int32_t MIN_CLIENT_WIDTH = 200;
constexpr std::int32_t MIN_CLIENT_HEIGHT = 150;

void OnSizing(THANDLER_VALUES& values) {
  app::KeepMinimumClientSize(values, MIN_CLIENT_WIDTH, MIN_CLIENT_HEIGHT);
}

void OnSize(THANDLER_VALUES&) {
  RECT client{};
  GetClientRect(Module.Form, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  MoveWindow(Module.Edit, 0, 0, width, height - 20, TRUE);
  MoveWindow(Module.AcceptButton, 0, height - 20, width, 20, TRUE);
}

}  // namespace

const POINTS_WINDOW_STATE& State = Module;

void CreatePointsWindow(const POINTS_CONTEXT& context) {
  using WINAPI::FORMS::CreateControl;
  Module.Context = context;
  Module.Form = WINAPI::FORMS::CreateForm("Points", app::FORM_STYLE, context.Parent);
  Module.Edit = CreateControl(app::EDIT_CLASS, "0 0", app::TEXT_EDIT_STYLE, WS_EX_CLIENTEDGE,
                              Module.Form, TBOUNDS{}, nullptr);
  Module.AcceptButton = CreateControl(app::BUTTON_CLASS, "Принять (&A)", app::BUTTON_STYLE, 0,
                                      Module.Form, TBOUNDS{}, AcceptPoints);
  WINAPI::STRINGS::SetText(Module.Form, "Отметить точки");
  WINAPI::FORMS::SetClientSize(Module.Form, MIN_CLIENT_WIDTH, MIN_CLIENT_HEIGHT);
  WINAPI::FORMS::SetHandler(Module.Form, WM_SIZING, OnSizing);
  WINAPI::FORMS::SetHandler(Module.Form, WM_SIZE, OnSize);
  WINAPI::FORMS::SetHandler(Module.Form, WM_ERASEBKGND, nullptr);
  WINAPI::FORMS::SetHandler(Module.Form, WM_COMMAND, graph_copy::OnAccelerator);
  WINAPI::FORMS::SetAccelerators(Module.Form, {
                                                  {FVIRTKEY | FALT, 'P', Module.Edit},
                                                  {FVIRTKEY | FALT, 'A', Module.AcceptButton},
                                                  {FVIRTKEY | FCONTROL | FSHIFT, 'C',
                                                   graph_copy::CreateTarget(Module.Form)},
                                              });
}

void AcceptPoints(THANDLER_VALUES&) {
  const bool accepted = Module.Acceptance.Run(*Module.Context.XCell, [] {
    const std::string text = WINAPI::STRINGS::GetText(Module.Edit);
    Module.Context.PointList->SetLength(0);
    const auto length = std::int32_t(text.size());
    std::int32_t s = 1;
    for (std::int32_t i = 1; i <= length; ++i) {
      const char c = text[std::size_t(i - 1)];
      if (c != '\r' && c != '\n') continue;
      if (!AcceptLine(text, s, i - 1)) return false;
      s = i + 1;
    }
    return AcceptLine(text, s, length);
  });
  // Drawn once the points are evaluated, so that a long redraw runs on no computation of ours.
  if (!accepted) return;
  Module.Context.DrawCommand();
  SetFocus(Module.Edit);
}

bool AcceptLine(std::string_view text, std::int32_t s, std::int32_t e) {
  if (s > e) return true;
  FUNC_LIB::F80_PARSER::FUNC_LIST list;
  const std::string_view line = text.substr(std::size_t(s - 1), std::size_t(e - s + 1));
  if (!expression_input::ParseAndReport(Module.Edit, list, *Module.Context.Dictionary, line, s, s,
                                        e)) {
    return false;
  }
  if (list.Count() != 2) {
    expression_input::ReportInEdit(Module.Edit,
                                   "Каждая строка должна содержать ровно два выражения!", s - 1, e);
    return false;
  }
  *Module.Context.XCell = std::numeric_limits<Float_80>::quiet_NaN();
  GRAPH_POINT point;
  list.ForEach([&point](FUNC_LIB::F80_PARSER::PARSED_FUNCTION& function, std::int32_t k) {
    (k == 1 ? point.X : point.Y) = function.Evaluate();
    return true;
  });
  Module.Context.PointList->Append(point);
  return true;
}

}  // namespace points_window
