// The system control classes: "edit", "button" and the message box's own class. Registered by
// the platform's start-up (platform/start.h); registering them again changes nothing.
#pragma once

namespace PLATFORM {

void RegisterControlClasses();

}  // namespace PLATFORM
