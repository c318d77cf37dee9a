/*
 * Rings the bell over the X connection SDL already holds, through two libX11 functions looked up
 * on the first call and kept, found or not, for the rest of the run.
 */
#include <platform/sdl/x11_bell.h>

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

namespace PLATFORM::SDL::X11 {
namespace {

struct BELL_CALLS {
  int (*Bell)(Display*, int) = nullptr;
  int (*Flush)(Display*) = nullptr;
};

// libX11 is opened the way SDL opens it, so nothing links against it.
const BELL_CALLS& Calls() {
  static const BELL_CALLS calls = [] {
    BELL_CALLS found;
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return found;
    found.Bell = reinterpret_cast<int (*)(Display*, int)>(dlsym(library, "XBell"));
    found.Flush = reinterpret_cast<int (*)(Display*)>(dlsym(library, "XFlush"));
    return found;
  }();
  return calls;
}

}  // namespace

bool Bell(SDL_Window* window) {
  const BELL_CALLS& calls = Calls();
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks this version and fails without it, so it is set before the call.
  SDL_VERSION(&info.version);
  if (!calls.Bell || !calls.Flush || !window || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  // Volume 0 means the keyboard's base volume; the flush sends the request now instead of leaving
  // it in Xlib's buffer.
  calls.Bell(info.info.x11.display, 0);
  calls.Flush(info.info.x11.display);
  return true;
}

}  // namespace PLATFORM::SDL::X11
