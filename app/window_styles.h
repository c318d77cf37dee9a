// The window styles of the program's forms and controls, and the class names of the controls.
#pragma once

#include <platform/win32.h>

#include <string_view>

namespace app {

// Forms start hidden: ShowForm shows them.
inline constexpr DWORD FORM_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS;

inline constexpr DWORD CONTROL_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
inline constexpr DWORD BUTTON_STYLE = CONTROL_STYLE;
inline constexpr DWORD DEFAULT_BUTTON_STYLE = CONTROL_STYLE | BS_DEFPUSHBUTTON;
inline constexpr DWORD LINE_EDIT_STYLE = CONTROL_STYLE | WS_BORDER | ES_AUTOHSCROLL;
inline constexpr DWORD TEXT_EDIT_STYLE = CONTROL_STYLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                         ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
inline constexpr DWORD READ_ONLY_TEXT_STYLE = TEXT_EDIT_STYLE | ES_READONLY;

// The system control classes (Win32 compares class names without case).
inline constexpr std::string_view EDIT_CLASS = "edit";
inline constexpr std::string_view BUTTON_CLASS = "button";

}  // namespace app
