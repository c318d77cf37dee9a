// The window styles of the program's forms and controls.
#pragma once

#include <platform/win32.h>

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

}  // namespace app
