#include <platform/sdl/native_window.h>

#include <platform/rect.h>
#include <platform/sdl/frame_hints.h>
#include <platform/sdl/scale.h>
#include <platform/sdl/x11_desktop.h>
#include <platform/sdl/x11_geometry.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <utility>
#include <cstring>
#include <vector>

namespace PLATFORM::SDL {
namespace {

struct SURFACE_LOCK {
  explicit SURFACE_LOCK(SDL_Surface* surface) : Surface_(surface) {
    Locked_ = !SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0;
  }
  SURFACE_LOCK(const SURFACE_LOCK&) = delete;
  SURFACE_LOCK& operator=(const SURFACE_LOCK&) = delete;
  ~SURFACE_LOCK() {
    if (Locked_ && SDL_MUSTLOCK(Surface_)) SDL_UnlockSurface(Surface_);
  }
  bool Locked() const { return Locked_; }

 private:
  SDL_Surface* Surface_;
  bool Locked_;
};

// Row by row, so bottom-up sources (negative stride) need nothing special.
void CopyRows(SDL_Surface* target, const std::uint32_t* pixels, int stride, const RECT& part) {
  auto* base = static_cast<std::uint8_t*>(target->pixels);
  const int bytesPerPixel = target->format->BytesPerPixel;
  for (int y = part.top; y < part.bottom; ++y) {
    const std::uint32_t* source = pixels + std::ptrdiff_t(y) * stride + part.left;
    std::uint8_t* row = base + std::ptrdiff_t(y) * target->pitch + part.left * bytesPerPixel;
    SDL_ConvertPixels(Width(part), 1, SDL_PIXELFORMAT_RGB888, source, Width(part) * 4,
                      target->format->format, row, target->pitch);
  }
}

// Each pixel of `part` as a block of scale x scale, row by row: the first copy of a row is
// written straight into the target when it takes the source's pixels as they are, else made
// in `row` and converted; the other copies are that row again. A native size that is no
// multiple of the scale leaves a strip narrower than a block at the right and bottom; the last
// column and row of the picture (`extra`) are drawn wider into it, so it never shows stale
// pixels.
void CopyScaledRows(SDL_Surface* target, const std::uint32_t* pixels, int stride,
                    const RECT& part, int scale, SIZE extra, std::vector<std::uint32_t>& row) {
  auto* base = static_cast<std::uint8_t*>(target->pixels);
  const int bytesPerPixel = target->format->BytesPerPixel;
  const int width = Width(part), scaledWidth = width * scale + int(extra.cx);
  const bool direct = target->format->format == SDL_PIXELFORMAT_RGB888;
  if (!direct) row.resize(std::size_t(scaledWidth));
  const std::size_t rowBytes = std::size_t(scaledWidth) * std::size_t(bytesPerPixel);
  for (int y = part.top; y < part.bottom; ++y) {
    const std::uint32_t* source = pixels + std::ptrdiff_t(y) * stride + part.left;
    std::uint8_t* first = base + std::ptrdiff_t(y) * scale * target->pitch +
                          std::ptrdiff_t(part.left) * scale * bytesPerPixel;
    std::uint32_t* out = direct ? reinterpret_cast<std::uint32_t*>(first) : row.data();
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = source[x];
      for (int copy = 0; copy < scale; ++copy) *out++ = pixel;
    }
    for (int copy = 0; copy < extra.cx; ++copy) *out++ = source[width - 1];
    if (!direct) {
      SDL_ConvertPixels(scaledWidth, 1, SDL_PIXELFORMAT_RGB888, row.data(), scaledWidth * 4,
                        target->format->format, first, target->pitch);
    }
    const int copies = scale + (y == part.bottom - 1 ? int(extra.cy) : 0);
    for (int copy = 1; copy < copies; ++copy) {
      std::memcpy(first + std::ptrdiff_t(copy) * target->pitch, first, rowBytes);
    }
  }
}

// How far the native surface reaches past the scaled picture where `part` touches its right
// and bottom edges: less than one block, else nothing (the picture is about to be resized).
SIZE StripBeyond(const SDL_Surface* target, const RECT& part, int width, int height, int scale) {
  auto beyond = [scale](int edge, int picture, int native) {
    int left = native - picture * scale;
    return edge == picture && left > 0 && left < scale ? left : 0;
  };
  return {beyond(part.right, width, target->w), beyond(part.bottom, height, target->h)};
}

// Program row `row` filtered across the native columns into slot `slot`: each channel four
// times its weighted value, red and blue in one word, green in another.
void FilterAcross(const std::uint32_t* source, int width, int row, int slot,
                  FILTER_BUFFERS& buffers) {
  auto& redBlue = buffers.RedBlue[slot];
  auto& green = buffers.Green[slot];
  redBlue.resize(buffers.Columns.size());
  green.resize(buffers.Columns.size());
  for (std::size_t i = 0; i < buffers.Columns.size(); ++i) {
    const SPAN& across = buffers.Columns[i];
    const std::uint32_t left = source[std::clamp(across.First, 0, width - 1)];
    const std::uint32_t right = source[std::clamp(across.First + 1, 0, width - 1)];
    const std::uint32_t a = std::uint32_t(across.Weight), b = 4 - a;
    redBlue[i] = (left & 0x00FF00FFu) * a + (right & 0x00FF00FFu) * b;
    green[i] = (left & 0x0000FF00u) * a + (right & 0x0000FF00u) * b;
  }
  buffers.Rows[slot] = row;
}

// The slot holding program row `row` filtered across, made in the slot not holding `keep`.
int AcrossSlot(const std::uint32_t* pixels, int stride, int width, int row, int keep,
               FILTER_BUFFERS& buffers) {
  for (int slot = 0; slot < 2; ++slot) {
    if (buffers.Rows[slot] == row) return slot;
  }
  const int slot = buffers.Rows[0] == keep ? 1 : 0;
  FilterAcross(pixels + std::ptrdiff_t(row) * stride, width, row, slot, buffers);
  return slot;
}

// The native pixels of `shown` at a fractional scale, each the average of the program pixels
// under it weighted by how much of it each covers (a box filter): a line one pixel wide is a
// full-colour native pixel and a half-coloured one wherever it falls, where copying the nearest
// pixel would make some lines one native pixel wide and others two. Native pixels past the
// picture's last column or row repeat it. Each program row is filtered across once, then two
// of them are mixed for every native row.
void CopyFilteredRows(SDL_Surface* target, const std::uint32_t* pixels, int stride, int width,
                      int height, const SDL_Rect& shown, SCALE scale, FILTER_BUFFERS& buffers,
                      std::vector<std::uint32_t>& row) {
  auto* base = static_cast<std::uint8_t*>(target->pixels);
  const bool direct = target->format->format == SDL_PIXELFORMAT_RGB888;
  buffers.Columns.resize(std::size_t(shown.w));
  for (int x = 0; x < shown.w; ++x) buffers.Columns[std::size_t(x)] = scale.Span(shown.x + x);
  buffers.Rows[0] = buffers.Rows[1] = -1;  // the picture may have changed since
  if (!direct) row.resize(std::size_t(shown.w));
  for (int y = shown.y; y < shown.y + shown.h; ++y) {
    const SPAN down = scale.Span(y);
    const int upperRow = std::clamp(down.First, 0, height - 1);
    const int lowerRow = std::clamp(down.First + 1, 0, height - 1);
    const int upper = AcrossSlot(pixels, stride, width, upperRow, lowerRow, buffers);
    const int lower = AcrossSlot(pixels, stride, width, lowerRow, upperRow, buffers);
    const std::uint32_t c = std::uint32_t(down.Weight), d = 4 - c;
    const std::uint32_t* upperRedBlue = buffers.RedBlue[upper].data();
    const std::uint32_t* lowerRedBlue = buffers.RedBlue[lower].data();
    const std::uint32_t* upperGreen = buffers.Green[upper].data();
    const std::uint32_t* lowerGreen = buffers.Green[lower].data();
    std::uint8_t* line = base + std::ptrdiff_t(y) * target->pitch +
                         std::ptrdiff_t(shown.x) * target->format->BytesPerPixel;
    std::uint32_t* out = direct ? reinterpret_cast<std::uint32_t*>(line) : row.data();
    for (int x = 0; x < shown.w; ++x) {
      // Sixteen times each channel at most 16 * 255: no lane reaches the next; half a step
      // rounds.
      const std::uint32_t redBlue = upperRedBlue[x] * c + lowerRedBlue[x] * d + 0x00080008u;
      const std::uint32_t green = upperGreen[x] * c + lowerGreen[x] * d + 0x00000800u;
      out[x] = ((redBlue >> 4) & 0x00FF00FFu) | ((green >> 4) & 0x0000FF00u);
    }
    if (!direct) {
      SDL_ConvertPixels(shown.w, 1, SDL_PIXELFORMAT_RGB888, row.data(), shown.w * 4,
                        target->format->format, line, target->pitch);
    }
  }
}

// The native pixels that show `part` of a picture of width x height at a fractional scale:
// from the one where its first pixel starts to the one where its last ends, on to the native
// surface's edge where `part` reaches the picture's.
SDL_Rect FilteredArea(const SDL_Surface* target, const RECT& part, int width, int height,
                      SCALE scale) {
  auto range = [scale](LONG from, LONG to, int picture, int native) {
    const int first = int(from) * scale.Quarters / 4;
    const int end = to >= picture ? native : std::min(native, scale.Native(int(to)));
    return std::pair{first, end - first};
  };
  const RECT clipped = Intersect(part, {0, 0, width, height});
  if (Width(clipped) <= 0 || Height(clipped) <= 0) return {};
  auto [x, w] = range(clipped.left, clipped.right, width, target->w);
  auto [y, h] = range(clipped.top, clipped.bottom, height, target->h);
  return {x, y, w, h};
}

// The window the desktop was last asked to focus. The desktop reports focus changes late: SDL
// may still name a window as focused while a request for another one is on its way.
Uint32 lastFocusRequest = 0;

}  // namespace

NATIVE_RECORD::NATIVE_RECORD(SDL_Window* native, HWND window, RECT client, SCALE scale)
    : Native_(native),
      Id_(SDL_GetWindowID(native)),
      Window_(window),
      XWindow_(X11::WindowOf(native)),
      Scale_(scale),
      Known_(client) {}

std::unique_ptr<NATIVE_RECORD> NATIVE_RECORD::Create(HWND window, const std::string& titleUtf8,
                                                     RECT client, SCALE scale, Uint32 flags) {
  const int x = scale.Native(int(client.left)), y = scale.Native(int(client.top));
  SDL_Window* native =
      SDL_CreateWindow(titleUtf8.c_str(), x, y, scale.Native(std::max(1, Width(client))),
                       scale.Native(std::max(1, Height(client))), SDL_WINDOW_HIDDEN | flags);
  if (!native) return nullptr;
  X11::SetTitle(native, titleUtf8);
  X11::PlaceClient(native, x, y);
  return std::make_unique<NATIVE_RECORD>(native, window, client, scale);
}

void NATIVE_RECORD::Show(bool visible) {
  HiddenWithOwner_ = false;
  if (visible) {
    PresentAll_ = true;
    SDL_ShowWindow(Native_.get());
  } else {
    SDL_HideWindow(Native_.get());
  }
}

void NATIVE_RECORD::SetTitle(const std::string& titleUtf8) {
  SDL_SetWindowTitle(Native_.get(), titleUtf8.c_str());
  X11::SetTitle(Native_.get(), titleUtf8);
}

void NATIVE_RECORD::SetRect(RECT client) {
  Known_ = client;
  RECT actual = Actual();
  if (SameRect(actual, client)) return;
  if (actual.left != client.left || actual.top != client.top) {
    const int x = Scale_.Native(int(client.left)), y = Scale_.Native(int(client.top));
    if (!X11::PlaceClient(Native_.get(), x, y)) SDL_SetWindowPosition(Native_.get(), x, y);
  }
  if (Width(actual) != Width(client) || Height(actual) != Height(client)) {
    PresentAll_ = true;
    SDL_SetWindowSize(Native_.get(), Scale_.Native(std::max(1, Width(client))),
                      Scale_.Native(std::max(1, Height(client))));
  }
}

void NATIVE_RECORD::SetMinimumSize(SIZE client) {
  Minimum_ = {std::max<LONG>(1, client.cx), std::max<LONG>(1, client.cy)};
  SDL_SetWindowMinimumSize(Native_.get(), Scale_.Native(int(Minimum_.cx)),
                           Scale_.Native(int(Minimum_.cy)));
}

RECT NATIVE_RECORD::AtLeastMinimum(RECT client) const {
  return {client.left, client.top, client.left + std::max(Width(client), int(Minimum_.cx)),
          client.top + std::max(Height(client), int(Minimum_.cy))};
}

void NATIVE_RECORD::SetResizable(bool resizable) {
  SDL_SetWindowResizable(Native_.get(), resizable ? SDL_TRUE : SDL_FALSE);
}

void NATIVE_RECORD::SetIcon(const std::uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  std::vector<std::uint32_t> argb(pixels, pixels + std::size_t(width) * std::size_t(height));
  bool anyAlpha = std::any_of(argb.begin(), argb.end(), [](auto p) { return (p >> 24) != 0; });
  if (!anyAlpha) {
    for (auto& p : argb) p |= 0xFF000000u;
  }
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> icon(
      SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), width, height, 32, width * 4,
                                         SDL_PIXELFORMAT_ARGB8888),
      &SDL_FreeSurface);
  if (icon) SDL_SetWindowIcon(Native_.get(), icon.get());  // SDL keeps a copy
}

void NATIVE_RECORD::SetIcons(const std::vector<ICON_PICTURE>& pictures) {
  X11::SetIcons(Native_.get(), pictures);
}

// SDL_SetWindowInputFocus reaches X11 desktops without a window manager (Xvfb), where raising
// alone moves no focus.
void NATIVE_RECORD::Focus() {
  if (HasFocus() && lastFocusRequest == Id_) return;
  lastFocusRequest = Id_;
  SDL_RaiseWindow(Native_.get());
  SDL_SetWindowInputFocus(Native_.get());
}

bool NATIVE_RECORD::HasFocus() const { return SDL_GetKeyboardFocus() == Native_.get(); }

void NATIVE_RECORD::StayAbove(const NATIVE_RECORD& owner) {
  SDL_SetWindowModalFor(Native_.get(), owner.Native_.get());
}

void NATIVE_RECORD::SetOwner(const NATIVE_RECORD* owner) {
  Owned_ = owner != nullptr;
  OwnerId_ = owner ? owner->Id_ : 0;
  X11::SetOwnedBy(Native_.get(), owner ? owner->Native_.get() : nullptr);
}

void NATIVE_RECORD::HideWithOwner() {
  if (!(SDL_GetWindowFlags(Native_.get()) & SDL_WINDOW_SHOWN)) return;
  HiddenWithOwner_ = true;
  SDL_HideWindow(Native_.get());
}

void NATIVE_RECORD::ShowWithOwner() {
  if (!std::exchange(HiddenWithOwner_, false)) return;
  PresentAll_ = true;
  SDL_ShowWindow(Native_.get());
}

void NATIVE_RECORD::SetFrame(DWORD style, DWORD exStyle) {
  const FRAME_HINTS hints = FrameHintsOf(style, exStyle, Owned_);
  Minimizable_ = hints.Functions & MOTIF::FUNCTION_MINIMIZE;
  SetResizable(hints.Resizable);
  X11::SetFrameHints(Native_.get(), hints);
}

void NATIVE_RECORD::Restore() { SDL_RestoreWindow(Native_.get()); }

bool NATIVE_RECORD::Present(const std::uint32_t* pixels, int width, int height, int stride,
                            RECT dirty) {
  if (!pixels || (SDL_GetWindowFlags(Native_.get()) & SDL_WINDOW_HIDDEN)) return false;
  SDL_Surface* target = SDL_GetWindowSurface(Native_.get());
  if (!target) return false;
  if (target != LastSurface_) PresentAll_ = true;
  LastSurface_ = target;
  RECT part = PresentAll_ ? RECT{0, 0, width, height} : dirty;
  SDL_Rect shown{};
  if (Scale_.Whole()) {
    const int blocks = Scale_.Blocks();
    part = Intersect(part, {0, 0, std::min(width, target->w / blocks),
                            std::min(height, target->h / blocks)});
    if (Width(part) <= 0 || Height(part) <= 0) return false;
    const SIZE extra = StripBeyond(target, part, width, height, blocks);
    SURFACE_LOCK lock(target);
    if (!lock.Locked()) return false;
    if (blocks == 1) {
      CopyRows(target, pixels, stride, part);
    } else {
      CopyScaledRows(target, pixels, stride, part, blocks, extra, Row_);
    }
    shown = {int(part.left) * blocks, int(part.top) * blocks,
             Width(part) * blocks + int(extra.cx), Height(part) * blocks + int(extra.cy)};
    PaintDetail(target, shown);
  } else {
    shown = FilteredArea(target, part, width, height, Scale_);
    if (shown.w <= 0 || shown.h <= 0) return false;
    SURFACE_LOCK lock(target);
    if (!lock.Locked()) return false;
    CopyFilteredRows(target, pixels, stride, width, height, shown, Scale_, Filter_, Row_);
    PaintDetail(target, shown);
  }
  if (SDL_UpdateWindowSurfaceRects(Native_.get(), &shown, 1) != 0) return false;
  PresentAll_ = false;
  return true;
}

void NATIVE_RECORD::SetDetail(RECT area, std::vector<std::uint32_t> pixels, int width,
                              int height) {
  const bool fits = width > 0 && height > 0 && pixels.size() == std::size_t(width) * height;
  Detail_.Native = {Scale_.Native(int(area.left)), Scale_.Native(int(area.top)), width, height};
  Detail_.Pixels = fits ? std::move(pixels) : std::vector<std::uint32_t>();
  PresentAll_ = true;
}

// The detail's part inside `shown`, over what was just copied there.
void NATIVE_RECORD::PaintDetail(SDL_Surface* target, const SDL_Rect& shown) const {
  if (Detail_.Pixels.empty()) return;
  const SDL_Rect bounds{0, 0, target->w, target->h};
  SDL_Rect visible{}, inside{};
  if (!SDL_IntersectRect(&Detail_.Native, &shown, &visible) ||
      !SDL_IntersectRect(&visible, &bounds, &inside)) {
    return;
  }
  auto* base = static_cast<std::uint8_t*>(target->pixels);
  for (int y = inside.y; y < inside.y + inside.h; ++y) {
    const std::uint32_t* source = Detail_.Pixels.data() +
                                  std::ptrdiff_t(y - Detail_.Native.y) * Detail_.Native.w +
                                  (inside.x - Detail_.Native.x);
    std::uint8_t* row = base + std::ptrdiff_t(y) * target->pitch +
                        std::ptrdiff_t(inside.x) * target->format->BytesPerPixel;
    SDL_ConvertPixels(inside.w, 1, SDL_PIXELFORMAT_RGB888, source, inside.w * 4,
                      target->format->format, row, target->pitch);
  }
}

RECT NATIVE_RECORD::Actual() const {
  int x = 0, y = 0, w = 0, h = 0;
  if (!X11::ScreenOrigin(Native_.get(), x, y)) SDL_GetWindowPosition(Native_.get(), &x, &y);
  SDL_GetWindowSize(Native_.get(), &w, &h);
  x = Scale_.Program(x), y = Scale_.Program(y), w = Scale_.Program(w), h = Scale_.Program(h);
  return {x, y, x + w, y + h};
}

POINT NATIVE_RECORD::ClientPoint(int nativeScreenX, int nativeScreenY) const {
  int x = 0, y = 0;
  if (!X11::ScreenOrigin(Native_.get(), x, y)) SDL_GetWindowPosition(Native_.get(), &x, &y);
  return {Scale_.Program(nativeScreenX - x), Scale_.Program(nativeScreenY - y)};
}

bool NATIVE_RECORD::Refused(RECT client) const {
  return HasRefused_ && Width(Refused_) == Width(client) && Height(Refused_) == Height(client);
}

void NATIVE_RECORD::NoteRefused(bool refused, RECT client) {
  HasRefused_ = refused;
  Refused_ = client;
}

}  // namespace PLATFORM::SDL
