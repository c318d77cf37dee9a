#include <app/calc_window.h>

#include <app/calculation.h>
#include <app/main_window.h>
#include <app/sizing.h>
#include <winapi/strings.h>

#include <limits>
#include <string>

namespace calc_window {

HWND Form = nullptr;
HWND InputEdit = nullptr;
HWND CalcButton = nullptr;
HWND ResultEdit = nullptr;

namespace {

using WINAPI::FORMS::TBOUNDS;
using WINAPI::FORMS::THANDLER_VALUES;

void OnSizing(THANDLER_VALUES& values) { app::KeepMinimumClientSize(values, 200, 100); }

void OnSize(THANDLER_VALUES&) {
  RECT client{};
  GetClientRect(Form, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  MoveWindow(InputEdit, 0, 0, width, 25, TRUE);
  MoveWindow(CalcButton, 0, 25, width, 20, TRUE);
  MoveWindow(ResultEdit, 0, 45, width, height - 45, TRUE);
}

}  // namespace

void CreateCalcWindow() {
  using WINAPI::FORMS::CreateControl;
  Form = WINAPI::FORMS::CreateForm("Calc", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS,
                                   main_window::MainForm);
  InputEdit = CreateControl("edit", "0",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | ES_AUTOHSCROLL,
                            WS_EX_CLIENTEDGE, Form, TBOUNDS{}, nullptr);
  CalcButton = CreateControl("button", "Вычислить!",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_DEFPUSHBUTTON, 0, Form,
                             TBOUNDS{}, Calculate);
  ResultEdit = CreateControl("edit", "",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | WS_VSCROLL |
                                 WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                                 ES_READONLY,
                             WS_EX_CLIENTEDGE, Form, TBOUNDS{}, nullptr);
  WINAPI::FORMS::SetHandler(Form, WM_SIZING, OnSizing);
  WINAPI::FORMS::SetHandler(Form, WM_SIZE, OnSize);
  WINAPI::FORMS::SetHandler(Form, WM_ERASEBKGND, nullptr);
  WINAPI::STRINGS::SetText(Form, "Вычислить выражение");
  WINAPI::FORMS::SetClientSize(Form, 200, 100);
  WINAPI::FORMS::SetAccelerators(Form, {
                                           {FVIRTKEY, VK_RETURN, CalcButton},
                                           {FVIRTKEY | FALT, 'E', InputEdit},
                                           {FVIRTKEY | FALT, 'R', ResultEdit},
                                       });
}

void Calculate(THANDLER_VALUES&) {
  FUNC_LIB::F80_PARSER::FUNC_LIST list;
  // After a parse error the message has been shown; the expressions before it are still listed.
  main_window::ParseAndReport(InputEdit, list, {}, 1, std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max());
  // An evaluation error leaves here for the error box; the previous results stay.
  const std::string results = calculation::ResultLines(list, main_window::XCell, "\r\n");
  WINAPI::STRINGS::SetText(ResultEdit, results);
  SetFocus(InputEdit);
}

}  // namespace calc_window
