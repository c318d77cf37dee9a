// The calculator window "Вычислить выражение": every expression of its input line is evaluated
// and listed, one line each, in the read-only result box below.
#pragma once

#include <platform/win32.h>
#include <winapi/forms.h>

namespace calc_window {

extern HWND Form;
extern HWND InputEdit;
extern HWND CalcButton;
extern HWND ResultEdit;

// Creates the window, hidden. Called once by the main window's start-up.
void CreateCalcWindow();

// The button's command handler (also Enter).
void Calculate(WINAPI::FORMS::THANDLER_VALUES& values);

}  // namespace calc_window
