/*
 * Registers the window classes of the edit control, the button and the message box from one table,
 * which gives each its procedure and background colour; the edit differs in its cursor and redraw
 * style.
 */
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
    // A button and a box draw their content centred: all of it again when their size changes.
    windowClass.style =
        CS_DBLCLKS | (entry.Procedure == CONTROLS::EditProc ? 0u : CS_HREDRAW | CS_VREDRAW);
    windowClass.lpfnWndProc = entry.Procedure;
    windowClass.hCursor =
        LoadCursorA(nullptr, entry.Procedure == CONTROLS::EditProc ? IDC_IBEAM : IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(entry.Background);
    windowClass.lpszClassName = entry.Name;
    // The result is ignored on purpose: for a name already registered the call fails and the
    // existing class stays.
    RegisterClassW(&windowClass);
  }
}

}  // namespace PLATFORM
