// Apart from desktop.cpp: Xlib's macros (Status, Bool) would clash with its names.
#include <tests/platform/sdl/desktop.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>

namespace DESKTOP_TEST {

// Uses a connection of its own, closed again on the way out, and returns an empty string when the
// display, the extension or the image is not to be had.
std::string PointerShape(const XVFB_SERVER& server) {
  Display* display = XOpenDisplay(server.Display().c_str());
  if (!display) return {};
  std::string shape;
  int event = 0, error = 0;
  if (XFixesQueryExtension(display, &event, &error)) {
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
      std::uint64_t hash = 1469598103934665603ull;
      for (int i = 0; i < image->width * image->height; ++i) {
        // XFixes stores each 32-bit pixel in an unsigned long, so the mask drops the upper half
        // where that has 64 bits. The product wraps, as unsigned arithmetic allows.
        hash = (hash ^ std::uint64_t(image->pixels[i] & 0xFFFFFFFFu)) * 1099511628211ull;
      }
      shape = std::to_string(image->width) + "x" + std::to_string(image->height) + "@" +
              std::to_string(image->xhot) + "," + std::to_string(image->yhot) + "#" +
              std::to_string(hash);
      XFree(image);
    }
  }
  XCloseDisplay(display);
  return shape;
}

}  // namespace DESKTOP_TEST
