// Keeps one harmless X11 error from ending the program.
#pragma once

namespace PLATFORM::SDL {

// SDL wakes its own event wait by sending a message to one of its windows over a second X
// connection. When that window is destroyed before the server handles the message, the
// BadWindow error reaches Xlib's default handler, which exits the process (with status 1, at
// the very end of a run). Installed before SDL opens the display, this handler drops exactly
// that error and passes every other one on. Does nothing where libX11 is not present.
void IgnoreLateWakeupErrors();

// Xlib's own handler of a lost connection prints its message and exits, and the exit handlers
// that then close the other connections print it again. This one prints one line and ends
// the process at once with Xlib's status 1. Does nothing where libX11 is not present.
void EndOnLostConnection();

}  // namespace PLATFORM::SDL
