// The activation list, showing and closing forms, commands, accelerators, the message loops
// and the two layout helpers.
#include <winapi/forms.h>
#include <winapi/forms_state.h>

namespace WINAPI::FORMS {

namespace {

// Rounds of SetClientSize before it gives up on a size the window does not take.
constexpr int CLIENT_SIZE_ROUNDS = 8;

void ShowFirstForm(HWND form) {
  BringToFront(form);
  ShowWindow(form, SW_SHOWNORMAL);
  UpdateWindow(form);
  EnableWindow(form, TRUE);
}

// Steps 4 and 5 of closing: runs under a THANDLER_BLOCK, so the messages that showing,
// enabling and focusing cause reach DefWindowProcW only.
void CloseFront() {
  TWINDOW_INFO* closing = Module.Front;
  TWINDOW_INFO* next = closing->Older;
  TWINDOW_INFO* owner = closing->Owner;
  if (owner) {
    EnableWindow(owner->Wnd, TRUE);
    ShowWindow(owner->Wnd, SW_SHOWNORMAL);
  }
  if (!next) {
    PostQuitMessage(0);
    return;
  }
  ShowWindow(closing->Wnd, SW_HIDE);
  next->Newer = nullptr;
  closing->Older = nullptr;
  Module.Front = next;
  SetFocus(next->Wnd);
}

template <typename ITEMS>
void ReplaceAccelerators(HWND form, const ITEMS& items) {
  TWINDOW_INFO* record = Module.WindowMap.Lookup(form);
  std::vector<ACCEL> table;
  table.reserve(items.size());
  for (const TACCELERATOR& item : items)
    table.push_back({item.Flags, item.Key, WORD(Module.WindowMap.Lookup(item.Target)->Index)});
  if (record->Accel) DestroyAcceleratorTable(record->Accel);
  record->Accel = nullptr;
  if (!table.empty()) record->Accel = CreateAcceleratorTableA(table.data(), int(table.size()));
}

void RememberFocus(HWND form) {
  HWND focus = GetFocus();
  Module.LastFocus.Insert(form, focus && IsChild(form, focus) ? focus : nullptr);
}

// The control to give the focus back to: one that still is the form's and can take it.
HWND RememberedFocus(HWND form) {
  const HWND* control = Module.LastFocus.Find(form);
  if (!control || !*control || !IsChild(form, *control) || !IsWindowVisible(*control) ||
      !IsWindowEnabled(*control)) {
    return nullptr;
  }
  return *control;
}

SIZE ClientSize(HWND window, bool& ok) {
  RECT client{};
  ok = GetClientRect(window, &client) != FALSE;
  return {client.right - client.left, client.bottom - client.top};
}

}  // namespace

void BringToFront(HWND window) {
  TWINDOW_INFO* record = Module.WindowMap.Lookup(window);
  if (record == Module.Front) return;
  if (record->Older) record->Older->Newer = record->Newer;
  if (record->Newer) record->Newer->Older = record->Older;
  record->Older = Module.Front;
  record->Newer = nullptr;
  if (Module.Front) Module.Front->Newer = record;
  Module.Front = record;
}

void ShowForm(HWND form, bool modal) {
  if (!Module.Front) {
    ShowFirstForm(form);
    return;
  }
  if (modal && Module.Front->Wnd != form) {
    TWINDOW_INFO* record = Module.WindowMap.Lookup(form);
    EnableWindow(Module.Front->Wnd, FALSE);
    record->Owner = Module.Front;
  }
  BringToFront(form);
  ShowWindow(form, SW_SHOWNORMAL);
  SetFocus(form);
  EnableWindow(form, TRUE);
}

// A deactivated form remembers which of its controls had the focus, and an activated one that
// is not minimised gives the focus back to that control instead of taking it itself, as default
// processing would: keys typed after switching back to a window, or restoring it, go where they
// went before.
void OnActivate(THANDLER_VALUES& values) {
  if (LOWORD(values.WParam) == WA_INACTIVE) {
    RememberFocus(values.Wnd);
    return;
  }
  BringToFront(values.Wnd);
  if (HIWORD(values.WParam) != 0) return;
  if (HWND control = RememberedFocus(values.Wnd)) {
    SetFocus(control);
    values.CallDefault = false;
  }
}

void OnClose(THANDLER_VALUES& values) {
  values.CallDefault = false;
  if (!Module.Front) {
    PostQuitMessage(0);
    return;
  }
  THANDLER_BLOCK guard;
  CloseFront();
}

void OnCommand(THANDLER_VALUES& values) {
  const WORD id = LOWORD(values.WParam);
  if (values.LParam == 0) SetFocus(Module.Windows[id].Wnd);
  if (Module.Commands[id]) Module.Commands[id](values);
}

void SetAccelerators(HWND form, std::initializer_list<TACCELERATOR> items) {
  ReplaceAccelerators(form, items);
}

void SetAccelerators(HWND form, const std::vector<TACCELERATOR>& items) {
  ReplaceAccelerators(form, items);
}

void PumpMessage(MSG& message) {
  // Without a front form there are no active accelerators; the message is still delivered.
  const TWINDOW_INFO* front = Module.Front;
  if (front && TranslateAcceleratorW(front->Wnd, front->Accel, &message) != 0) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void MessageLoop() {
  if (!Module.Front) throw NO_MAIN_FORM();
  MSG message{};
  // The W calls: the forms are Unicode windows, whose typed characters the A calls would
  // narrow to the system's code page on Windows. GetMessageW fails (-1) only for a bad window
  // filter, which is never given; should it happen, the loop ends rather than spin.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) PumpMessage(message);
}

std::int32_t ProcessMessages() {
  std::int32_t count = 0;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(int(message.wParam));
      break;
    }
    ++count;
    PumpMessage(message);
  }
  return count;
}

void SetClientSize(HWND window, std::int32_t width, std::int32_t height) {
  bool ok = false;
  SIZE size = ClientSize(window, ok);
  for (int round = 0; ok && round < CLIENT_SIZE_ROUNDS; ++round) {
    const LONG dx = width - size.cx;
    const LONG dy = height - size.cy;
    RECT frame{};
    if ((dx == 0 && dy == 0) || !GetWindowRect(window, &frame)) return;
    MoveWindow(window, frame.left - dx / 2, frame.top - dy / 2, frame.right - frame.left + dx,
               frame.bottom - frame.top + dy, TRUE);
    const SIZE before = size;
    size = ClientSize(window, ok);
    if (size.cx == before.cx && size.cy == before.cy) return;
  }
}

POINT ScreenToClientPoint(HWND window, DWORD packedPoint) {
  POINT point{std::int16_t(LOWORD(packedPoint)), std::int16_t(HIWORD(packedPoint))};
  ScreenToClient(window, &point);
  return point;
}

}  // namespace WINAPI::FORMS
