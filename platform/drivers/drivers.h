// The display drivers by name, and the start of the platform for a program: the program never
// names its driver. As SDL picks its video backend, the first driver of the list that opens is
// used, unless the environment variable VENDRIX_DRIVER names one:
//   sdl        the real desktop through SDL2 (the default)
//   headless   the virtual desktop of the tests: nothing is shown, no input comes, and the
//              message loop ends as soon as it would wait (for a run without a display)
// Names are compared without case; an empty VENDRIX_DRIVER counts as unset.
#pragma once

#include <platform/win32.h>

#include <span>
#include <string>
#include <string_view>

namespace PLATFORM {

inline constexpr const char* DRIVER_VARIABLE = "VENDRIX_DRIVER";

struct DRIVER_BOOTSTRAP {
  std::string_view Name;
  // Used only when asked for by name (the headless display shows nothing to a user).
  bool OnRequestOnly;
  // Installs the driver; false, with a sentence for the user in `reason`, when it cannot.
  // `fit` as for PLATFORM::Start.
  bool (*Open)(std::string& reason, SIZE fit);
  void (*Close)();
  // See CloseFromAnyThread below; null where the driver has no other thread to serve.
  void (*CloseFromAnyThread)(HWND window);
};

// Every driver, in the order they are tried.
std::span<const DRIVER_BOOTSTRAP> Drivers();

// Installs the display driver the environment asks for, or the first one that opens, and
// registers the system window classes. `fit` is the client size, in the program's pixels, that
// the main window needs: a desktop that scales the program's pixels may lower its scale so
// that such a window fits the screen. Returns false with a sentence for the user in `reason`
// when no driver opened: VENDRIX_DRIVER names none of the drivers, the driver it names cannot
// open, or none of the drivers tried can. Starting again while started does nothing.
bool Start(std::string& reason, SIZE fit = {0, 0});

// The name of the driver Start installed, empty while none is.
std::string_view StartedDriver();

// Presses the close box of `window` on the thread that runs the message loop, at its next look
// at the desktop; callable from any thread, for requests from outside such as a signal. Does
// nothing while no driver is started, or where the driver's only thread is the program's.
void CloseFromAnyThread(HWND window);

// Closes the started driver's windows and connection and puts the default driver back. Safe
// to call when nothing is started.
void Stop();

}  // namespace PLATFORM
