/*
 * Turns the text of a multi-line edit into the shared point list. AcceptPoints cuts the text at
 * line ends and hands each piece to AcceptLine, which parses two expressions, evaluates them and
 * appends one point. The first rejected line ends the run, and the graph is redrawn only after a
 * run that succeeds. Both work through Module, so CreatePointsWindow has to come first.
 */
#include <app/points_window.h>

#include <app/expression_input.h>
#include <app/graph_copy.h>
#include <app/table_window.h>
#include <app/window_styles.h>
#include <winapi/strings.h>

#include <limits>
#include <string>

namespace points_window {

namespace {

using WINAPI::FORMS::Alt;
using WINAPI::FORMS::Fixed;
using WINAPI::FORMS::Share;
using WINAPI::FORMS::THANDLER_VALUES;
using WINAPI::FORMS::TKIND;
using WINAPI::FORMS::TROW;

POINTS_WINDOW_STATE Module;

constexpr TROW ROWS[] = {
    {TKIND::EDIT, "0 0", app::TEXT_EDIT_STYLE, WS_EX_CLIENTEDGE, Share(1), nullptr, Alt('P'),
     &Module.Edit},
    {TKIND::BUTTON, "Принять (&A)", app::BUTTON_STYLE, 0, Fixed(20), AcceptPoints, Alt('A'),
     &Module.AcceptButton},
    graph_copy::COPY_ROW,
};

constexpr app::FORM_HANDLER HANDLERS[] = {{WM_COMMAND, graph_copy::OnAccelerator}};

// The window opens at its smallest client size.
constexpr app::TABLE_WINDOW WINDOW{"Points", "Отметить точки", {200, 150}, ROWS, HANDLERS};

}  // namespace

const POINTS_WINDOW_STATE& State = Module;

void CreatePointsWindow(const POINTS_CONTEXT& context) {
  // Stored before the form exists, so a handler that runs during creation already finds the
  // context filled.
  Module.Context = context;
  Module.Form = app::CreateTableWindow(WINDOW, context.Parent);
}

void AcceptPoints(THANDLER_VALUES&) {
  const bool accepted = Module.Acceptance.Run(*Module.Context.XCell, [] {
    const std::string text = WINAPI::STRINGS::GetText(Module.Edit);
    // Each run reads the text afresh and empties the list, so a restarted run does not append to
    // the points of the one before.
    Module.Context.PointList->SetLength(0);
    const auto length = std::int32_t(text.size());
    std::int32_t s = 1;
    for (std::int32_t i = 1; i <= length; ++i) {
      const char c = text[std::size_t(i - 1)];
      if (c != '\r' && c != '\n') continue;
      // In "1 2\r\n3 4" the '\r' at 4 passes 1 .. 3, the '\n' at 5 passes the empty range 5 .. 4,
      // and the rest, 6 .. 8, is left for the call after the loop.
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
  // The count check above guarantees that k takes both 1 and 2, so both coordinates are set.
  list.ForEach([&point](FUNC_LIB::F80_PARSER::PARSED_FUNCTION& function, std::int32_t k) {
    (k == 1 ? point.X : point.Y) = function.Evaluate();
    return true;
  });
  Module.Context.PointList->Append(point);
  return true;
}

}  // namespace points_window
