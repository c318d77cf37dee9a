#include <app/calc_window.h>

#include <app/calculation.h>
#include <app/expression_input.h>
#include <app/graph_copy.h>
#include <app/table_window.h>
#include <app/window_styles.h>
#include <winapi/strings.h>

#include <string>

namespace calc_window {

namespace {

using WINAPI::FORMS::Alt;
using WINAPI::FORMS::Fixed;
using WINAPI::FORMS::Key;
using WINAPI::FORMS::NO_KEY;
using WINAPI::FORMS::Share;
using WINAPI::FORMS::THANDLER_VALUES;
using WINAPI::FORMS::TKIND;
using WINAPI::FORMS::TROW;

CALC_WINDOW_STATE Module;

// The hidden buttons are the targets of Escape and of Ctrl+Shift+C.
constexpr TROW ROWS[] = {
    {TKIND::EDIT, "0", app::LINE_EDIT_STYLE, WS_EX_CLIENTEDGE, Fixed(25), nullptr, Alt('E'),
     &Module.InputEdit},
    {TKIND::BUTTON, "Вычислить!", app::DEFAULT_BUTTON_STYLE, 0, Fixed(20), Calculate,
     Key(VK_RETURN), &Module.CalcButton},
    {TKIND::EDIT, "", app::READ_ONLY_TEXT_STYLE, WS_EX_CLIENTEDGE, Share(1), nullptr, Alt('R'),
     &Module.ResultEdit},
    {TKIND::BUTTON, "", WS_CHILD, 0, Fixed(0), CancelCalculation, Key(VK_ESCAPE),
     &Module.CancelButton},
    graph_copy::COPY_ROW,
};

constexpr app::FORM_HANDLER HANDLERS[] = {{WM_COMMAND, graph_copy::OnAccelerator}};

// The window opens at its smallest client size.
constexpr app::TABLE_WINDOW WINDOW{"Calc", "Вычислить выражение", {200, 100}, ROWS, HANDLERS};

}  // namespace

const CALC_WINDOW_STATE& State = Module;

void CreateCalcWindow(HWND parent, const FUNC_DICTIONARY& dictionary, Float_80& xCell) {
  Module.Dictionary = &dictionary;
  Module.XCell = &xCell;
  Module.Form = app::CreateTableWindow(WINDOW, parent);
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
