#include <platform/sdl/x11_errors.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace PLATFORM::SDL {
namespace {

using ERROR_HANDLER = int (*)(Display*, XErrorEvent*);
using SET_ERROR_HANDLER = ERROR_HANDLER (*)(ERROR_HANDLER);

ERROR_HANDLER previousHandler = nullptr;

int DropLateWakeups(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

// libX11 is opened here the way SDL opens it, so both use the one handler table.
void IgnoreLateWakeupErrors() {
  static bool installed = false;
  if (installed) return;
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  auto setHandler = reinterpret_cast<SET_ERROR_HANDLER>(dlsym(library, "XSetErrorHandler"));
  if (!setHandler) return;
  previousHandler = setHandler(DropLateWakeups);
  installed = true;
}

}  // namespace PLATFORM::SDL
