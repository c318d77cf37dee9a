#include <app/table_window.h>

#include <app/sizing.h>
#include <app/window_styles.h>
#include <winapi/strings.h>

#include <vector>

namespace app {

namespace {

struct MINIMUM {
  HWND Form;
  SIZE Client;
};

// The smallest client size of every table window, for their shared WM_SIZING handler.
std::vector<MINIMUM> Minimums;

void OnTableSizing(WINAPI::FORMS::THANDLER_VALUES& values) {
  for (const MINIMUM& minimum : Minimums) {
    if (minimum.Form != values.Wnd) continue;
    KeepMinimumClientSize(values, minimum.Client.cx, minimum.Client.cy);
    return;
  }
}

// A handle the system gives again replaces the record of the window it stood for.
void RememberMinimum(HWND form, SIZE client) {
  for (MINIMUM& minimum : Minimums) {
    if (minimum.Form != form) continue;
    minimum.Client = client;
    return;
  }
  Minimums.push_back({form, client});
}

constexpr FORM_HANDLER TABLE_HANDLERS[] = {
    {WM_SIZING, OnTableSizing},
    {WM_SIZE, WINAPI::FORMS::OnSizeStackRows},
    {WM_ERASEBKGND, nullptr},
};

}  // namespace

void SetHandlers(HWND form, std::span<const FORM_HANDLER> handlers) {
  for (const FORM_HANDLER& entry : handlers) {
    WINAPI::FORMS::SetHandler(form, entry.Message, entry.Handler);
  }
}

HWND CreateTableWindow(const TABLE_WINDOW& window, HWND parent) {
  const HWND form = WINAPI::FORMS::CreateForm(window.ClassCaption, FORM_STYLE, parent);
  WINAPI::FORMS::CreateRows(form, window.Rows);
  RememberMinimum(form, window.MinClient);
  SetHandlers(form, TABLE_HANDLERS);
  SetHandlers(form, window.Handlers);
  WINAPI::STRINGS::SetText(form, window.Caption);
  WINAPI::FORMS::SetClientSize(form, window.MinClient.cx, window.MinClient.cy);
  return form;
}

}  // namespace app
