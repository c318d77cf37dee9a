#include <platform/controls/controls.h>

#include <platform/driver.h>
#include <platform/win32.h>

// FIXME: the edit and button classes are plain windows and the message box answers at once;
// the real controls replace this file.
namespace PLATFORM {

void RegisterControlClasses() {
  for (const char16_t* name : {u"edit", u"button"}) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
  }
}

}  // namespace PLATFORM

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT) {
  PLATFORM::Driver().MessageBoxOpened(nullptr, owner, text ? text : u"", caption ? caption : u"");
  PLATFORM::Driver().MessageBoxClosed(nullptr);
  return IDOK;
}
