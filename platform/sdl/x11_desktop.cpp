/*
 * Writes window manager properties straight onto the X window behind an SDL window, over SDL's own
 * connection. The public functions resolve the window through X11Of first and return when it
 * yields no connection. Their requests only collect in Xlib's buffer, so a flush ends each run of
 * changes and the window manager sees them without waiting for later traffic.
 */
#include <platform/sdl/x11_desktop.h>

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace PLATFORM::SDL::X11 {
namespace {

struct X11_WINDOW {
  Display* Connection = nullptr;
  Window Id = 0;
};

// An empty result (null Connection, Id 0) covers a null window, a failed query and a window of
// another video system alike. Callers test Connection for the window itself and Id for an owner,
// so a null owner needs no check of its own.
X11_WINDOW X11Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// Format 8 with an explicit length: no terminating zero is stored, and an empty text leaves an
// empty property rather than none.
void SetUtf8Property(const X11_WINDOW& window, Atom property, Atom utf8,
                     const std::string& text) {
  XChangeProperty(window.Connection, window.Id, property, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

}  // namespace

void SetTransientFor(SDL_Window* window, SDL_Window* owner) {
  X11_WINDOW self = X11Of(window);
  if (!self.Connection) return;
  X11_WINDOW parent = X11Of(owner);
  if (parent.Id) {
    XSetTransientForHint(self.Connection, self.Id, parent.Id);
  } else {
    // Without an owner the property is removed, since a value left behind would keep naming the
    // former owner.
    XDeleteProperty(self.Connection, self.Id, XA_WM_TRANSIENT_FOR);
  }
  XFlush(self.Connection);
}

namespace {

// Changes only the group in WM_HINTS: the present hints are read, altered and written back whole,
// so the others survive. XGetWMHints returns null when the window has none, and a zeroed structure
// on the stack serves then; only Xlib's copy may be given to XFree.
void SetGroup(const X11_WINDOW& window, Window leader) {
  XWMHints* hints = XGetWMHints(window.Connection, window.Id);
  XWMHints fresh{};
  XWMHints* used = hints ? hints : &fresh;
  used->flags |= WindowGroupHint;
  used->window_group = leader;
  XSetWMHints(window.Connection, window.Id, used);
  if (hints) XFree(hints);
}

}  // namespace

void SetOwnedBy(SDL_Window* window, SDL_Window* owner) {
  X11_WINDOW self = X11Of(window);
  if (!self.Connection) return;
  X11_WINDOW parent = X11Of(owner);
  if (!parent.Id) return SetTransientFor(window, nullptr);
  // The owner is made leader of the group under its own id, so both windows name the same leader.
  // Being transient for the root window has a meaning only through that shared group.
  SetGroup(parent, parent.Id);
  SetGroup(self, parent.Id);
  XSetTransientForHint(self.Connection, self.Id, DefaultRootWindow(self.Connection));
  XFlush(self.Connection);
}

void SetFrameHints(SDL_Window* window, const FRAME_HINTS& hints) {
  X11_WINDOW self = X11Of(window);
  if (!self.Connection) return;
  Display* display = self.Connection;
  // Bits of the first item that say which later items count: 1 | 2 = 3 makes both the functions
  // and the decorations valid, while input mode and status stay ignored.
  constexpr unsigned long FUNCTIONS_GIVEN = 1, DECORATIONS_GIVEN = 2;
  // flags, functions, decorations, input mode, status: 32-bit items, passed as longs.
  const long motif[5] = {long(FUNCTIONS_GIVEN | DECORATIONS_GIVEN), long(hints.Functions),
                         long(hints.Decorations), 0, 0};
  Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, self.Id, motifHints, motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  Atom type = XInternAtom(display, hints.Dialog ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                : "_NET_WM_WINDOW_TYPE_NORMAL", False);
  XChangeProperty(display, self.Id, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
  XFlush(display);
}

bool PlaceClient(SDL_Window* window, int x, int y) {
  X11_WINDOW self = X11Of(window);
  if (!self.Connection) return false;
  Display* display = self.Connection;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return false;
  long given = 0;
  // A failed read means the window has no WM_NORMAL_HINTS yet, so the flags start empty; otherwise
  // size limits already set there are kept.
  if (!XGetWMNormalHints(display, self.Id, hints, &given)) hints->flags = 0;
  // Written only while the gravity is not yet static, so later moves send just the move. The hints
  // must go out before XMoveWindow, because the window manager interprets the requested position
  // by them. With a title bar 20 pixels high, a client asked to y = 100 then has its frame start
  // at y = 80.
  if (!(hints->flags & PWinGravity) || hints->win_gravity != StaticGravity) {
    hints->flags |= PWinGravity | USPosition;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display, self.Id, hints);
  }
  XFree(hints);
  XMoveWindow(display, self.Id, x, y);
  XFlush(display);
  return true;
}

void SetIcons(SDL_Window* window, const std::vector<ICON_PICTURE>& pictures) {
  X11_WINDOW self = X11Of(window);
  if (!self.Connection || pictures.empty()) return;
  // Format 32 items travel as longs: width, height, then the pixels, for each picture.
  std::vector<long> items;
  // One flat array holds all pictures: a 16x16 and a 32x32 one give 2 + 256 + 2 + 1024 = 1284
  // items. The property is replaced as a whole, so each call has to pass every size wanted.
  for (const ICON_PICTURE& picture : pictures) {
    items.push_back(picture.Width);
    items.push_back(picture.Height);
    items.insert(items.end(), picture.Pixels,
                 picture.Pixels + std::size_t(picture.Width) * std::size_t(picture.Height));
  }
  Display* display = self.Connection;
  XChangeProperty(display, self.Id, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                  int(items.size()));
  XFlush(display);
}

void SetTitle(SDL_Window* window, const std::string& titleUtf8) {
  X11_WINDOW self = X11Of(window);
  if (!self.Connection) return;
  Display* display = self.Connection;
  // False lets the server create the atom when no program has named it yet, so the result is
  // usable as a type.
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  SetUtf8Property(self, XA_WM_NAME, utf8, titleUtf8);
  SetUtf8Property(self, XA_WM_ICON_NAME, utf8, titleUtf8);
  SetUtf8Property(self, XInternAtom(display, "_NET_WM_NAME", False), utf8, titleUtf8);
  SetUtf8Property(self, XInternAtom(display, "_NET_WM_ICON_NAME", False), utf8, titleUtf8);
  XFlush(display);
}

}  // namespace PLATFORM::SDL::X11
