// The system control classes the window manager provides: "edit", "button" and the message
// box's own class. Registered once, before the first window is created.
#pragma once

namespace PLATFORM {

void RegisterControlClasses();

}  // namespace PLATFORM
