// Windows as tables of rows: creating a table's controls and the one stacking rule.
#include <winapi/forms.h>
#include <winapi/forms_state.h>

#include <algorithm>

namespace WINAPI::FORMS {

namespace {

// The system control class of a row's kind (Win32 compares class names without case).
std::string_view ClassOf(TKIND kind) { return kind == TKIND::EDIT ? "edit" : "button"; }

}  // namespace

void CreateRows(HWND form, std::span<const TROW> rows) {
  std::vector<TACCELERATOR> keys;
  std::vector<TPLACED_ROW> placed;
  for (const TROW& row : rows) {
    HWND target = form;
    if (row.Kind != TKIND::KEY) {
      target = CreateControl(ClassOf(row.Kind), row.Text, row.Style, row.ExStyle, form,
                             TBOUNDS{}, row.Command);
      if (row.Handle) *row.Handle = target;
      if (row.Style & WS_VISIBLE) placed.push_back({target, row.Height});
    }
    if (row.Key.Flags != 0) keys.push_back({row.Key.Flags, row.Key.Key, target});
  }
  Module.Rows.Insert(form, placed);
  SetAccelerators(form, keys);
}

void StackRows(HWND form, RECT box) {
  const std::vector<TPLACED_ROW>* found = Module.Rows.Find(form);
  if (!found) return;
  // A copy: moving a control dispatches, and a handler may create rows of its own.
  const std::vector<TPLACED_ROW> rows = *found;
  std::int32_t left = box.bottom - box.top;
  std::int32_t shares = 0;
  for (const TPLACED_ROW& row : rows) {
    left -= row.Height.Share > 0 ? 0 : row.Height.Pixels;
    shares += std::max(row.Height.Share, 0);
  }
  const std::int32_t width = box.right - box.left;
  std::int32_t top = box.top;
  std::int32_t shared = 0;  // of `left`, given to the share rows so far
  std::int32_t sharesSeen = 0;
  for (const TPLACED_ROW& row : rows) {
    std::int32_t height = row.Height.Pixels;
    if (row.Height.Share > 0) {
      sharesSeen += row.Height.Share;
      // Integer parts of the running total: the last share row ends exactly at `left`.
      const std::int32_t upTo = std::int32_t(std::int64_t(left) * sharesSeen / shares);
      height = upTo - shared;
      shared = upTo;
    }
    MoveWindow(row.Control, box.left, top, width, std::max(height, 0), TRUE);
    top += height;
  }
}

void OnSizeStackRows(THANDLER_VALUES& values) {
  RECT client{};
  GetClientRect(values.Wnd, &client);
  StackRows(values.Wnd, client);
}

}  // namespace WINAPI::FORMS
