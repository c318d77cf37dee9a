// A window of the program that is only its table: a form whose controls are rows stacked over
// its whole client area (WINAPI::FORMS::TROW), that opens at its smallest client size and keeps
// the user from dragging it smaller, with message handlers of its own. The calculator and points
// windows are such windows; a new one is a table, its handlers and one CreateTableWindow call.
#pragma once

#include <platform/win32.h>
#include <winapi/forms.h>

#include <span>
#include <string_view>

namespace app {

// A message handler of a form, for tables of them registered in order.
struct FORM_HANDLER {
  UINT Message;
  WINAPI::FORMS::THANDLER Handler;  // nullptr: the message is ignored
};

struct TABLE_WINDOW {
  std::string_view ClassCaption;  // ASCII, given to CreateForm
  std::string_view Caption;       // UTF-8, the title shown
  SIZE MinClient;
  std::span<const WINAPI::FORMS::TROW> Rows;
  // Registered after the window's own WM_SIZING, WM_SIZE and WM_ERASEBKGND (ignored) handlers.
  std::span<const FORM_HANDLER> Handlers;
};

// Creates the window, hidden, owned by `parent`: the form, its rows and their accelerators, its
// caption, its opening size and its handlers. Raises what CreateForm and CreateControl raise.
HWND CreateTableWindow(const TABLE_WINDOW& window, HWND parent);

// Registers each handler of the table for `form`, in order.
void SetHandlers(HWND form, std::span<const FORM_HANDLER> handlers);

}  // namespace app
