// Starting the platform layer: what the desktop system has done before a Windows program runs.
// A display driver calls it when it is installed. Programs start the platform through
// PLATFORM::Start (platform/drivers/drivers.h), which installs a driver.
#pragma once

namespace PLATFORM {

// Registers the system window classes ("edit", "button", the message box's class). Calling it
// again is harmless: classes that are registered stay as they are.
void RegisterSystemClasses();

// Starts loading the font configuration on a background thread, which the first font made
// waits for. The desktop's driver calls it once the desktop is open, not before: the thread
// would make every character that Xlib reads with getc during the opening take a lock, which
// cost more than the overlap saved. Where a font is made at once, as after the headless
// display's start, the hand-over costs more than it saves. Calling it again, or after fonts
// were made, does nothing.
void PreloadFonts();

}  // namespace PLATFORM
