// The window manager's only way to the desktop: one small table of functions, each with a
// harmless default, so the same window code runs against a real display (sdl) and a headless
// one (headless). Only the window manager calls a driver; only drivers include SDL.
//
// Coordinates are screen pixels. A native window stands for one top-level window and shows
// its client area; the frame around it is the desktop's, and FrameInsets tells how thick the
// window manager should take it to be.
#pragma once

#include <platform/win32.h>

#include <cstdint>
#include <string>
#include <vector>

namespace PLATFORM {

using NATIVE_WINDOW = void*;

// One picture of an icon: 0xAARRGGBB pixels, top-down rows.
struct ICON_PICTURE {
  const std::uint32_t* Pixels = nullptr;
  int Width = 0;
  int Height = 0;
};

// One form of the clipboard's data: its desktop type and its bytes.
struct CLIPBOARD_ITEM {
  std::string Type;
  std::string Bytes;
};

class DISPLAY_DRIVER {
 public:
  virtual ~DISPLAY_DRIVER() = default;

  // Screen size and the frame thickness (caption included in `top`) of top-level windows.
  virtual SIZE ScreenSize() { return {1920, 1080}; }
  virtual RECT FrameInsets() { return {8, 31, 8, 8}; }

  // Native windows. `client` is the client rectangle in screen coordinates.
  virtual NATIVE_WINDOW CreateNativeWindow(HWND window, const std::string& titleUtf8,
                                           RECT client) {
    (void)window, (void)titleUtf8, (void)client;
    return nullptr;
  }
  virtual void DestroyNativeWindow(NATIVE_WINDOW native) { (void)native; }
  virtual void ShowNativeWindow(NATIVE_WINDOW native, bool visible) { (void)native, (void)visible; }
  virtual void SetNativeTitle(NATIVE_WINDOW native, const std::string& titleUtf8) {
    (void)native, (void)titleUtf8;
  }
  virtual void SetNativeRect(NATIVE_WINDOW native, RECT client) { (void)native, (void)client; }
  virtual void SetNativeMinimumSize(NATIVE_WINDOW native, SIZE client) {
    (void)native, (void)client;
  }
  // The native window belongs to `owner`'s (null: to none) and stays above it.
  virtual void SetNativeOwner(NATIVE_WINDOW native, NATIVE_WINDOW owner) {
    (void)native, (void)owner;
  }
  // 32-bit pixels 0x00RRGGBB, top-down rows.
  virtual void SetNativeIcon(NATIVE_WINDOW native, const std::uint32_t* argb, int width,
                             int height) {
    (void)native, (void)argb, (void)width, (void)height;
  }
  // The same icon at several sizes, after SetNativeIcon, for desktops that show icons at more
  // than one size.
  virtual void SetNativeIcons(NATIVE_WINDOW native, const std::vector<ICON_PICTURE>& pictures) {
    (void)native, (void)pictures;
  }
  virtual void SetNativeEnabled(NATIVE_WINDOW native, bool enabled) {
    (void)native, (void)enabled;
  }
  // Raises the native window and gives it the keyboard focus.
  virtual void FocusNativeWindow(NATIVE_WINDOW native) { (void)native; }

  // Whether top-level windows get pixel surfaces. A display that never shows them answers
  // false: the window manager then allocates none, every window DC clips all drawing away and
  // Present is never called. Asked whenever a surface would be made or resized.
  virtual bool ShowsWindowPixels() { return true; }
  // Shows the window's surface (client-sized, 0x00RRGGBB, top-down rows of `stride` pixels).
  // `dirty` is the part that changed since the last present.
  virtual void Present(NATIVE_WINDOW native, const std::uint32_t* pixels, int width, int height,
                       int stride, RECT dirty) {
    (void)native, (void)pixels, (void)width, (void)height, (void)stride, (void)dirty;
  }

  // The desktop's pixels for one of the program's along each side, in quarters (4: one; see
  // SetWindowDetail).
  virtual int ScaleQuarters() { return 4; }
  // A part of a top-level window's client area drawn again at the desktop's own resolution,
  // shown in place of the scaled picture there: `area` in client pixels, `pixels` (0x00RRGGBB,
  // top-down rows) `width` x `height`, the native size of `area` (ceil(side * quarters / 4)).
  // It stays until the window goes or another detail replaces it; no pixels remove it.
  virtual void SetWindowDetail(HWND window, RECT area, std::vector<std::uint32_t> pixels,
                               int width, int height) {
    (void)window, (void)area, (void)pixels, (void)width, (void)height;
  }

  // The mouse pointer's shape over the program's windows: a system cursor (IDC_ARROW,
  // IDC_IBEAM, ... as its number), 0 to hide it.
  virtual void SetNativeCursor(UINT_PTR systemCursor) { (void)systemCursor; }

  // Mouse capture: while on, the desktop keeps sending the mouse to the captured native window
  // even outside it.
  virtual void SetNativeCapture(NATIVE_WINDOW native, bool on) { (void)native, (void)on; }

  // Waits for desktop events and delivers them through the functions of platform/input.h.
  // A negative timeout waits until something arrives. Returns true when anything was delivered.
  // The window manager calls it whenever GetMessageA would block.
  virtual bool WaitEvents(int timeoutMilliseconds) {
    (void)timeoutMilliseconds;
    return false;
  }
  // Delivers the events that are already waiting, without blocking (called by PeekMessageA;
  // must be cheap, a driver may check the time and poll only now and then).
  virtual void PollEvents() {}

  // Clipboard text, UTF-8. Setting it replaces the clipboard's data (below).
  virtual void SetClipboardText(const std::string& utf8) {
    Clipboard_ = utf8;
    ClipboardData_.clear();
    HoldsData_ = false;
  }
  virtual std::string GetClipboardText() { return Clipboard_; }
  // The clipboard as data in forms named by their desktop types (image/png, ...), in place of
  // its text; HoldsClipboardData tells whether it still holds what was set last, which text
  // set since (in this program or another) replaces.
  virtual void SetClipboardData(std::vector<CLIPBOARD_ITEM> items) {
    ClipboardData_ = std::move(items);
    Clipboard_.clear();
    HoldsData_ = true;
  }
  virtual bool HoldsClipboardData() { return HoldsData_; }
  // The PRIMARY selection of X desktops, UTF-8: the text the user selected last, in this
  // program or another; a middle click pastes it. Reading may wait a moment for its owner.
  virtual void SetPrimarySelectionText(const std::string& utf8) { Primary_ = utf8; }
  virtual std::string GetPrimarySelectionText() { return Primary_; }

  // A message box (an ordinary top-level window) has opened for `owner` (null: for none),
  // which the desktop should keep it above.
  virtual void MessageBoxOpened(HWND box, HWND owner) { (void)box, (void)owner; }

  // A popup such as a menu: a native window without frame or taskbar entry, kept above its
  // owner's native window (nullptr: none), that does not take the focus when shown.
  virtual NATIVE_WINDOW CreateNativePopup(HWND window, RECT client, NATIVE_WINDOW owner) {
    (void)owner;
    return CreateNativeWindow(window, std::string(), client);
  }
  // A short signal (MessageBeep): a sound or a flash where the desktop has one, else nothing.
  virtual void Beep() {}

 private:
  std::string Clipboard_;
  std::vector<CLIPBOARD_ITEM> ClipboardData_;
  bool HoldsData_ = false;
  std::string Primary_;
};

// The driver in use; a do-nothing driver until a program or a test installs another.
DISPLAY_DRIVER& Driver();
// Installs a driver (not owned; it must outlive its use). nullptr restores the default.
// Programs do not call it: PLATFORM::Start (platform/drivers/drivers.h) picks their driver.
void SetDriver(DISPLAY_DRIVER* driver);

}  // namespace PLATFORM
