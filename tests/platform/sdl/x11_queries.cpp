// Apart from desktop.cpp: Xlib's macros (Status, Bool) would clash with its names.
#include <tests/platform/sdl/desktop.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>

namespace DESKTOP_TEST {

// Answers each query over an Xlib connection of its own, opened to the server's display and closed
// before returning. One query boils the current pointer image down to a string of size, hotspot
// and pixel hash, so that two shapes can be compared as text; the other reads a window's icon
// property back into pictures. A display that cannot be opened gives an empty result in both.
std::string PointerShape(const XVFB_SERVER& server) {
  Display* display = XOpenDisplay(server.Display().c_str());
  if (!display) return {};
  std::string shape;
  int event = 0, error = 0;
  if (XFixesQueryExtension(display, &event, &error)) {
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
      std::uint64_t hash = 1469598103934665603ull;
      for (int i = 0; i < image->width * image->height; ++i) {
        // Xlib hands each pixel over in an unsigned long, 64 bits wide on LP64 systems, so the
        // mask keeps just the 32 bits of colour.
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

std::vector<ICON_PICTURE_READ> WindowIcons(const XVFB_SERVER& server, unsigned long window) {
  std::vector<ICON_PICTURE_READ> pictures;
  Display* display = XOpenDisplay(server.Display().c_str());
  if (!display) return pictures;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1L << 24,
                     False, AnyPropertyType, &type, &format, &count, &after, &data);
  const auto* items = reinterpret_cast<const unsigned long*>(data);
  // Xlib returns 32-bit items as an array of unsigned long, so both count and at run in longs. A 2
  // x 1 picture takes four: width, height and two pixels.
  for (unsigned long at = 0; data && format == 32 && at + 2 <= count;) {
    ICON_PICTURE_READ picture;
    picture.Width = int(items[at]);
    picture.Height = int(items[at + 1]);
    const unsigned long pixels = items[at] * items[at + 1];
    at += 2;
    // A picture whose pixels run past the data ends the walk; those read before it are still
    // returned.
    if (at + pixels > count) break;
    for (unsigned long i = 0; i < pixels; ++i) picture.Pixels.push_back(std::uint32_t(items[at + i]));
    at += pixels;
    pictures.push_back(std::move(picture));
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return pictures;
}

}  // namespace DESKTOP_TEST
