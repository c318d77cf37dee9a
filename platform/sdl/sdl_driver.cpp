#include <platform/sdl/sdl_driver.h>

#include <platform/driver.h>
#include <platform/input.h>
#include <platform/kernel/utf.h>
#include <platform/rect.h>
#include <platform/sdl/keys.h>
#include <platform/sdl/native_window.h>
#include <platform/sdl/scale.h>
#include <platform/sdl/session_hints.h>
#include <platform/sdl/x11_bell.h>
#include <platform/sdl/x11_errors.h>
#include <platform/sdl/x11_geometry.h>
#include <platform/sdl/x11_selection.h>
#include <platform/start.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace PLATFORM::SDL {
namespace {

// The SDL event type of CloseFromAnyThread, registered when the desktop opens; 0 while closed.
std::atomic<Uint32> CloseRequest{0};

// PeekMessageA runs after every curve segment; SDL is asked for news at most this often.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(4);

class SDL_SESSION {
 public:
  SDL_SESSION() = default;
  SDL_SESSION(const SDL_SESSION&) = delete;
  SDL_SESSION& operator=(const SDL_SESSION&) = delete;
  ~SDL_SESSION() {
    CloseRequest = 0;
    if (Open_) SDL_Quit();
  }
  bool Open(std::string& reason);

 private:
  bool Open_ = false;
};

// SDL falls back to drivers that show nothing (offscreen, dummy) when no desktop answers; a
// program the user cannot see must not start, unless SDL_VIDEODRIVER asked for one by name.
bool ShowsWindows(std::string& reason) {
  const std::string video = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if (requested && video == requested) return true;
  if (video != "offscreen" && video != "dummy" && video != "evdev") return true;
  reason = "cannot open the display (neither DISPLAY nor WAYLAND_DISPLAY names a desktop that "
           "answers); run it on a desktop";
  return false;
}

bool SDL_SESSION::Open(std::string& reason) {
  SetSessionHints();
  IgnoreLateWakeupErrors();
  EndOnLostConnection();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    reason = std::string("cannot open the display (") + SDL_GetError() +
             "); run it on a desktop, or set DISPLAY or WAYLAND_DISPLAY";
    return false;
  }
  Open_ = true;
  if (!ShowsWindows(reason)) return false;
  const Uint32 closeRequest = SDL_RegisterEvents(1);
  CloseRequest = closeRequest == Uint32(-1) ? 0 : closeRequest;
  if (SetDesktopHints()) {
    // Every ConfigureNotify, also those SDL drops (see x11_geometry.h), so no move is missed.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  SDL_StartTextInput();
  return true;
}

// Which keys this driver reported down, so that none stays down for the window manager when
// the desktop takes the keyboard away.
class KEY_STATE {
 public:
  void Note(const SDL_KeyboardEvent& key, UINT virtualKey) {
    bool down = key.type == SDL_KEYDOWN;
    if (virtualKey < Held_.size()) Held_[virtualKey] = down;
    if (key.keysym.scancode == SDL_SCANCODE_LALT) LeftAlt_ = down;
    if (key.keysym.scancode == SDL_SCANCODE_RALT) RightAlt_ = down;
    if (key.keysym.scancode == SDL_SCANCODE_LCTRL || key.keysym.scancode == SDL_SCANCODE_RCTRL)
      Control_ = down;
  }
  // Windows makes no WM_CHAR while Alt or Control is held; Right Alt alone is AltGr, which
  // types characters on many layouts.
  bool TextAllowed() const { return !LeftAlt_ && (!Control_ || RightAlt_); }
  void ReleaseAll() {
    for (UINT key = 0; key < Held_.size(); ++key) {
      if (Held_[key]) INPUT::Key(key, false);
    }
    Held_.reset();
    LeftAlt_ = RightAlt_ = Control_ = false;
  }

 private:
  std::bitset<256> Held_;
  bool LeftAlt_ = false;
  bool RightAlt_ = false;
  bool Control_ = false;
};

bool SameSize(const RECT& a, const RECT& b) {
  return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// Which part of the frame the user dragged, judged from the sides that moved.
WPARAM EdgeOf(const RECT& before, const RECT& after) {
  constexpr WPARAM EDGES[3][3] = {
      {WMSZ_BOTTOMRIGHT, WMSZ_TOP, WMSZ_BOTTOM},
      {WMSZ_LEFT, WMSZ_TOPLEFT, WMSZ_BOTTOMLEFT},
      {WMSZ_RIGHT, WMSZ_TOPRIGHT, WMSZ_BOTTOMRIGHT},
  };
  int horizontal = after.right - after.left == before.right - before.left ? 0
                   : after.left != before.left                              ? 1
                                                                            : 2;
  int vertical = after.bottom - after.top == before.bottom - before.top ? 0
                 : after.top != before.top                              ? 1
                                                                        : 2;
  return EDGES[horizontal][vertical];
}

RECT Framed(const RECT& client, const RECT& frame) {
  return {client.left - frame.left, client.top - frame.top, client.right + frame.right,
          client.bottom + frame.bottom};
}

// The client rectangle inside a window rectangle a WM_SIZING handler left; `fallback` when the
// handler left no usable rectangle.
RECT Unframed(const RECT& window, const RECT& frame, const RECT& fallback) {
  RECT client{window.left + frame.left, window.top + frame.top, window.right - frame.right,
              window.bottom - frame.bottom};
  if (client.right <= client.left || client.bottom <= client.top) return fallback;
  return client;
}

// With VENDRIX_FRAME_LOG set, every delivered input event and every present is written to
// standard error with the monotonic clock in microseconds, for measuring responsiveness from
// outside ("input 123456", "present 123789").
class FRAME_LOG {
 public:
  FRAME_LOG() : On_(SDL_getenv("VENDRIX_FRAME_LOG") != nullptr) {}
  void Note(const char* what) const {
    if (!On_) return;
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    long long micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    std::fprintf(stderr, "%s %lld\n", what, micros);
  }

 private:
  bool On_;
};

class SDL_DRIVER final : public DISPLAY_DRIVER {
 public:
  bool Open(std::string& reason, SIZE fit);
  ~SDL_DRIVER() override { Windows_.clear(); }

  SIZE ScreenSize() override;
  int ScaleQuarters() override { return Scale_.Quarters; }
  void SetWindowDetail(HWND window, RECT area, std::vector<std::uint32_t> pixels, int width,
                       int height) override {
    if (NATIVE_RECORD* record = FindByWindow(window)) {
      record->SetDetail(area, std::move(pixels), width, height);
    }
  }
  NATIVE_WINDOW CreateNativeWindow(HWND window, const std::string& titleUtf8,
                                   RECT client) override;
  void DestroyNativeWindow(NATIVE_WINDOW native) override;
  void ShowNativeWindow(NATIVE_WINDOW native, bool visible) override;
  void SetNativeTitle(NATIVE_WINDOW native, const std::string& titleUtf8) override;
  void SetNativeRect(NATIVE_WINDOW native, RECT client) override;
  void SetNativeMinimumSize(NATIVE_WINDOW native, SIZE client) override;
  void SetNativeOwner(NATIVE_WINDOW native, NATIVE_WINDOW owner) override;
  void SetNativeIcon(NATIVE_WINDOW native, const std::uint32_t* argb, int width,
                     int height) override;
  void SetNativeIcons(NATIVE_WINDOW native, const std::vector<ICON_PICTURE>& pictures) override;
  void FocusNativeWindow(NATIVE_WINDOW native) override;
  void Present(NATIVE_WINDOW native, const std::uint32_t* pixels, int width, int height,
               int stride, RECT dirty) override;
  void SetNativeCapture(NATIVE_WINDOW native, bool on) override;
  void SetNativeCursor(UINT_PTR systemCursor) override;
  bool WaitEvents(int timeoutMilliseconds) override;
  void PollEvents() override;
  void SetClipboardText(const std::string& utf8) override;
  std::string GetClipboardText() override;
  void SetClipboardData(std::vector<CLIPBOARD_ITEM> items) override;
  bool HoldsClipboardData() override;
  void SetPrimarySelectionText(const std::string& utf8) override;
  std::string GetPrimarySelectionText() override;
  void MessageBoxOpened(HWND box, HWND owner) override;
  NATIVE_WINDOW CreateNativePopup(HWND window, RECT client, NATIVE_WINDOW owner) override;
  void Beep() override;

 private:
  NATIVE_RECORD* Find(NATIVE_WINDOW native);
  NATIVE_RECORD* FindById(Uint32 id);
  NATIVE_RECORD* FindByWindow(HWND window);
  NATIVE_RECORD* FindByXWindow(unsigned long xWindow);
  void ApplyModalOwner(NATIVE_RECORD& record);
  bool DeliverAll();
  bool Deliver(const SDL_Event& event);
  bool OnWindowEvent(const SDL_WindowEvent& event);
  bool OnSystemEvent(const SDL_SysWMmsg& message);
  bool OnKey(const SDL_KeyboardEvent& event);
  bool OnText(const SDL_TextInputEvent& event);
  bool OnMotion(const SDL_MouseMotionEvent& event);
  bool OnButton(const SDL_MouseButtonEvent& event);
  bool OnWheel(const SDL_MouseWheelEvent& event);
  bool OnFocus(const NATIVE_RECORD& record, bool gained);
  void FollowOwner(Uint32 owner, bool minimized);
  NATIVE_RECORD* PointerTarget(Uint32 id, int x, int y, POINT& client);
  void KeepCapture();
  bool Reconcile(Uint32 id);

  SDL_SESSION Session_;  // first in, last out: the windows go before the display
  std::unique_ptr<X11::SELECTIONS> Selections_;  // on X11 only
  SCALE Scale_;  // the native windows' pixels per pixel of the program, each way
  std::vector<std::unique_ptr<NATIVE_RECORD>> Windows_;
  std::map<UINT_PTR, std::unique_ptr<SDL_Cursor, decltype(&SDL_FreeCursor)>> Cursors_;
  KEY_STATE Keys_;
  FRAME_LOG FrameLog_;
  float WheelRemainder_ = 0;
  float HorizontalWheelRemainder_ = 0;
  std::chrono::steady_clock::time_point LastPoll_{};
};

bool SDL_DRIVER::Open(std::string& reason, SIZE fit) {
  if (!Session_.Open(reason)) return false;
  const bool onX11 = std::string(SDL_GetCurrentVideoDriver()) == "x11";
  if (onX11) Selections_ = X11::SELECTIONS::Open();
  std::string warning;
  Scale_ = DesktopScale(onX11, warning);
  if (!warning.empty()) std::fprintf(stderr, "vendrix: %s\n", warning.c_str());
  // The window manager draws its frame at the desktop's own size, unscaled; before the first
  // window is mapped its thickness is unknown, and the default frame stands in for it.
  const RECT frame = DISPLAY_DRIVER::FrameInsets();
  SDL_Rect area{};
  if (SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0) {
    const SCALE asked = Scale_;
    Scale_ = FittingScale(asked, int(fit.cx), int(fit.cy), int(frame.left + frame.right),
                          int(frame.top + frame.bottom), area.w, area.h);
    if (Scale_.Quarters != asked.Quarters) {
      std::fprintf(stderr, "vendrix: scale %s is lowered to %s, for the window to fit the screen\n",
                   asked.Text().c_str(), Scale_.Text().c_str());
    }
  }
  return true;
}

NATIVE_RECORD* SDL_DRIVER::Find(NATIVE_WINDOW native) {
  for (auto& record : Windows_) {
    if (record.get() == native) return record.get();
  }
  return nullptr;
}

NATIVE_RECORD* SDL_DRIVER::FindById(Uint32 id) {
  for (auto& record : Windows_) {
    if (record->Id() == id) return record.get();
  }
  return nullptr;
}

NATIVE_RECORD* SDL_DRIVER::FindByWindow(HWND window) {
  for (auto& record : Windows_) {
    if (record->Window() == window) return record.get();
  }
  return nullptr;
}

NATIVE_RECORD* SDL_DRIVER::FindByXWindow(unsigned long xWindow) {
  if (!xWindow) return nullptr;
  for (auto& record : Windows_) {
    if (record->XWindow() == xWindow) return record.get();
  }
  return nullptr;
}

SIZE SDL_DRIVER::ScreenSize() {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
    return DISPLAY_DRIVER::ScreenSize();
  }
  return {Scale_.Program(mode.w), Scale_.Program(mode.h)};
}

NATIVE_WINDOW SDL_DRIVER::CreateNativeWindow(HWND window, const std::string& titleUtf8,
                                             RECT client) {
  auto record = NATIVE_RECORD::Create(window, titleUtf8, client, Scale_);
  if (!record) return nullptr;
  Windows_.push_back(std::move(record));
  return Windows_.back().get();
}

// A menu: the desktop shows it without frame or taskbar entry, does not focus it, and keeps it
// above the owner.
NATIVE_WINDOW SDL_DRIVER::CreateNativePopup(HWND window, RECT client, NATIVE_WINDOW owner) {
  auto record = NATIVE_RECORD::Create(
      window, std::string(), client, Scale_,
      SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
  if (!record) return nullptr;
  if (NATIVE_RECORD* ownerRecord = Find(owner)) record->SetModalOwner(ownerRecord->Window());
  Windows_.push_back(std::move(record));
  return Windows_.back().get();
}

// The bell of the display of any of the program's windows; nothing without one.
void SDL_DRIVER::Beep() {
  for (auto& record : Windows_) {
    if (X11::Bell(SDL_GetWindowFromID(record->Id()))) return;
  }
}

void SDL_DRIVER::DestroyNativeWindow(NATIVE_WINDOW native) {
  auto found = std::find_if(Windows_.begin(), Windows_.end(),
                            [native](const auto& record) { return record.get() == native; });
  if (found == Windows_.end()) return;
  if ((*found)->Captured()) SDL_CaptureMouse(SDL_FALSE);
  if ((*found)->IsPopup() && (*found)->HasFocus()) {
    if (NATIVE_RECORD* owner = FindByWindow((*found)->ModalOwner())) owner->Focus();
  }
  Windows_.erase(found);
}

void SDL_DRIVER::ShowNativeWindow(NATIVE_WINDOW native, bool visible) {
  NATIVE_RECORD* record = Find(native);
  if (!record) return;
  if (visible) {
    ApplyModalOwner(*record);
    // Styles may change while a window is hidden; menus are the desktop's popups already.
    if (!record->IsPopup()) {
      record->SetFrame(DWORD(GetWindowLongPtrW(record->Window(), GWL_STYLE)),
                       DWORD(GetWindowLongPtrW(record->Window(), GWL_EXSTYLE)));
    }
  }
  record->Show(visible);
}

void SDL_DRIVER::SetNativeTitle(NATIVE_WINDOW native, const std::string& titleUtf8) {
  if (NATIVE_RECORD* record = Find(native)) record->SetTitle(titleUtf8);
}

void SDL_DRIVER::SetNativeRect(NATIVE_WINDOW native, RECT client) {
  if (NATIVE_RECORD* record = Find(native)) record->SetRect(client);
}

void SDL_DRIVER::SetNativeMinimumSize(NATIVE_WINDOW native, SIZE client) {
  if (NATIVE_RECORD* record = Find(native)) record->SetMinimumSize(client);
}

void SDL_DRIVER::SetNativeOwner(NATIVE_WINDOW native, NATIVE_WINDOW owner) {
  if (NATIVE_RECORD* record = Find(native)) record->SetOwner(Find(owner));
}

void SDL_DRIVER::SetNativeIcon(NATIVE_WINDOW native, const std::uint32_t* argb, int width,
                               int height) {
  if (NATIVE_RECORD* record = Find(native)) record->SetIcon(argb, width, height);
}

void SDL_DRIVER::SetNativeIcons(NATIVE_WINDOW native, const std::vector<ICON_PICTURE>& pictures) {
  if (NATIVE_RECORD* record = Find(native)) record->SetIcons(pictures);
}

void SDL_DRIVER::FocusNativeWindow(NATIVE_WINDOW native) {
  if (NATIVE_RECORD* record = Find(native)) record->Focus();
}

void SDL_DRIVER::Present(NATIVE_WINDOW native, const std::uint32_t* pixels, int width,
                         int height, int stride, RECT dirty) {
  NATIVE_RECORD* record = Find(native);
  if (!record) return;
  if (record->Present(pixels, width, height, stride, dirty)) FrameLog_.Note("present");
}

void SDL_DRIVER::SetNativeCapture(NATIVE_WINDOW native, bool on) {
  NATIVE_RECORD* record = Find(native);
  if (!record) return;
  for (auto& other : Windows_) other->NoteCapture(false);
  record->NoteCapture(on);
  SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

// The desktop's own cursor for each system cursor; the arrow for those it has no match for.
SDL_SystemCursor DesktopCursor(UINT_PTR systemCursor) {
  constexpr std::pair<UINT_PTR, SDL_SystemCursor> CURSORS[] = {
      {32513, SDL_SYSTEM_CURSOR_IBEAM},    {32514, SDL_SYSTEM_CURSOR_WAIT},
      {32515, SDL_SYSTEM_CURSOR_CROSSHAIR}, {32642, SDL_SYSTEM_CURSOR_SIZENWSE},
      {32643, SDL_SYSTEM_CURSOR_SIZENESW}, {32644, SDL_SYSTEM_CURSOR_SIZEWE},
      {32645, SDL_SYSTEM_CURSOR_SIZENS},   {32646, SDL_SYSTEM_CURSOR_SIZEALL},
      {32648, SDL_SYSTEM_CURSOR_NO},       {32649, SDL_SYSTEM_CURSOR_HAND},
      {32650, SDL_SYSTEM_CURSOR_WAITARROW},
  };
  for (const auto& [id, cursor] : CURSORS) {
    if (id == systemCursor) return cursor;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

void SDL_DRIVER::SetNativeCursor(UINT_PTR systemCursor) {
  if (systemCursor == 0) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  auto found = Cursors_.find(systemCursor);
  if (found == Cursors_.end()) {
    std::unique_ptr<SDL_Cursor, decltype(&SDL_FreeCursor)> made(
        SDL_CreateSystemCursor(DesktopCursor(systemCursor)), &SDL_FreeCursor);
    if (!made) return;
    found = Cursors_.emplace(systemCursor, std::move(made)).first;
  }
  SDL_SetCursor(found->second.get());
  SDL_ShowCursor(SDL_ENABLE);
}

// The desktop's texts end their lines with LF; the controls hand over CR LF, and take both.
std::string DesktopLines(const std::string& utf8) {
  std::string text;
  text.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    text += utf8[i];
  }
  return text;
}

// On X11 both selections are this driver's own (see x11_selection.h); elsewhere the clipboard's
// text is SDL's, and its data and the PRIMARY selection stay inside the program.
void SDL_DRIVER::SetClipboardText(const std::string& utf8) {
  if (Selections_) return Selections_->Own(X11::SELECTION::CLIPBOARD, DesktopLines(utf8));
  DISPLAY_DRIVER::SetClipboardText(utf8);
  SDL_SetClipboardText(DesktopLines(utf8).c_str());
}

void SDL_DRIVER::SetClipboardData(std::vector<CLIPBOARD_ITEM> items) {
  if (!Selections_) return DISPLAY_DRIVER::SetClipboardData(std::move(items));
  Selections_->OwnData(X11::SELECTION::CLIPBOARD, std::move(items));
}

bool SDL_DRIVER::HoldsClipboardData() {
  return Selections_ ? Selections_->HoldsData(X11::SELECTION::CLIPBOARD)
                     : DISPLAY_DRIVER::HoldsClipboardData();
}

std::string SDL_DRIVER::GetClipboardText() {
  if (Selections_) return Selections_->Text(X11::SELECTION::CLIPBOARD);
  std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetClipboardText(), &SDL_free);
  return text ? std::string(text.get()) : std::string();
}

void SDL_DRIVER::SetPrimarySelectionText(const std::string& utf8) {
  if (!Selections_) return DISPLAY_DRIVER::SetPrimarySelectionText(utf8);
  Selections_->Own(X11::SELECTION::PRIMARY, DesktopLines(utf8));
}

std::string SDL_DRIVER::GetPrimarySelectionText() {
  return Selections_ ? Selections_->Text(X11::SELECTION::PRIMARY)
                     : DISPLAY_DRIVER::GetPrimarySelectionText();
}

void SDL_DRIVER::MessageBoxOpened(HWND box, HWND owner) {
  NATIVE_RECORD* record = FindByWindow(box);
  if (!record) return;
  record->SetModalOwner(owner ? GetTopLevelWindow(owner) : nullptr);
  ApplyModalOwner(*record);
}

void SDL_DRIVER::ApplyModalOwner(NATIVE_RECORD& record) {
  NATIVE_RECORD* owner = FindByWindow(record.ModalOwner());
  if (owner && owner != &record) record.StayAbove(*owner);
}

// ---- Events

// While this program owns a selection, other programs' requests for it arrive on its own
// connection, which SDL does not watch: the wait is cut into slices to serve them.
bool SDL_DRIVER::WaitEvents(int timeoutMilliseconds) {
  using CLOCK = std::chrono::steady_clock;
  const auto deadline = CLOCK::now() + std::chrono::milliseconds(std::max(0, timeoutMilliseconds));
  for (;;) {
    int left = int(std::chrono::ceil<std::chrono::milliseconds>(deadline - CLOCK::now()).count());
    int wait = timeoutMilliseconds < 0 ? -1 : std::max(0, left);
    if (Selections_) Selections_->Serve();
    bool sliced = Selections_ && Selections_->Busy();
    if (sliced) {
      const int slice = Selections_->ServeIntervalMs();
      wait = wait < 0 ? slice : std::min(wait, slice);
    }
    SDL_Event event;
    int got = wait < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait);
    if (!got) {
      if (sliced && (timeoutMilliseconds < 0 || CLOCK::now() < deadline)) continue;
      return false;
    }
    bool delivered = Deliver(event);
    delivered = DeliverAll() || delivered;
    LastPoll_ = CLOCK::now();
    if (delivered) return true;
    if (timeoutMilliseconds >= 0 && CLOCK::now() >= deadline) return false;
  }
}

void SDL_DRIVER::PollEvents() {
  auto now = std::chrono::steady_clock::now();
  if (now - LastPoll_ < POLL_INTERVAL) return;
  LastPoll_ = now;
  if (Selections_) Selections_->Serve();
  DeliverAll();
}

bool SDL_DRIVER::DeliverAll() {
  bool delivered = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) delivered = Deliver(event) || delivered;
  return delivered;
}

bool SDL_DRIVER::Deliver(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL: FrameLog_.Note("input"); break;
    default: break;
  }
  if (event.type == CloseRequest && event.type != 0) {
    INPUT::Close(static_cast<HWND>(event.user.data1));
    return true;
  }
  switch (event.type) {
    case SDL_WINDOWEVENT: return OnWindowEvent(event.window);
    case SDL_SYSWMEVENT: return event.syswm.msg && OnSystemEvent(*event.syswm.msg);
    case SDL_KEYDOWN:
    case SDL_KEYUP: return OnKey(event.key);
    case SDL_TEXTINPUT: return OnText(event.text);
    case SDL_MOUSEMOTION: return OnMotion(event.motion);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return OnButton(event.button);
    case SDL_MOUSEWHEEL: return OnWheel(event.wheel);
    default: return false;
  }
}

bool SDL_DRIVER::OnWindowEvent(const SDL_WindowEvent& event) {
  NATIVE_RECORD* record = FindById(event.windowID);
  if (!record) return false;
  HWND window = record->Window();
  switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: return Reconcile(event.windowID);
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      if (event.event == SDL_WINDOWEVENT_RESTORED) FollowOwner(event.windowID, false);
      record->PresentAllNext();
      INPUT::Exposed(window);
      return true;
    case SDL_WINDOWEVENT_CLOSE: INPUT::Close(window); return true;
    // Openbox, for one, keeps the minimise button of a message box whatever the hints say,
    // and minimises the box's owner with it, though the owner is disabled until the box is
    // answered: the box is brought back, and its owner with it.
    case SDL_WINDOWEVENT_MINIMIZED:
      if (record->Minimizable()) return FollowOwner(event.windowID, true), false;
      record->Restore();
      return false;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      KeepCapture();
      return OnFocus(*record, true);
    case SDL_WINDOWEVENT_FOCUS_LOST: return OnFocus(*record, false);
    default: return false;
  }
}

// A message box is left to itself: it is brought back (see OnWindowEvent), and its owner with it.
void SDL_DRIVER::FollowOwner(Uint32 owner, bool minimized) {
  for (auto& record : Windows_) {
    if (record->OwnerId() != owner || record->ModalOwner()) continue;
    if (minimized) {
      record->HideWithOwner();
    } else {
      record->ShowWithOwner();
    }
  }
}

// SDL has handled the X event already when this comes, so its size is current; the position
// is asked of the server.
bool SDL_DRIVER::OnSystemEvent(const SDL_SysWMmsg& message) {
  NATIVE_RECORD* record = FindByXWindow(X11::ConfiguredWindow(message));
  return record && Reconcile(record->Id());
}

// The desktop moved or resized a native window. A new size goes through WM_SIZING first, and
// the window manager's correction is applied back to the native window.
bool SDL_DRIVER::Reconcile(Uint32 id) {
  NATIVE_RECORD* record = FindById(id);
  RECT actual = record->Actual();
  RECT known = record->Known();
  if (SameRect(actual, known)) return false;
  HWND window = record->Window();
  RECT taken = actual;
  // Below the minimum the window is set back whatever the desktop does: no layout is made for
  // a smaller client area.
  if (RECT least = record->AtLeastMinimum(actual); !SameRect(least, actual)) {
    record->PresentAllNext();
    record->SetRect(least);
    taken = least;
  } else if (!SameSize(actual, known)) {
    record->PresentAllNext();
    if (!record->Refused(actual)) {
      const RECT frame = FrameInsets();
      RECT proposed = Framed(actual, frame);
      taken = Unframed(INPUT::Sizing(window, EdgeOf(known, actual), proposed), frame, actual);
      record = FindById(id);
      if (!record) return true;
      record->NoteRefused(!SameRect(taken, actual), actual);
      if (!SameRect(taken, actual)) record->SetRect(taken);
    }
  }
  record->SetKnown(taken);
  INPUT::Moved(window, taken);
  return true;
}

// Focus changes are reported as they stand now, not as they stood when queued: the window
// manager answers an activation by focusing the native window, and acting on stale changes
// would make two windows hand the focus back and forth for ever.
bool SDL_DRIVER::OnFocus(const NATIVE_RECORD& record, bool gained) {
  if (record.HasFocus() != gained) return false;
  // A desktop without a window manager gives the keyboard focus to a menu as it is shown; for
  // the window manager the owner keeps it.
  SDL_Window* focused = SDL_GetKeyboardFocus();
  NATIVE_RECORD* now = focused ? FindById(SDL_GetWindowID(focused)) : nullptr;
  if (!gained && now && now->IsPopup()) return false;
  if (!gained) Keys_.ReleaseAll();
  INPUT::Focus(record.Window(), gained);
  return true;
}

// SDL captures the mouse through the window that has the keyboard focus, and drops the capture
// when the focus moves on. A desktop without a window manager focuses each window as it is
// shown, a menu too, just after the menu took the capture: without it taken again, a click
// outside every window of the program would reach nobody and leave the menu open.
void SDL_DRIVER::KeepCapture() {
  bool wanted = std::any_of(Windows_.begin(), Windows_.end(),
                            [](const auto& record) { return record->Captured(); });
  SDL_Window* focused = SDL_GetKeyboardFocus();
  if (wanted && focused && !(SDL_GetWindowFlags(focused) & SDL_WINDOW_MOUSE_CAPTURE)) {
    SDL_CaptureMouse(SDL_TRUE);
  }
}

bool SDL_DRIVER::OnKey(const SDL_KeyboardEvent& event) {
  UINT virtualKey = KEYS::VirtualKeyOf(event.keysym);
  Keys_.Note(event, virtualKey);
  if (!virtualKey) return false;
  INPUT::Key(virtualKey, event.type == SDL_KEYDOWN);
  return true;
}

bool SDL_DRIVER::OnText(const SDL_TextInputEvent& event) {
  if (!Keys_.TextAllowed()) return false;
  std::u16string text = KERNEL::Utf8ToUtf16(event.text);
  if (text.empty()) return false;
  INPUT::Text(text);
  return true;
}

// SDL names the window under the pointer; once the pointer has left every window it names none,
// even for the release that ends a drag the press began inside: the window that holds the
// capture gets such events, at the pointer's place on the desktop, as on Windows.
NATIVE_RECORD* SDL_DRIVER::PointerTarget(Uint32 id, int x, int y, POINT& client) {
  if (NATIVE_RECORD* record = FindById(id)) {
    client = {Scale_.Program(x), Scale_.Program(y)};
    return record;
  }
  auto captured = std::find_if(Windows_.begin(), Windows_.end(),
                               [](const auto& record) { return record->Captured(); });
  if (captured == Windows_.end()) return nullptr;
  int screenX = 0, screenY = 0;
  SDL_GetGlobalMouseState(&screenX, &screenY);
  client = (*captured)->ClientPoint(screenX, screenY);
  return captured->get();
}

bool SDL_DRIVER::OnMotion(const SDL_MouseMotionEvent& event) {
  POINT p;
  NATIVE_RECORD* record = PointerTarget(event.windowID, event.x, event.y, p);
  if (!record) return false;
  INPUT::MouseMove(record->Window(), p.x, p.y);
  return true;
}

bool SDL_DRIVER::OnButton(const SDL_MouseButtonEvent& event) {
  using INPUT::MOUSE_BUTTON;
  MOUSE_BUTTON button;
  switch (event.button) {
    case SDL_BUTTON_LEFT: button = MOUSE_BUTTON::LEFT; break;
    case SDL_BUTTON_RIGHT: button = MOUSE_BUTTON::RIGHT; break;
    case SDL_BUTTON_MIDDLE: button = MOUSE_BUTTON::MIDDLE; break;
    default: return false;
  }
  POINT p;
  NATIVE_RECORD* record = PointerTarget(event.windowID, event.x, event.y, p);
  if (!record) return false;
  INPUT::MouseButton(record->Window(), button, event.type == SDL_MOUSEBUTTONDOWN, p.x, p.y);
  return true;
}

// Smooth-scrolling devices report fractions of a notch; they add up to whole WHEEL_DELTA units,
// each way on its own. SDL counts right as positive, as Windows does for WM_MOUSEHWHEEL.
int WheelUnits(float notches, bool flipped, float& remainder) {
  if (flipped) notches = -notches;
  float units = notches * WHEEL_DELTA + remainder;
  int delta = int(std::trunc(units));
  remainder = units - float(delta);
  return delta;
}

bool SDL_DRIVER::OnWheel(const SDL_MouseWheelEvent& event) {
  NATIVE_RECORD* record = FindById(event.windowID);
  if (!record) return false;
  const bool flipped = event.direction == SDL_MOUSEWHEEL_FLIPPED;
  const int x = Scale_.Program(event.mouseX), y = Scale_.Program(event.mouseY);
  int vertical = WheelUnits(event.preciseY != 0 ? event.preciseY : float(event.y), flipped,
                            WheelRemainder_);
  int horizontal = WheelUnits(event.preciseX != 0 ? event.preciseX : float(event.x), flipped,
                              HorizontalWheelRemainder_);
  if (vertical != 0) INPUT::MouseWheel(record->Window(), vertical, x, y);
  if (horizontal != 0) INPUT::MouseHorizontalWheel(record->Window(), horizontal, x, y);
  return vertical != 0 || horizontal != 0;
}

// Static destruction at exit must not leave the window manager with a dangling driver.
struct INSTALLED_DRIVER {
  std::unique_ptr<SDL_DRIVER> Driver;
  ~INSTALLED_DRIVER() {
    if (Driver) SetDriver(nullptr);
  }
} installed;

}  // namespace

bool Install(std::string& reason, SIZE fit) {
  if (installed.Driver) return true;
  auto driver = std::make_unique<SDL_DRIVER>();
  if (!driver->Open(reason, fit)) return false;
  // Only now: while a second thread exists, glibc's getc takes a lock for every character, and
  // Xlib reads its Compose file (half a megabyte) with getc while SDL opens the display.
  PLATFORM::PreloadFonts();
  installed.Driver = std::move(driver);
  SetDriver(installed.Driver.get());
  PLATFORM::RegisterSystemClasses();
  return true;
}

void CloseFromAnyThread(HWND window) {
  SDL_Event event{};
  event.type = CloseRequest;
  if (event.type == 0) return;
  event.user.data1 = window;
  SDL_PushEvent(&event);
}

void Uninstall() {
  if (!installed.Driver) return;
  SetDriver(nullptr);
  installed.Driver.reset();
}

}  // namespace PLATFORM::SDL
