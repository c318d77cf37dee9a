// The calculator window "Вычислить выражение": every expression of its input line is evaluated
// and listed, one line each, in the read-only result box below.
#pragma once

#include <app/long_work.h>
#include <engine/float_80.h>
#include <engine/parser.h>
#include <platform/win32.h>
#include <winapi/forms.h>

namespace calc_window {

using FUNC_LIB::F80_PARSER::FUNC_DICTIONARY;

struct CALC_WINDOW_STATE {
  HWND Form = nullptr;
  HWND InputEdit = nullptr;
  HWND CalcButton = nullptr;
  HWND ResultEdit = nullptr;
  // Not shown: the target of the Escape accelerator, which stops a running calculation.
  HWND CancelButton = nullptr;
  // The main window's, given to CreateCalcWindow.
  const FUNC_DICTIONARY* Dictionary = nullptr;
  Float_80* XCell = nullptr;
  // A new Calculate while one runs starts it again with the input as it is then.
  long_work::COMMAND Calculation;
};

// The module's state, for reading; only this module writes it.
extern const CALC_WINDOW_STATE& State;

// Creates the window, hidden, owned by `parent`. Called once by the main window's start-up
// with its dictionary and the x cell registered in it, which must outlive the window.
void CreateCalcWindow(HWND parent, const FUNC_DICTIONARY& dictionary, Float_80& xCell);

// The button's command handler (also Enter). While a calculation runs, the windows keep
// answering; a new Calculate interrupts it and calculates the input anew, Escape interrupts it
// and keeps the results shown before.
void Calculate(WINAPI::FORMS::THANDLER_VALUES& values);
void CancelCalculation(WINAPI::FORMS::THANDLER_VALUES& values);

}  // namespace calc_window
