// The real desktop: the display driver that shows top-level windows as native SDL2 windows
// (X11 or Wayland, whatever SDL finds; Xvfb works too). Only files of this folder include SDL.
#pragma once

#include <string>

namespace PLATFORM::SDL {

// Opens the desktop (SDL video only, no audio) and makes it the display driver. Returns false
// and a sentence for the user in `reason` when there is no display to open; nothing is
// installed then. Installing twice is harmless.
bool Install(std::string& reason);

// Closes every native window and the desktop connection and puts the default driver back.
// Safe to call when nothing is installed.
void Uninstall();

}  // namespace PLATFORM::SDL
