// Starting the platform layer: what the desktop system has done before a Windows program runs.
// A display driver calls it when it is installed.
#pragma once

namespace PLATFORM {

// Registers the system window classes ("edit", "button", the message box's class) and starts
// PreloadFonts. Calling it again is harmless: classes that are registered stay as they are.
void Start();

// Starts loading the font configuration on a background thread, which the first font made
// waits for. A driver whose own opening takes long calls it before opening, so that the two
// overlap; calling it again, or after fonts have been made, does nothing.
void PreloadFonts();

}  // namespace PLATFORM
