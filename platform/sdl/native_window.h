// One native SDL window standing for a top-level window: its client area, title, icon and the
// last rectangle the window manager was told about.
#pragma once

#include <platform/driver.h>
#include <platform/sdl/scale.h>
#include <platform/win32.h>

#include <SDL2/SDL_video.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PLATFORM::SDL {

// What presenting at a fractional scale works in, kept between presents: the native columns,
// and two program rows filtered across them (see CopyFilteredRows).
struct FILTER_BUFFERS {
  std::vector<SPAN> Columns;
  int Rows[2] = {-1, -1};
  std::vector<std::uint32_t> RedBlue[2], Green[2];
};

// Everything here is in the program's pixels; with a desktop scale above 1 the native window
// is `scale` times as large (see platform/sdl/scale.h).
class NATIVE_RECORD {
 public:
  // Created hidden, with `flags` besides (resizable unless told); nullptr when SDL refuses.
  static std::unique_ptr<NATIVE_RECORD> Create(HWND window, const std::string& titleUtf8,
                                               RECT client, SCALE scale,
                                               Uint32 flags = SDL_WINDOW_RESIZABLE);

  // Takes ownership of `native`; Create is the way in.
  NATIVE_RECORD(SDL_Window* native, HWND window, RECT client, SCALE scale);

  Uint32 Id() const { return Id_; }
  HWND Window() const { return Window_; }
  unsigned long XWindow() const { return XWindow_; }  // 0 off X11

  void Show(bool visible);
  void SetTitle(const std::string& titleUtf8);
  // Moves and sizes the native window as the window manager asks; it knows this rectangle.
  void SetRect(RECT client);
  // Told to the desktop (WM_NORMAL_HINTS on X11); a desktop that sizes the window below it
  // anyway is set back (see AtLeastMinimum).
  void SetMinimumSize(SIZE client);
  // `client` grown to the minimum size where it is smaller, its top-left corner kept.
  RECT AtLeastMinimum(RECT client) const;
  void SetResizable(bool resizable);
  // Pixels 0xAARRGGBB, or 0x00RRGGBB throughout for an opaque icon.
  void SetIcon(const std::uint32_t* pixels, int width, int height);
  // The same icon at several sizes, where the desktop takes them (X11).
  void SetIcons(const std::vector<ICON_PICTURE>& pictures);
  // Raises the window and gives it the keyboard focus unless it has it already.
  void Focus();
  bool HasFocus() const;
  bool IsPopup() const {
    return (SDL_GetWindowFlags(Native_.get()) & SDL_WINDOW_POPUP_MENU) != 0;
  }
  void StayAbove(const NATIVE_RECORD& owner);  // modal for it
  void SetOwner(const NATIVE_RECORD* owner);    // kept above it, minimised alone
  Uint32 OwnerId() const { return OwnerId_; }   // 0: owned by none
  // While the owner is minimised its owned windows are hidden, as on Windows, and come back
  // with it.
  void HideWithOwner();
  void ShowWithOwner();
  // Tells the desktop what the window's style lets the user do (see frame_hints.h), as it
  // stands with the owner last set.
  void SetFrame(DWORD style, DWORD exStyle);
  // False when the style has no minimise box; some window managers offer one all the same.
  bool Minimizable() const { return Minimizable_; }
  void Restore();

  // Copies the dirty part of the window's surface (0x00RRGGBB) into the native window and shows
  // it; everything after the native window lost its picture. False when nothing was shown.
  bool Present(const std::uint32_t* pixels, int width, int height, int stride, RECT dirty);
  void PresentAllNext() { PresentAll_ = true; }
  // See DISPLAY_DRIVER::SetWindowDetail.
  void SetDetail(RECT area, std::vector<std::uint32_t> pixels, int width, int height);

  // The client rectangle the desktop shows now (on X11 the position as the server has it, not
  // SDL's copy, which can miss a move; a native size that shows a pixel in part rounded down) and the one the window manager knows.
  RECT Actual() const;
  RECT Known() const { return Known_; }
  // A point of the desktop in native pixels as a point of the client area.
  POINT ClientPoint(int nativeScreenX, int nativeScreenY) const;
  void SetKnown(RECT client) { Known_ = client; }
  // A size the window manager corrected once; if the desktop insists on it, it is taken.
  bool Refused(RECT client) const;
  void NoteRefused(bool refused, RECT client);

  bool Captured() const { return Captured_; }
  void NoteCapture(bool on) { Captured_ = on; }
  HWND ModalOwner() const { return ModalOwner_; }
  void SetModalOwner(HWND owner) { ModalOwner_ = owner; }

 private:
  struct WINDOW_DELETER {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };

  std::unique_ptr<SDL_Window, WINDOW_DELETER> Native_;
  Uint32 Id_;
  HWND Window_;
  unsigned long XWindow_;
  SCALE Scale_;
  std::vector<std::uint32_t> Row_;  // one scaled row, for targets in another pixel format
  struct DETAIL {
    SDL_Rect Native{};  // where it goes in the native window
    std::vector<std::uint32_t> Pixels;
  } Detail_;
  void PaintDetail(SDL_Surface* target, const SDL_Rect& shown) const;
  FILTER_BUFFERS Filter_;
  RECT Known_;
  RECT Refused_{};
  SIZE Minimum_{1, 1};
  bool HasRefused_ = false;
  bool PresentAll_ = true;
  const void* LastSurface_ = nullptr;
  bool Captured_ = false;
  bool Owned_ = false;
  Uint32 OwnerId_ = 0;
  bool HiddenWithOwner_ = false;
  bool Minimizable_ = true;
  HWND ModalOwner_ = nullptr;
};

}  // namespace PLATFORM::SDL
