/*
 * Turns a content range into the geometry of a scroll bar, and that geometry into hit tests and
 * drawing. SetRange stores clamped values; lengths and offsets are worked out from them and the
 * placed rectangle on each call, so no stored layout can go stale. HitTest and Draw both take the
 * parts from PartRect, which keeps clicks and picture in step.
 */
#include <platform/controls/look.h>
#include <platform/controls/scroll_bar.h>

#include <algorithm>

namespace PLATFORM::CONTROLS {
namespace {

constexpr int MIN_THUMB = 8;

COLORREF TrackColour() {
  COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  // Each sum is halved as an int before the cast to BYTE, so 192 and 255 give 223 without
  // wrapping.
  return RGB(BYTE((GetRValue(face) + GetRValue(light)) / 2),
             BYTE((GetGValue(face) + GetGValue(light)) / 2),
             BYTE((GetBValue(face) + GetBValue(light)) / 2));
}

}  // namespace

void SCROLL_BAR::SetRange(int total, int page, int position) {
  Total_ = std::max(0, total);
  Page_ = std::max(1, page);
  // Clamped last because MaxPosition reads the two fields just set: total 100, page 30 and
  // position 90 give 70.
  Position_ = std::clamp(position, 0, MaxPosition());
}

int SCROLL_BAR::Length() const {
  return Vertical_ ? Rect_.bottom - Rect_.top : Rect_.right - Rect_.left;
}

int SCROLL_BAR::Thickness() const {
  return Vertical_ ? Rect_.right - Rect_.left : Rect_.bottom - Rect_.top;
}

// On a short bar each arrow gets at most half, so the two never overlap: thickness 16 and length
// 20 give arrows of 10 and no track.
int SCROLL_BAR::ArrowLength() const { return std::max(0, std::min(Thickness(), Length() / 2)); }

int SCROLL_BAR::ThumbLength() const {
  // Zero stands for no thumb. The size test also keeps the clamp's lower bound from passing its
  // upper one.
  if (!Enabled() || TrackLength() < MIN_THUMB) return 0;
  // A track of 100, page 30 and total 300 give 10; total 3000 gives 1, raised to 8.
  long long length = (long long)TrackLength() * Page_ / std::max(1, Total_);
  return int(std::clamp<long long>(length, MIN_THUMB, TrackLength()));
}

int SCROLL_BAR::ThumbOffset() const {
  int room = TrackLength() - ThumbLength();
  if (MaxPosition() == 0 || room <= 0) return 0;
  return int((long long)room * Position_ / MaxPosition());
}

int SCROLL_BAR::PositionForThumbOffset(int offset) const {
  int room = TrackLength() - ThumbLength();
  if (room <= 0) return 0;
  offset = std::clamp(offset, 0, room);
  // Adding half of room rounds to the nearest position, while ThumbOffset rounds down: with room
  // 90 and MaxPosition 100, offset 5 gives position 6, which maps back to offset 5.
  return int(((long long)offset * MaxPosition() + room / 2) / room);
}

RECT SCROLL_BAR::Span(int from, int to) const {
  if (Vertical_) return {Rect_.left, Rect_.top + from, Rect_.right, Rect_.top + to};
  return {Rect_.left + from, Rect_.top, Rect_.left + to, Rect_.bottom};
}

RECT SCROLL_BAR::PartRect(SCROLL_PART part) const {
  int arrow = ArrowLength(), thumbStart = arrow + ThumbOffset();
  int thumbEnd = thumbStart + ThumbLength();
  switch (part) {
    case SCROLL_PART::ARROW_BACK: return Span(0, arrow);
    case SCROLL_PART::ARROW_FORWARD: return Span(Length() - arrow, Length());
    // Without a thumb, this part and both page parts are empty rectangles, even where some track
    // remains.
    case SCROLL_PART::THUMB: return ThumbLength() ? Span(thumbStart, thumbEnd) : RECT{};
    case SCROLL_PART::PAGE_BACK: return ThumbLength() ? Span(arrow, thumbStart) : RECT{};
    case SCROLL_PART::PAGE_FORWARD:
      return ThumbLength() ? Span(thumbEnd, Length() - arrow) : RECT{};
    case SCROLL_PART::NONE: break;
  }
  return {};
}

SCROLL_PART SCROLL_BAR::HitTest(POINT point) const {
  if (!Contains(Rect_, point)) return SCROLL_PART::NONE;
  for (SCROLL_PART part : {SCROLL_PART::ARROW_BACK, SCROLL_PART::ARROW_FORWARD, SCROLL_PART::THUMB,
                           SCROLL_PART::PAGE_BACK, SCROLL_PART::PAGE_FORWARD}) {
    if (Contains(PartRect(part), point)) return part;
  }
  return SCROLL_PART::NONE;
}

void SCROLL_BAR::DrawArrow(HDC dc, const RECT& rect, bool forward, bool pressed) const {
  FillSystem(dc, rect, COLOR_BTNFACE);
  if (pressed) {
    DrawFrame(dc, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  } else {
    DrawRaised(dc, rect);
  }
  int size = std::max(2, std::min(rect.right - rect.left, rect.bottom - rect.top) / 4);
  int shift = pressed ? 1 : 0;
  int cx = (rect.left + rect.right) / 2 + shift, cy = (rect.top + rect.bottom) / 2 + shift;
  COLORREF ink = GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // A filled triangle, one row (or column) at a time, the tip pointing the scrolling way.
  for (int i = 0; i < size; ++i) {
    // Backward arrows widen from the tip and forward ones narrow to it: size 4 gives widths 1, 3,
    // 5, 7 or the reverse.
    int reach = forward ? size - 1 - i : i;
    if (Vertical_) {
      int row = cy - size / 2 + i;
      FillSolid(dc, {cx - reach, row, cx + reach + 1, row + 1}, ink);
    } else {
      int column = cx - size / 2 + i;
      FillSolid(dc, {column, cy - reach, column + 1, cy + reach + 1}, ink);
    }
  }
}

void SCROLL_BAR::Draw(HDC dc, SCROLL_PART pressed) const {
  if (Length() <= 0 || Thickness() <= 0) return;
  DrawArrow(dc, PartRect(SCROLL_PART::ARROW_BACK), false, pressed == SCROLL_PART::ARROW_BACK);
  DrawArrow(dc, PartRect(SCROLL_PART::ARROW_FORWARD), true, pressed == SCROLL_PART::ARROW_FORWARD);
  RECT track = Span(ArrowLength(), Length() - ArrowLength());
  FillSolid(dc, track, TrackColour());
  if (!ThumbLength()) return;
  for (SCROLL_PART page : {SCROLL_PART::PAGE_BACK, SCROLL_PART::PAGE_FORWARD}) {
    if (pressed == page) FillSystem(dc, PartRect(page), COLOR_3DDKSHADOW);
  }
  RECT thumb = PartRect(SCROLL_PART::THUMB);
  FillSystem(dc, thumb, COLOR_BTNFACE);
  DrawRaised(dc, thumb);
}

}  // namespace PLATFORM::CONTROLS
