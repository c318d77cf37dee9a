#include <app/calc_window.h>

#include <app/calculation.h>
#include <app/expression_input.h>
#include <app/graph_copy.h>
#include <app/sizing.h>
#include <app/window_styles.h>
#include <winapi/strings.h>

#include <string>

namespace calc_window {

namespace {

using WINAPI::FORMS::TBOUNDS;
using WINAPI::FORMS::THANDLER_VALUES;

CALC_WINDOW_STATE Module;

// The window opens at its smallest client size.
constexpr std::int32_t MIN_CLIENT_WIDTH = 200;
constexpr std::int32_t MIN_CLIENT_HEIGHT = 100;

void OnSizing(THANDLER_VALUES& values) {
  app::KeepMinimumClientSize(values, MIN_CLIENT_WIDTH, MIN_CLIENT_HEIGHT);
}

void OnSize(THANDLER_VALUES&) {
  RECT client{};
  GetClientRect(Module.Form, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  MoveWindow(Module.InputEdit, 0, 0, width, 25, TRUE);
  MoveWindow(Module.CalcButton, 0, 25, width, 20, TRUE);
  MoveWindow(Module.ResultEdit, 0, 45, width, height - 45, TRUE);
}

}  // namespace

const CALC_WINDOW_STATE& State = Module;

void CreateCalcWindow(HWND parent, const FUNC_DICTIONARY& dictionary, Float_80& xCell) {
  using WINAPI::FORMS::CreateControl;
  Module.Dictionary = &dictionary;
  Module.XCell = &xCell;
  Module.Form = WINAPI::FORMS::CreateForm("Calc", app::FORM_STYLE, parent);
  Module.InputEdit = CreateControl(app::EDIT_CLASS, "0", app::LINE_EDIT_STYLE, WS_EX_CLIENTEDGE,
                                   Module.Form, TBOUNDS{}, nullptr);
  Module.CalcButton = CreateControl(app::BUTTON_CLASS, "Вычислить!", app::DEFAULT_BUTTON_STYLE, 0,
                                    Module.Form, TBOUNDS{}, Calculate);
  Module.ResultEdit = CreateControl(app::EDIT_CLASS, "", app::READ_ONLY_TEXT_STYLE,
                                    WS_EX_CLIENTEDGE, Module.Form, TBOUNDS{}, nullptr);
  Module.CancelButton = CreateControl(app::BUTTON_CLASS, "", WS_CHILD, 0, Module.Form, TBOUNDS{},
                                      CancelCalculation);
  WINAPI::FORMS::SetHandler(Module.Form, WM_SIZING, OnSizing);
  WINAPI::FORMS::SetHandler(Module.Form, WM_SIZE, OnSize);
  WINAPI::FORMS::SetHandler(Module.Form, WM_ERASEBKGND, nullptr);
  WINAPI::FORMS::SetHandler(Module.Form, WM_COMMAND, graph_copy::OnAccelerator);
  WINAPI::STRINGS::SetText(Module.Form, "Вычислить выражение");
  WINAPI::FORMS::SetClientSize(Module.Form, MIN_CLIENT_WIDTH, MIN_CLIENT_HEIGHT);
  WINAPI::FORMS::SetAccelerators(Module.Form, {
                                                  {FVIRTKEY, VK_RETURN, Module.CalcButton},
                                                  {FVIRTKEY | FALT, 'E', Module.InputEdit},
                                                  {FVIRTKEY | FALT, 'R', Module.ResultEdit},
                                                  {FVIRTKEY, VK_ESCAPE, Module.CancelButton},
                                                  {FVIRTKEY | FCONTROL | FSHIFT, 'C',
                                                   graph_copy::CreateTarget(Module.Form)},
                                              });
}

void Calculate(THANDLER_VALUES&) {
  Module.Calculation.Run(*Module.XCell, [] {
    FUNC_LIB::F80_PARSER::FUNC_LIST list;
    // After a parse error the message has been shown; the expressions before it are still
    // listed.
    expression_input::ParseEditAndReport(Module.InputEdit, list, *Module.Dictionary);
    // Before the evaluation, so that keys typed while it runs reach the input.
    SetFocus(Module.InputEdit);
    // An evaluation error leaves here for the error box; the previous results stay.
    const std::string results = calculation::ResultLines(list, *Module.XCell, "\r\n");
    WINAPI::STRINGS::SetText(Module.ResultEdit, results);
    return true;
  });
}

void CancelCalculation(THANDLER_VALUES&) {
  Module.Calculation.Cancel();
  // The accelerator focused the hidden button.
  SetFocus(Module.InputEdit);
}

}  // namespace calc_window
