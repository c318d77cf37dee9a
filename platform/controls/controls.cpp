#include <platform/controls/controls.h>
#include <platform/controls/window_state.h>
#include <platform/win32.h>

namespace PLATFORM {

void RegisterControlClasses() {
  struct CLASS {
    const char16_t* Name;
    WNDPROC Procedure;
    int Background;
  };
  static constexpr CLASS CLASSES[] = {
      {u"edit", CONTROLS::EditProc, COLOR_WINDOW},
      {u"button", CONTROLS::ButtonProc, COLOR_BTNFACE},
      {CONTROLS::MESSAGE_BOX_CLASS, CONTROLS::MessageBoxProc, COLOR_BTNFACE},
  };
  for (const CLASS& entry : CLASSES) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = entry.Procedure;
    windowClass.hCursor =
        LoadCursorA(nullptr, entry.Procedure == CONTROLS::EditProc ? IDC_IBEAM : IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(entry.Background);
    windowClass.lpszClassName = entry.Name;
    RegisterClassW(&windowClass);
  }
}

}  // namespace PLATFORM
