// A classic scroll bar drawn inside a control: two arrow buttons, the track and a thumb whose
// length shows the visible part. Positions run 0..MaxPosition(); Page is what one view shows.
#pragma once

#include <platform/win32.h>

namespace PLATFORM::CONTROLS {

enum class SCROLL_PART { NONE, ARROW_BACK, PAGE_BACK, THUMB, PAGE_FORWARD, ARROW_FORWARD };

class SCROLL_BAR {
 public:
  explicit SCROLL_BAR(bool vertical) : Vertical_(vertical) {}

  bool Vertical() const { return Vertical_; }
  const RECT& Rect() const { return Rect_; }
  void Place(const RECT& rect) { Rect_ = rect; }
  // total: the extent of the content; page: the visible part of it; position: the first shown.
  void SetRange(int total, int page, int position);
  int Position() const { return Position_; }
  int Page() const { return Page_; }
  int MaxPosition() const { return Total_ > Page_ ? Total_ - Page_ : 0; }
  bool Enabled() const { return MaxPosition() > 0; }

  SCROLL_PART HitTest(POINT point) const;
  RECT PartRect(SCROLL_PART part) const;
  // The position that puts the thumb's leading edge `offset` pixels into the track.
  int PositionForThumbOffset(int offset) const;
  int ThumbOffset() const;  // the current leading edge of the thumb within the track
  int ArrowLength() const;  // where the track starts

  // pressed: the part held down with the mouse (drawn pushed in), or NONE.
  void Draw(HDC dc, SCROLL_PART pressed) const;

 private:
  int Length() const;     // along the bar
  int Thickness() const;  // across it
  int TrackLength() const { return Length() - 2 * ArrowLength(); }
  int ThumbLength() const;
  RECT Span(int from, int to) const;  // a slice along the bar, offsets from its start
  void DrawArrow(HDC dc, const RECT& rect, bool forward, bool pressed) const;

  bool Vertical_;
  RECT Rect_{};
  int Total_ = 0;
  int Page_ = 1;
  int Position_ = 0;
};

}  // namespace PLATFORM::CONTROLS
