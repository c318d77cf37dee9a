// The desktop's bell, for MessageBeep.
#pragma once

#include <SDL2/SDL_video.h>

namespace PLATFORM::SDL::X11 {

// Rings the X server's bell (a sound or a flash, as the desktop is set up) for the display of
// `window`. False when it is no X11 window or libX11 is not present: then nothing signals.
bool Bell(SDL_Window* window);

}  // namespace PLATFORM::SDL::X11
