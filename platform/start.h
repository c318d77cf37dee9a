// Starting the platform layer: what the desktop system has done before a Windows program runs.
// A display driver calls it when it is installed.
#pragma once

namespace PLATFORM {

// Registers the system window classes ("edit", "button", the message box's class). Calling it
// again is harmless: classes that are registered stay as they are.
void Start();

}  // namespace PLATFORM
