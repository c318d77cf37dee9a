// Creating, retargeting and deleting DCs; selection, saved states, clipping and attributes.
#include <platform/gdi/device_context.h>
#include <platform/gdi/raster.h>
#include <platform/gdi/recording.h>
#include <platform/never_destroyed.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace PLATFORM::GDI {
namespace {

// Keeps the DCs in one store that is never destroyed and carries out the GDI calls that create,
// change and delete them. Both creation paths go through AddDc, which installs the stock pen,
// brush and font; a memory DC then gets the default bitmap, while a surface DC takes its surface,
// origin and clip from the caller. The calls find their DC through DcOf and return a failure value
// when there is none. Drawing code obtains a TARGET from DrawTarget or SourceTarget, which work
// out the clip afresh each time.
OBJECT_STORE<DEVICE_CONTEXT>& Dcs() {
  static NEVER_DESTROYED<OBJECT_STORE<DEVICE_CONTEXT>> store(HANDLE_KIND::DC);
  return *store;
}

// Pairs each handle with a copy of its object's value. The lookups are dereferenced unchecked, so
// the stock objects must be in their stores before the first DC is made.
DC_STATE DefaultState() {
  DC_STATE state;
  state.Pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  state.PenValue = *Pens().Find(state.Pen);
  state.Brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  state.BrushValue = *Brushes().Find(state.Brush);
  state.Font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  state.FontValue = *Fonts().Find(state.Font);
  return state;
}

// Overwrites whatever State the caller filled in; the other fields are kept.
HDC AddDc(DEVICE_CONTEXT dc) {
  dc.State = DefaultState();
  return ToHandle<HDC>(Dcs().Add(std::move(dc)));
}

// The old bitmap is released before the new one is marked, so reselecting the same bitmap leaves
// it marked. Stock bitmaps are never marked, which lets several memory DCs hold one at once.
void UseBitmap(DEVICE_CONTEXT& dc, HDC handle, HBITMAP bitmap, BITMAP_OBJECT& object) {
  if (BITMAP_OBJECT* previous = Bitmaps().Find(dc.Bitmap)) previous->SelectedInto = nullptr;
  if (!Bitmaps().IsStock(bitmap)) object.SelectedInto = handle;
  dc.Bitmap = bitmap;
  dc.Surface = &object.Surface;
  dc.BaseClip = BoundsOf(object.Surface);
}

HGDIOBJ SelectBitmap(DEVICE_CONTEXT& dc, HDC handle, HBITMAP bitmap) {
  BITMAP_OBJECT* object = Bitmaps().Find(bitmap);
  if (!object || !dc.Memory) return nullptr;
  // A bitmap belongs to one DC at a time, but selecting it again into its own DC succeeds.
  if (object->SelectedInto && object->SelectedInto != handle) return nullptr;
  RecordIncomplete(dc);
  HBITMAP previous = dc.Bitmap;
  UseBitmap(dc, handle, bitmap, *object);
  return previous;
}

// The lookup comes first, so a failure leaves both the handle and the copied value unchanged.
template <typename OBJECT, typename HANDLE_TYPE>
HGDIOBJ Exchange(OBJECT_STORE<OBJECT>& store, HGDIOBJ object, HANDLE_TYPE& handle,
                 OBJECT& value) {
  const OBJECT* found = store.Find(object);
  if (!found) return nullptr;
  HGDIOBJ previous = handle;
  handle = static_cast<HANDLE_TYPE>(object);
  value = *found;
  return previous;
}

}  // namespace

DEVICE_CONTEXT* DcOf(HDC dc) { return Dcs().Find(dc); }

bool TARGET::ClipRect(std::int64_t left, std::int64_t top, std::int64_t right,
                      std::int64_t bottom, RECT& clipped) const {
  left = std::max<std::int64_t>(left, Clip.left);
  top = std::max<std::int64_t>(top, Clip.top);
  right = std::min<std::int64_t>(right, Clip.right);
  bottom = std::min<std::int64_t>(bottom, Clip.bottom);
  if (left >= right || top >= bottom) return false;
  // Narrowing loses nothing: a non-empty result lies between the edges of Clip, which are ints.
  // With Clip spanning 0 to 100, a span of -5 to 20 becomes 0 to 20.
  clipped = {int(left), int(top), int(right), int(bottom)};
  return true;
}

void TARGET::Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                  std::uint32_t pixel) const {
  RECT r;
  if (!ClipRect(left, top, right, bottom, r)) return;
  FillPixels(*Surface, r, pixel);
  MarkDirty(*Surface, r);
}

bool DEVICE_CONTEXT::SourceTarget(TARGET& target) const {
  if (!Surface || !Surface->Pixels) return false;
  target.Surface = Surface;
  target.Origin = Origin;
  // A surface DC's BaseClip is stored as the caller gave it, so it is cut to the surface here.
  target.Clip = Intersect(BaseClip, BoundsOf(*Surface));
  return !IsEmpty(target.Clip);
}

bool DEVICE_CONTEXT::DrawTarget(TARGET& target) const {
  if (!SourceTarget(target)) return false;
  if (State.HasUserClip) {
    // The user clip is logical and moves with the origin: with origin (10, 20), a clip of 0, 0,
    // 50, 50 covers 10, 20, 60, 70 on the surface.
    target.Clip = Intersect(target.Clip, Offset(State.UserClip, Origin.x, Origin.y));
  }
  return !IsEmpty(target.Clip);
}

HDC CreateSurfaceDC(PIXEL_SURFACE* surface, POINT origin, RECT clip) {
  if (!surface) return nullptr;
  DEVICE_CONTEXT dc;
  dc.Surface = surface;
  dc.Origin = origin;
  dc.BaseClip = clip;
  return AddDc(std::move(dc));
}

// Pens, colours, the user clip and saved states survive retargeting. Memory DCs are refused
// because their surface comes from the selected bitmap.
bool RetargetSurfaceDC(HDC handle, PIXEL_SURFACE* surface, POINT origin, RECT clip) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc || dc->Memory || !surface) return false;
  dc->Surface = surface;
  dc->Origin = origin;
  dc->BaseClip = clip;
  return true;
}

PIXEL_SURFACE* SurfaceOf(HDC handle) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  return dc ? dc->Surface : nullptr;
}

}  // namespace PLATFORM::GDI

using namespace PLATFORM;
using namespace PLATFORM::GDI;

// `like` is only checked for validity; nothing is copied from it.
HDC CreateCompatibleDC(HDC like) {
  if (like && !DcOf(like)) return nullptr;
  DEVICE_CONTEXT dc;
  dc.Memory = true;
  HDC handle = AddDc(std::move(dc));
  if (DEVICE_CONTEXT* created = DcOf(handle)) {
    HBITMAP bitmap = DefaultBitmap();
    // The bitmap can be selected only after the DC is stored, because UseBitmap needs its handle.
    UseBitmap(*created, handle, bitmap, *Bitmaps().Find(bitmap));
  }
  return handle;
}

BOOL DeleteDC(HDC handle) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return FALSE;
  if (BITMAP_OBJECT* bitmap = Bitmaps().Find(dc->Bitmap)) {
    // Frees the bitmap for selection into another DC; this must precede Remove, which ends the use
    // of `dc`.
    if (bitmap->SelectedInto == handle) bitmap->SelectedInto = nullptr;
  }
  return Dcs().Remove(handle);
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return nullptr;
  DC_STATE& state = dc->State;
  switch (KindOfHandle(reinterpret_cast<std::uintptr_t>(object))) {
    case HANDLE_KIND::PEN:
      return Exchange(Pens(), object, state.Pen, state.PenValue);
    case HANDLE_KIND::BRUSH:
      return Exchange(Brushes(), object, state.Brush, state.BrushValue);
    case HANDLE_KIND::FONT:
      return Exchange(Fonts(), object, state.Font, state.FontValue);
    case HANDLE_KIND::BITMAP:
      return SelectBitmap(*dc, handle, static_cast<HBITMAP>(object));
    default:
      return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return dc->State.Pen;
    case OBJ_BRUSH:
      return dc->State.Brush;
    case OBJ_FONT:
      return dc->State.Font;
    case OBJ_BITMAP:
      // Null for a surface DC, which never has a bitmap selected.
      return dc->Bitmap;
    default:
      return nullptr;
  }
}

int SaveDC(HDC handle) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return 0;
  dc->Saved.push_back(dc->State);
  return int(dc->Saved.size());
}

// A positive level restores that SaveDC's state; a negative one counts back from the latest.
BOOL RestoreDC(HDC handle, int saved) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return FALSE;
  auto depth = std::int64_t(dc->Saved.size());
  // With three saved states, -1 gives level 3 and -3 gives level 1; 0 stays 0 and is rejected
  // below.
  std::int64_t level = saved < 0 ? depth + 1 + saved : saved;
  if (level < 1 || level > depth) return FALSE;
  dc->State = dc->Saved[std::size_t(level - 1)];
  // Drops the restored level and all later ones: restoring level 2 of 3 leaves one saved state.
  dc->Saved.resize(std::size_t(level - 1));
  return TRUE;
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return ERROR_REGION;
  DC_STATE& state = dc->State;
  RECT r{left, top, right, bottom};
  // Without a user clip, the rectangle is taken as it is, since intersecting with the empty
  // default would clip everything away.
  state.UserClip = state.HasUserClip ? Intersect(state.UserClip, r) : r;
  state.HasUserClip = true;
  TARGET target;
  return dc->DrawTarget(target) ? SIMPLEREGION : NULLREGION;
}

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->State.Position;
  dc->State.Position = {x, y};
  return TRUE;
}

COLORREF SetBkColor(HDC handle, COLORREF colour) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return CLR_INVALID;
  // The mask clears the top byte, so a stored colour can never equal CLR_INVALID, the failure
  // result.
  return std::exchange(dc->State.BackColour, colour & 0xFFFFFF);
}

COLORREF SetTextColor(HDC handle, COLORREF colour) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->State.TextColour, colour & 0xFFFFFF);
}

int SetBkMode(HDC handle, int mode) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  return std::exchange(dc->State.BackMode, mode);
}

int SetStretchBltMode(HDC handle, int mode) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  // Accepted modes are non-zero, so a result of 0 always means failure.
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(dc->State.StretchMode, mode);
}

int GetStretchBltMode(HDC handle) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  return dc ? dc->State.StretchMode : 0;
}
