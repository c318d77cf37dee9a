// Update regions, painting, window DCs over the top-level surfaces, and presenting.
#include <platform/user/window_manager.h>

#include <algorithm>
#include <new>

namespace PLATFORM::USER {
namespace {

std::vector<WINDOW_DC>& Dcs() { return State().Dcs; }

struct PLACEMENT {
  POINT Origin;
  RECT Clip;
};

// Gives the place of the DC's origin on the top-level window's surface and the part it may draw
// on, both in surface coordinates. An invisible window gets an empty clip, so its drawing calls
// are harmless and change no pixels.
PLACEMENT PlacementOf(WINDOW& window, const WINDOW_DC& dc) {
  WINDOW& top = Top(window);
  RECT bounds{0, 0, top.Top->Surface.Width, top.Top->Surface.Height};
  if (!IsEffectivelyVisible(window)) return {{0, 0}, {0, 0, 0, 0}};
  POINT origin = ClientOriginInTop(window);
  RECT clip = Intersect(ClientClipInTop(window), bounds);
  if (dc.Whole) {
    RECT frame = FrameOf(window);
    // Moves the origin from the client area to the outer corner. With a client origin of (10, 20),
    // a client size of 100 by 50 and a frame of 2 on each side, the origin is (8, 18) and the
    // whole is {8, 18, 112, 72}.
    origin = {origin.x - frame.left, origin.y - frame.top};
    SIZE size = ClientSize(window);
    RECT whole{origin.x, origin.y, origin.x + size.cx + frame.left + frame.right,
               origin.y + size.cy + frame.top + frame.bottom};
    WINDOW* parent = Find(window.Parent);
    // The frame lies outside the window's own client clip, so the limit here is the parent's
    // client area, or the surface for a top-level window.
    clip = Intersect(whole, parent ? ClientClipInTop(*parent) : bounds);
    clip = Intersect(clip, bounds);
  }
  // The paint rectangle is kept in client coordinates, so it is shifted by the origin before it
  // narrows the clip.
  if (dc.Paint) clip = Intersect(clip, Offset(dc.PaintRect, origin.x, origin.y));
  return {origin, clip};
}

void StartLearning(WINDOW& window, WINDOW_DC& entry) {
  if (!(window.Style & WS_CLIPCHILDREN)) return;
  // Start a fresh dirty rectangle to learn what this DC draws; the old one is merged back.
  GDI::PIXEL_SURFACE* surface = &Top(window).Top->Surface;
  // These two fields hold the only record of the earlier damage until RepaintChildrenUnder merges
  // it back, so each start needs its matching release or that area would not be presented.
  entry.DirtyAtStart = surface->Dirty;
  entry.HadDirtyAtStart = surface->HasDirty;
  surface->Dirty = {};
  surface->HasDirty = false;
}

HDC MakeDC(WINDOW& window, WINDOW_DC entry) {
  WINDOW& top = Top(window);
  PLACEMENT placement = PlacementOf(window, entry);
  GDI::PIXEL_SURFACE* surface = &top.Top->Surface;
  entry.Dc = GDI::CreateSurfaceDC(surface, placement.Origin, placement.Clip);
  if (!entry.Dc) return nullptr;
  entry.Window = window.Handle;
  entry.Open = true;
  // Must come before the push: the list keeps a copy, and the copy has to contain the dirty state
  // saved here.
  StartLearning(window, entry);
  Dcs().push_back(entry);
  return entry.Dc;
}

bool OwnsDC(const WINDOW& window) { return window.Class && (window.Class->Style & CS_OWNDC); }

// The DC of a CS_OWNDC window, made at the first call: the same one each time, placed and
// clipped for this use (the update rectangle for BeginPaint).
HDC TakeOwnDC(WINDOW& window, bool paint, RECT paintRect) {
  auto& dcs = Dcs();
  auto own = std::find_if(dcs.begin(), dcs.end(), [&](const WINDOW_DC& e) {
    return e.Own && e.Window == window.Handle;
  });
  if (own == dcs.end()) {
    WINDOW_DC entry;
    entry.Own = true;
    entry.Paint = paint;
    entry.PaintRect = paintRect;
    return MakeDC(window, entry);
  }
  own->Paint = paint;
  own->PaintRect = paintRect;
  const PLACEMENT placement = PlacementOf(window, *own);
  GDI::RetargetSurfaceDC(own->Dc, &Top(window).Top->Surface, placement.Origin, placement.Clip);
  // When the DC is still open from an earlier call, learning goes on. Starting again would
  // overwrite the saved dirty rectangle and lose it.
  if (!own->Open) {
    own->Open = true;
    StartLearning(window, *own);
  }
  return own->Dc;
}

// Children are not clipped out of a WS_CLIPCHILDREN parent's drawing; they are repainted over
// whatever the parent drew instead, which looks the same once painting is done.
void RepaintChildrenUnder(const WINDOW_DC& entry) {
  WINDOW* window = Find(entry.Window);
  if (!window || !(window->Style & WS_CLIPCHILDREN)) return;
  GDI::PIXEL_SURFACE& surface = Top(*window).Top->Surface;
  // Read before the merge below, while the surface's dirty rectangle still holds only what was
  // drawn since StartLearning.
  RECT drawn = surface.HasDirty ? surface.Dirty : RECT{0, 0, 0, 0};
  if (entry.HadDirtyAtStart) {
    surface.Dirty =
        surface.HasDirty ? Union(surface.Dirty, entry.DirtyAtStart) : entry.DirtyAtStart;
    surface.HasDirty = true;
  }
  if (IsEmpty(drawn)) return;
  POINT origin = ClientOriginInTop(*window);
  // Child rectangles are relative to the parent's client area, so the drawn area is brought there
  // from the surface. With the origin at (10, 20), {30, 40, 50, 60} becomes {20, 20, 40, 40}.
  drawn = Offset(drawn, -origin.x, -origin.y);
  std::vector<HWND> children = window->Children;
  for (HWND child : children) {
    WINDOW* c = Find(child);
    if (c && (c->Style & WS_VISIBLE) && !IsEmpty(Intersect(c->Rect, drawn))) {
      InvalidateWhole(*c, true);
    }
  }
}

// The count goes up only when a window goes from no update to some, and ForgetUpdate takes it down
// again. TakePaint relies on the count, so HasUpdate must not be changed without it.
void AddUpdate(WINDOW& window, const RECT& area, bool erase) {
  if (!window.HasUpdate) {
    window.HasUpdate = true;
    window.Update = area;
    ++State().WindowsToPaint;
  } else {
    // The update is one rectangle and not a true region. {0, 0, 10, 10} joined with {50, 50, 60,
    // 60} becomes {0, 0, 60, 60}, which also repaints the space between them.
    window.Update = Union(window.Update, area);
  }
  window.EraseUpdate = window.EraseUpdate || erase;
}

void InvalidateArea(WINDOW& window, const RECT& area, bool erase) {
  if (IsEmpty(area)) return;
  AddUpdate(window, area, erase);
  // The update stops at a WS_CLIPCHILDREN parent. If its drawing then crosses a child,
  // RepaintChildrenUnder invalidates that child when the DC is released.
  if (window.Style & WS_CLIPCHILDREN) return;
  for (HWND child : window.Children) {
    WINDOW* c = Find(child);
    if (!c || !(c->Style & WS_VISIBLE)) continue;
    RECT overlap = Intersect(area, c->Rect);
    if (IsEmpty(overlap)) continue;
    RECT frame = FrameOf(*c);
    // From the parent's client coordinates to the child's. For a child at {20, 20, 120, 70} with a
    // frame of 2, the area {0, 0, 60, 40} overlaps in {20, 20, 60, 40}, which becomes {-2, -2, 38,
    // 18}, grows to {-4, -4, 40, 20} and is cut to {0, 0, 40, 20}.
    RECT local = Offset(overlap, -(c->Rect.left + frame.left), -(c->Rect.top + frame.top));
    local = {local.left - frame.left, local.top - frame.top, local.right + frame.right,
             local.bottom + frame.bottom};
    SIZE size = ClientSize(*c);
    InvalidateArea(*c, Intersect(local, {0, 0, size.cx, size.cy}), erase);
  }
}

void PaintNow(HWND handle) {
  WINDOW* window = Find(handle);
  if (!window || !IsEffectivelyVisible(*window)) return;
  if (window->HasUpdate) {
    MSG paint{handle, WM_PAINT, 0, 0, Now(), State().Cursor};
    // Goes through DispatchMessageA and not straight to Send, so that a handler which ignores its
    // update has it validated here too.
    DispatchMessageA(&paint);
  }
  // The handler may have destroyed the window. The children are then copied, since painting one
  // may add or remove others while the loop runs.
  if (!(window = Find(handle))) return;
  std::vector<HWND> children = window->Children;
  for (HWND child : children) PaintNow(child);
}

}  // namespace

void InvalidateWhole(WINDOW& window, bool erase) {
  InvalidateRect(window.Handle, nullptr, erase ? TRUE : FALSE);
}

// Invalidating a WS_CLIPCHILDREN window does not reach its children, so the visible ones are
// walked here one by one. Updates are not recorded for hidden windows, so call this once the
// window is visible.
void InvalidateComingIntoView(WINDOW& window) {
  InvalidateWhole(window, true);
  for (HWND child : window.Children) {
    WINDOW* c = Find(child);
    if (c && (c->Style & WS_VISIBLE)) InvalidateComingIntoView(*c);
  }
}

void ForgetUpdate(WINDOW& window) {
  if (!window.HasUpdate) return;
  window.HasUpdate = false;
  window.EraseUpdate = false;
  window.Update = {};
  --State().WindowsToPaint;
}

// Hidden children are included, so that no window in the branch remains in the WindowsToPaint
// count.
void ForgetUpdateBelow(WINDOW& window) {
  ForgetUpdate(window);
  for (HWND child : window.Children) {
    if (WINDOW* c = Find(child)) ForgetUpdateBelow(*c);
  }
}

void ResizeSurface(WINDOW& top) {
  TOP_LEVEL& level = *top.Top;
  if (!(top.Style & WS_VISIBLE) || !Driver().ShowsWindowPixels()) {
    if (!level.Pixels.Data()) return;
    // A window that is hidden, or whose pixels the driver does not show, gives its memory back.
    // DCs still open are retargeted so that they do not go on with the old size and clip.
    level.Pixels = GDI::PIXEL_MEMORY();
    level.Surface = GDI::PIXEL_SURFACE();
    RetargetDCs(top);
    return;
  }
  SIZE size = ClientSize(top);
  if (size.cx == level.Surface.Width && size.cy == level.Surface.Height && level.Pixels.Data()) {
    return;
  }
  GDI::PIXEL_MEMORY pixels;
  // At least one pixel is allocated, so Data() is not null for an empty window and the size check
  // above can recognise it. On failure the exception leaves before the old surface has been
  // touched.
  if (!pixels.Allocate(std::max<std::size_t>(1, std::size_t(size.cx) * std::size_t(size.cy)))) {
    throw std::bad_alloc();
  }
  int keepWidth = std::min<int>(size.cx, level.Surface.Width);
  int keepHeight = std::min<int>(size.cy, level.Surface.Height);
  // Copied row by row because the stride changes with the width. When going from 100 to 120 pixels
  // wide, row 1 moves from offset 100 to offset 120.
  for (int y = 0; y < keepHeight; ++y) {
    std::copy_n(level.Pixels.Data() + std::size_t(y) * level.Surface.Width, keepWidth,
                pixels.Data() + std::size_t(y) * size.cx);
  }
  level.Pixels = std::move(pixels);
  level.Surface.Pixels = level.Pixels.Data();
  level.Surface.Width = size.cx;
  level.Surface.Height = size.cy;
  level.Surface.Stride = size.cx;
  // The size must be set first, as both calls read it: one to mark the full new area, the other to
  // clip the DCs to it.
  MarkAllDirty(top);
  RetargetDCs(top);
}

void MarkAllDirty(WINDOW& top) {
  top.Top->Surface.Dirty = {0, 0, top.Top->Surface.Width, top.Top->Surface.Height};
  top.Top->Surface.HasDirty = true;
}

void RetargetDCs(WINDOW& top) {
  for (const WINDOW_DC& entry : Dcs()) {
    WINDOW* window = Find(entry.Window);
    // Child windows draw on the surface of their top-level window, so DCs of the whole tree are
    // placed again, not just those of the top window.
    if (!window || &Top(*window) != &top) continue;
    PLACEMENT placement = PlacementOf(*window, entry);
    GDI::RetargetSurfaceDC(entry.Dc, &top.Top->Surface, placement.Origin, placement.Clip);
  }
}

// ReleaseDC keeps a CS_OWNDC window's own DC alive, so this call is what deletes it, along with
// others the window still has open.
void ReleaseDCsOf(HWND window) {
  auto& dcs = Dcs();
  for (auto entry = dcs.begin(); entry != dcs.end();) {
    if (entry->Window == window) {
      DeleteDC(entry->Dc);
      entry = dcs.erase(entry);
    } else {
      ++entry;
    }
  }
}

void PresentDirty() {
  for (HWND handle : State().TopLevels) {
    WINDOW* window = Find(handle);
    // A skipped window keeps its dirty rectangle, so the drawing is presented later, once it has a
    // native window and is visible.
    if (!window || !window->Top->Native || !(window->Style & WS_VISIBLE)) continue;
    GDI::PIXEL_SURFACE& surface = window->Top->Surface;
    if (!surface.HasDirty) continue;
    // Cut to the surface, because the driver reads pixels inside this rectangle and must not be
    // sent past the end of the memory.
    RECT dirty = Intersect(surface.Dirty, {0, 0, surface.Width, surface.Height});
    surface.HasDirty = false;
    surface.Dirty = {};
    if (IsEmpty(dirty)) continue;
    Driver().Present(window->Top->Native, surface.Pixels, surface.Width, surface.Height,
                     surface.Stride, dirty);
  }
}

}  // namespace PLATFORM::USER

using namespace PLATFORM;
using namespace PLATFORM::USER;

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
  if (!handle) {
    std::vector<HWND> tops = State().TopLevels;
    for (HWND top : tops) InvalidateRect(top, nullptr, erase);
    return TRUE;
  }
  WINDOW* window = Find(handle);
  if (!window) return FALSE;
  // This counts as success although nothing is recorded. The window has to be invalidated again
  // when it becomes visible.
  if (!IsEffectivelyVisible(*window)) return TRUE;
  SIZE size = ClientSize(*window);
  RECT client{0, 0, size.cx, size.cy};
  InvalidateArea(*window, rect ? Intersect(*rect, client) : client, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND handle, const RECT* rect) {
  WINDOW* window = Find(handle);
  if (!window) return FALSE;
  window->Validated = true;
  if (!window->HasUpdate) return TRUE;
  // The update is dropped only if the rectangle covers all of it. With an update of {0, 0, 100,
  // 100}, validating {0, 0, 50, 100} leaves the full update, since one rectangle is kept and not
  // the remainder.
  if (!rect || SameRect(Union(*rect, window->Update), *rect)) ForgetUpdate(*window);
  return TRUE;
}

// Paints at once, without waiting for the queue to run empty, and goes on to the children. Windows
// without an update get no WM_PAINT.
BOOL UpdateWindow(HWND handle) {
  if (!Find(handle)) return FALSE;
  PaintNow(handle);
  return TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
  WINDOW* window = Find(handle);
  if (!window || !paint) return nullptr;
  *paint = PAINTSTRUCT{};
  WINDOW_DC entry;
  entry.Paint = true;
  // Saved before ForgetUpdate clears it. Clearing before the handler draws means that an
  // invalidation during painting starts a new update. With no update the rectangle is empty and
  // drawing is clipped away.
  entry.PaintRect = window->HasUpdate ? window->Update : RECT{0, 0, 0, 0};
  bool erase = window->EraseUpdate;
  ForgetUpdate(*window);
  window->Validated = true;
  HDC dc = OwnsDC(*window) ? TakeOwnDC(*window, true, entry.PaintRect) : MakeDC(*window, entry);
  paint->hdc = dc;
  paint->rcPaint = entry.PaintRect;
  // Erasing uses the paint DC, so it is clipped to the update rectangle. A handler answering 0 did
  // not erase, and fErase passes that on to the painter.
  if (erase && dc) paint->fErase = Send(handle, WM_ERASEBKGND, WPARAM(dc), 0) == 0;
  return dc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(handle, paint->hdc);
  return TRUE;
}

HDC GetDC(HWND handle) {
  // No window means a memory DC that is not in the list. ReleaseDC with a null handle deletes it.
  if (!handle) return CreateCompatibleDC(nullptr);
  WINDOW* window = Find(handle);
  if (!window) return nullptr;
  return OwnsDC(*window) ? TakeOwnDC(*window, false, {}) : MakeDC(*window, WINDOW_DC{});
}

HDC GetWindowDC(HWND handle) {
  if (!handle) return CreateCompatibleDC(nullptr);
  WINDOW* window = Find(handle);
  if (!window) return nullptr;
  WINDOW_DC entry;
  entry.Whole = true;
  // A new DC even for a CS_OWNDC window, so its own DC keeps its client placement.
  return MakeDC(*window, entry);
}

int ReleaseDC(HWND handle, HDC dc) {
  if (!dc) return 0;
  auto& dcs = Dcs();
  auto found = std::find_if(dcs.begin(), dcs.end(), [&](const WINDOW_DC& e) { return e.Dc == dc; });
  // A DC not found in the list is deleted only when no window was named, which matches what GetDC
  // and GetWindowDC give for a null handle.
  if (found == dcs.end()) return !handle && DeleteDC(dc) ? 1 : 0;
  if (found->Own) {
    // A window's own DC stays, unclipped from the update rectangle again.
    const WINDOW_DC entry = *found;
    found->Open = false;
    found->Paint = false;
    if (WINDOW* window = Find(found->Window)) {
      const PLACEMENT placement = PlacementOf(*window, *found);
      GDI::RetargetSurfaceDC(dc, &Top(*window).Top->Surface, placement.Origin, placement.Clip);
    }
    if (entry.Open) RepaintChildrenUnder(entry);
    return 1;
  }
  WINDOW_DC entry = *found;
  dcs.erase(found);
  DeleteDC(dc);
  // Comes last, once the DC is gone, and works on the copy because the list entry has been erased.
  // It puts back the saved dirty area and invalidates the children that were drawn over.
  RepaintChildrenUnder(entry);
  return 1;
}
