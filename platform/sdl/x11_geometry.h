// Window positions asked of the X server itself. SDL keeps its own copy of where a window is
// and updates it only from a ConfigureNotify that differs from the previous one it saw, and the
// previous one starts out as (0, 0): a first desktop move to the screen's top-left corner never
// reaches that copy, nor does it become an SDL_WINDOWEVENT_MOVED.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

namespace PLATFORM::SDL::X11 {

// The screen position of the window's client origin as the server has it now. False when the
// window is no X11 window (or libX11 is not present); the caller then has only SDL's copy.
bool ScreenOrigin(SDL_Window* window, int& x, int& y);

// The X window behind an SDL window, 0 when it is no X11 window.
unsigned long WindowOf(SDL_Window* window);

// The X window a ConfigureNotify was reported for, 0 for any other message.
unsigned long ConfiguredWindow(const SDL_SysWMmsg& message);

}  // namespace PLATFORM::SDL::X11
