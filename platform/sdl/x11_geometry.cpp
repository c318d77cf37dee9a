/*
 * Asks the X server, or a raw X event, about window positions and identities instead of relying on
 * SDL's record. XTranslateCoordinates is looked up in libX11 once, and a failed lookup is kept
 * too.
 */
#include <platform/sdl/x11_geometry.h>

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

namespace PLATFORM::SDL::X11 {
namespace {

using TRANSLATE_COORDINATES = Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*);

// libX11 is opened the way SDL opens it, so nothing links against it.
TRANSLATE_COORDINATES TranslateCoordinates() {
  static const TRANSLATE_COORDINATES translate = [] {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<TRANSLATE_COORDINATES>(
                         dlsym(library, "XTranslateCoordinates"))
                   : nullptr;
  }();
  return translate;
}

// Callers may read `info` only after a true result, as its X11 part is one member of a union.
bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

bool ScreenOrigin(SDL_Window* window, int& x, int& y) {
  SDL_SysWMinfo info;
  TRANSLATE_COORDINATES translate = TranslateCoordinates();
  if (!translate || !X11Info(window, info)) return false;
  Display* display = info.info.x11.display;
  Window child = 0;
  // The window's own (0, 0) expressed in root coordinates is its client origin: a frame at (100,
  // 80) with a 4 pixel border and a 20 pixel title bar gives (104, 100).
  return translate(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &x, &y,
                   &child);
}

unsigned long WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  return X11Info(window, info) ? info.info.x11.window : 0;
}

unsigned long ConfiguredWindow(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& event = message.msg.x11.event;
  // The member `window` names the window that was configured, which can differ from the one the
  // event was reported to.
  return event.type == ConfigureNotify ? event.xconfigure.window : 0;
}

}  // namespace PLATFORM::SDL::X11
