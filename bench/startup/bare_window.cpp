// The floor of the start-up benchmark: a bare SDL2 program started as the desktop driver starts
// SDL (the same hints), which opens one window of the main window's first size, fills it and
// presents it once, writes "present <monotonic microseconds>" to standard error as the program
// does with VENDRIX_FRAME_LOG, and waits to be ended.
#include <platform/sdl/session_hints.h>

#include <chrono>
#include <cstdio>

int main() {
  PLATFORM::SDL::SetSessionHints();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  PLATFORM::SDL::SetDesktopHints();
  SDL_Window* window = SDL_CreateWindow("Vendrix", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 600, 300, SDL_WINDOW_SHOWN);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) {
    std::fprintf(stderr, "bare_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xEE, 0xEE, 0xCC));
  if (SDL_UpdateWindowSurface(window) != 0) {
    std::fprintf(stderr, "bare_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  using namespace std::chrono;
  const auto now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  std::fprintf(stderr, "present %lld\n", static_cast<long long>(now));
  for (SDL_Event event; SDL_WaitEvent(&event) && event.type != SDL_QUIT;) {
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
