/*
 * Gives each test a visible form on a headless desktop and helpers to add controls and read their
 * state. Controls report to the form by WM_COMMAND, FormProc appends each report to Notifications,
 * and CodesFrom takes them out again. The form and the font last from SetUp to TearDown, and the
 * controls are children that go with the form.
 */
#include "fixture.h"

namespace CONTROLS_TEST {

// Global because FormProc is a plain function with no access to the fixture.
std::vector<NOTIFICATION> Notifications;

namespace {

constexpr const char16_t* FORM_CLASS = u"ControlsTestForm";

LRESULT FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    Notifications.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void FIXTURE::SetUp() {
  HEADLESS::Install();
  Notifications.clear();
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = FormProc;
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = FORM_CLASS;
  RegisterClassW(&windowClass);  // fails harmlessly when an earlier test registered it
  Form = CreateWindowExW(0, FORM_CLASS, u"Controls", WS_OVERLAPPEDWINDOW, 100, 100, 500, 400,
                         nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(Form, nullptr);
  ShowWindow(Form, SW_SHOWNORMAL);
  // A negative height asks for the height of the characters, not of the whole line cell.
  Font =
      CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Lucida Console");
  Pump();
}

void FIXTURE::TearDown() {
  // A test may have destroyed the form itself. The font goes last because the controls use it
  // until they are destroyed.
  if (IsWindow(Form)) DestroyWindow(Form);
  DeleteObject(Font);
}

// Turns the edges into a size: {10, 10, 210, 35} gives 200 by 25. For a child window the menu
// argument carries the id.
HWND FIXTURE::AddControl(const char16_t* className, const char16_t* text, DWORD style,
                         DWORD exStyle, RECT bounds, int id) {
  HWND control =
      CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, bounds.left,
                      bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, Form,
                      reinterpret_cast<HMENU>(UINT_PTR(id)), nullptr, nullptr);
  EXPECT_NE(control, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font), 0);
  Pump();
  return control;
}

HWND FIXTURE::AddEdit(const char16_t* text, DWORD style, RECT bounds, int id) {
  return AddControl(u"edit", text, style, WS_EX_CLIENTEDGE, bounds, id);
}

std::vector<WORD> FIXTURE::CodesFrom(int id) {
  std::vector<WORD> codes;
  for (const NOTIFICATION& n : Notifications) {
    if (n.Id == id) codes.push_back(n.Code);
  }
  // Drops the codes of all ids, not just of the one asked for.
  Notifications.clear();
  return codes;
}

std::u16string FIXTURE::Text(HWND window) {
  // WM_GETTEXT counts the terminating zero in the buffer size, hence one extra unit, which the
  // resize below removes.
  std::u16string text(std::size_t(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
  LRESULT copied =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::size_t(copied));
  return text;
}

std::pair<DWORD, DWORD> FIXTURE::Selection(HWND window) {
  DWORD start = 0, end = 0;
  // The pointers receive full 32-bit positions, unlike the packed return value.
  SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

int FIXTURE::TextWidth(std::u16string_view text) const {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, Font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
  // A font must not stay selected in a device context when it is deleted later.
  SelectObject(dc, previous);
  DeleteDC(dc);
  return size.cx;
}

std::string Utf8(std::u16string_view text) {
  // The first call only measures. The length is passed explicitly, so no terminating zero is
  // counted.
  int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(std::size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), bytes, nullptr,
                      nullptr);
  return result;
}

}  // namespace CONTROLS_TEST
