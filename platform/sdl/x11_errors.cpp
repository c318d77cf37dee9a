/*
 * Replaces Xlib's two process-wide error handlers, reaching the setters through libX11 opened at
 * run time. Protocol errors pass through DropLateWakeups to the handler installed before it; a
 * lost connection ends in EndProcess, which never returns.
 */
#include <platform/sdl/x11_errors.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace PLATFORM::SDL {
namespace {

using ERROR_HANDLER = int (*)(Display*, XErrorEvent*);
using SET_ERROR_HANDLER = ERROR_HANDLER (*)(ERROR_HANDLER);

ERROR_HANDLER previousHandler = nullptr;

int DropLateWakeups(Display* display, XErrorEvent* error) {
  // Both conditions must hold: a BadWindow from any other request still reaches the previous
  // handler.
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

using IO_ERROR_HANDLER = int (*)(Display*);
using SET_IO_ERROR_HANDLER = IO_ERROR_HANDLER (*)(IO_ERROR_HANDLER);

int EndProcess(Display*) {
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr, "%s: the connection to the display %s was lost\n",
               program_invocation_short_name, display ? display : "");
  std::fflush(stderr);
  // Unlike exit, _exit runs no exit handlers and flushes no streams, hence the flush before it.
  _exit(1);
}

void* X11Library() { return dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL); }

}  // namespace

// libX11 is opened here the way SDL opens it, so both use the one handler table.
void IgnoreLateWakeupErrors() {
  // A second installation would get DropLateWakeups back as previousHandler, and it would then
  // call itself without end.
  static bool installed = false;
  if (installed) return;
  void* library = X11Library();
  if (!library) return;
  auto setHandler = reinterpret_cast<SET_ERROR_HANDLER>(dlsym(library, "XSetErrorHandler"));
  if (!setHandler) return;
  previousHandler = setHandler(DropLateWakeups);
  installed = true;
}

void EndOnLostConnection() {
  void* library = X11Library();
  if (!library) return;
  auto setHandler = reinterpret_cast<SET_IO_ERROR_HANDLER>(dlsym(library, "XSetIOErrorHandler"));
  if (setHandler) setHandler(EndProcess);
}

}  // namespace PLATFORM::SDL
