// The real desktop: the display driver that shows top-level windows as native SDL2 windows
// (X11 or Wayland, whatever SDL finds; Xvfb works too). Only files of this folder include SDL.
// Programs do not call it: PLATFORM::Start (platform/drivers/drivers.h) installs it as "sdl".
#pragma once

#include <platform/win32.h>

#include <string>

namespace PLATFORM::SDL {

// Opens the desktop (SDL video only, no audio) and makes it the display driver. Returns false
// and a sentence for the user in `reason` when there is no display to open; nothing is
// installed then. Installing twice is harmless. With a `fit` (a client size in the program's
// pixels, the largest of the main window's opening and minimum sizes), a desktop scale at which
// that window would not fit the screen's work area, frame included, is lowered to the largest
// whole scale at which it does (see scale.h), and said on standard error.
bool Install(std::string& reason, SIZE fit = {0, 0});

// Presses the close box of `window` on the thread that runs the message loop, at its next look at
// the desktop; callable from any thread, for requests from outside such as a signal. Does
// nothing while no desktop is installed.
void CloseFromAnyThread(HWND window);

// Closes every native window and the desktop connection and puts the default driver back.
// Safe to call when nothing is installed.
void Uninstall();

}  // namespace PLATFORM::SDL
