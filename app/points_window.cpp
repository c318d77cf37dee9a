#include <app/points_window.h>

#include <app/main_window.h>
#include <app/sizing.h>
#include <winapi/strings.h>

#include <limits>
#include <string>

namespace points_window {

HWND Form = nullptr;
HWND Edit = nullptr;
HWND AcceptButton = nullptr;

namespace {

using WINAPI::FORMS::TBOUNDS;
using WINAPI::FORMS::THANDLER_VALUES;

void OnSizing(THANDLER_VALUES& values) { app::KeepMinimumClientSize(values, 200, 150); }

void OnSize(THANDLER_VALUES&) {
  RECT client{};
  GetClientRect(Form, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  MoveWindow(Edit, 0, 0, width, height - 20, TRUE);
  MoveWindow(AcceptButton, 0, height - 20, width, 20, TRUE);
}

}  // namespace

void CreatePointsWindow() {
  using WINAPI::FORMS::CreateControl;
  Form = WINAPI::FORMS::CreateForm("Points", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS,
                                   main_window::MainForm);
  Edit = CreateControl("edit", "0 0",
                       WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | WS_VSCROLL |
                           WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                       WS_EX_CLIENTEDGE, Form, TBOUNDS{}, nullptr);
  AcceptButton = CreateControl("button", "Принять (&A)", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                               0, Form, TBOUNDS{}, AcceptPoints);
  WINAPI::STRINGS::SetText(Form, "Отметить точки");
  WINAPI::FORMS::SetClientSize(Form, 200, 150);
  WINAPI::FORMS::SetHandler(Form, WM_SIZING, OnSizing);
  WINAPI::FORMS::SetHandler(Form, WM_SIZE, OnSize);
  WINAPI::FORMS::SetHandler(Form, WM_ERASEBKGND, nullptr);
  WINAPI::FORMS::SetAccelerators(Form, {
                                           {FVIRTKEY | FALT, 'P', Edit},
                                           {FVIRTKEY | FALT, 'A', AcceptButton},
                                       });
}

void AcceptPoints(THANDLER_VALUES&) {
  const std::string text = WINAPI::STRINGS::GetText(Edit);
  main_window::PointList().SetLength(0);
  const auto length = std::int32_t(text.size());
  std::int32_t s = 1;
  for (std::int32_t i = 1; i <= length; ++i) {
    const char c = text[std::size_t(i - 1)];
    if (c != '\r' && c != '\n') continue;
    if (!AcceptLine(text, s, i - 1)) return;
    s = i + 1;
  }
  if (!AcceptLine(text, s, length)) return;
  main_window::DrawCommand();
  SetFocus(Edit);
}

bool AcceptLine(std::string_view text, std::int32_t s, std::int32_t e) {
  if (s > e) return true;
  FUNC_LIB::F80_PARSER::FUNC_LIST list;
  const std::string_view line = text.substr(std::size_t(s - 1), std::size_t(e - s + 1));
  if (!main_window::ParseAndReport(Edit, list, line, s, s, e)) return false;
  if (list.Count() != 2) {
    main_window::ReportInEdit(Edit, "Каждая строка должна содержать ровно два выражения!", s - 1,
                              e);
    return false;
  }
  main_window::XCell = std::numeric_limits<Float_80>::quiet_NaN();
  GRAPH_POINT point;
  list.ForEach([&point](FUNC_LIB::F80_PARSER::PARSED_FUNCTION& function, std::int32_t k) {
    (k == 1 ? point.X : point.Y) = function.Evaluate();
    return true;
  });
  main_window::PointList().Append(point);
  return true;
}

}  // namespace points_window
