// How the desktop driver asks SDL to start: the hints given before SDL_Init, the choice of X11
// where no Wayland desktop can answer, and the hints for X11 once it is open. Inline and free of
// the rest of the driver, so that the start-up benchmark's bare SDL window starts the same way.
#pragma once

#include <SDL2/SDL.h>

#include <cstring>

namespace PLATFORM::SDL {

// libwayland prints its own complaint when it has no way to a desktop, and SDL tries Wayland
// after X has failed: a start without a desktop would say two things. Wayland is reached
// through the runtime folder's socket unless the program was handed one.
inline bool WaylandReachable() {
  if (SDL_getenv("WAYLAND_SOCKET")) return true;
  const char* display = SDL_getenv("WAYLAND_DISPLAY");
  if (display && display[0] == '/') return true;
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  return runtime && runtime[0] == '/';
}

// Before SDL_Init.
inline void SetSessionHints() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C in the terminal ends the program
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Windows keeps a drag only for a window that called SetCapture.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "Vendrix");
  if (!SDL_getenv("SDL_VIDEODRIVER") && !WaylandReachable()) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
}

// After SDL_Init. X11 window surfaces are shared memory the server reads directly; a GL
// texture in between would only add a copy (and, under Xvfb, a software GL). Other desktops
// keep SDL's choice.
inline bool SetDesktopHints() {
  const char* video = SDL_GetCurrentVideoDriver();
  if (!video || std::strcmp(video, "x11") != 0) return false;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return true;
}

}  // namespace PLATFORM::SDL
