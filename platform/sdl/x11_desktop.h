// What window managers read from X11 properties that SDL 2.26 does not set, or sets wrongly.
// Every function does nothing for a window that is no X11 window.
#pragma once

#include <platform/driver.h>
#include <platform/sdl/frame_hints.h>

#include <SDL2/SDL_video.h>

#include <string>
#include <vector>

namespace PLATFORM::SDL::X11 {

// WM_TRANSIENT_FOR: the window belongs to `owner` (null: to nobody), and the window manager
// keeps it above its owner.
void SetTransientFor(SDL_Window* window, SDL_Window* owner);

// The window belongs to `owner`'s group (WM_HINTS), transient for the group rather than for the
// owner itself (WM_TRANSIENT_FOR the root window): window managers keep it above the owner, and
// minimise it alone, as Windows does an owned window; a window transient for its owner would be
// minimised with it (openbox minimises a whole chain of transients). Null: to nobody.
void SetOwnedBy(SDL_Window* window, SDL_Window* owner);

// Puts the client area's top-left corner at (x, y) of the screen, under a window manager too:
// the position is given with static gravity (WM_NORMAL_HINTS), which tells the window manager
// that it is the client's own and the frame goes round it; the default gravity would have the
// frame's corner there, the client lower by the title bar. False for a window that is no X11
// window.
bool PlaceClient(SDL_Window* window, int x, int y);

// _NET_WM_ICON with every picture (0xAARRGGBB, top-down rows): window managers and task lists
// take the size they show, where SDL gives them one.
void SetIcons(SDL_Window* window, const std::vector<ICON_PICTURE>& pictures);

// The title as UTF-8 in _NET_WM_NAME and _NET_WM_ICON_NAME, and in WM_NAME and WM_ICON_NAME
// typed UTF8_STRING (SDL writes the raw bytes there typed STRING, which reads as Latin-1).
void SetTitle(SDL_Window* window, const std::string& titleUtf8);

// _MOTIF_WM_HINTS (the functions and decorations) and _NET_WM_WINDOW_TYPE. Read by window
// managers as the window is mapped; set before it is shown.
void SetFrameHints(SDL_Window* window, const FRAME_HINTS& hints);

}  // namespace PLATFORM::SDL::X11
