// The edit control's picture: layout, measuring, scrolling, its scroll bars and painting.
#include <platform/controls/edit.h>

#include <algorithm>

namespace PLATFORM::CONTROLS {
namespace {

constexpr UINT REPEAT_FIRST_MS = 400;
constexpr UINT REPEAT_NEXT_MS = 50;
constexpr int MARGIN_LEFT = 2;
constexpr int MARGIN_RIGHT = 2;
constexpr int MARGIN_TOP = 1;
constexpr int TAB_CHARS = 8;
constexpr int CARET_WIDTH = 1;
constexpr int WHEEL_LINES = 3;

// The result still includes the first arrow, so callers subtract ArrowLength() to get an offset
// within the track.
int Along(const SCROLL_BAR& bar, POINT point) {
  return bar.Vertical() ? point.y - bar.Rect().top : point.x - bar.Rect().left;
}

}  // namespace

void EDIT::Layout() {
  RECT client{};
  GetClientRect(Window_, &client);
  DWORD style = Style();
  HasVBar_ = MultiLine() && (style & WS_VSCROLL);
  HasHBar_ = MultiLine() && (style & WS_HSCROLL);
  int barWidth = HasVBar_ ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  int barHeight = HasHBar_ ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  // In a client area narrower than a bar, the bar shrinks to fit instead of starting at a negative
  // coordinate.
  barWidth = std::min<int>(barWidth, client.right);
  barHeight = std::min<int>(barHeight, client.bottom);
  VBar_.Place(HasVBar_ ? RECT{client.right - barWidth, 0, client.right, client.bottom - barHeight}
                       : RECT{});
  HBar_.Place(HasHBar_ ? RECT{0, client.bottom - barHeight, client.right - barWidth, client.bottom}
                       : RECT{});
  RECT area{MARGIN_LEFT, MARGIN_TOP, client.right - barWidth - MARGIN_RIGHT,
            client.bottom - barHeight};
  // A single line is centred: a client 25 high with 13-pixel lines puts it at y = 6. When the
  // client is lower than a line, the top stays at 0 and the area reaches past the client, so the
  // line keeps its full height.
  if (!MultiLine()) {
    area.top = std::max(0, (int(client.bottom) - LineHeight_) / 2);
    area.bottom = std::max<int>(area.top + LineHeight_, client.bottom);
  }
  // Margins and bars can use up more than a tiny client has; the area then becomes empty but never
  // inverted.
  area.right = std::max(area.left, area.right);
  area.bottom = std::max(area.top, area.bottom);
  TextArea_ = area;
}

// Counts whole lines, and at least one, so that paging moves even in a tiny window. Compose draws
// one line more for the partly visible one.
int EDIT::VisibleLines() const {
  return std::max(1, int(TextArea_.bottom - TextArea_.top) / std::max(1, LineHeight_));
}

// Widths are cached by code point alone, so the entries hold just for the font they were measured
// with.
int EDIT::Advance(char32_t codePoint) {
  auto found = Advances_.find(codePoint);
  if (found != Advances_.end()) return found->second;
  char16_t units[2];
  int count = 1;
  if (codePoint >= 0x10000) {
    // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
    // give 0xD83D and lower bits 0x200 give 0xDE00.
    units[0] = char16_t(0xD800 + ((codePoint - 0x10000) >> 10));
    units[1] = char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = char16_t(codePoint);
  }
  SIZE size{0, 0};
  if (HDC dc = Buffer_.Dc()) {
    SELECTION selected(dc, Font_ ? Font_ : DefaultFont());
    GetTextExtentPoint32W(dc, units, count, &size);
  }
  Advances_.emplace(codePoint, size.cx);
  return size.cx;
}

// Moves over one character and returns its right edge; `position` must lie inside the text. `x`
// counts from the start of the line, not of the view, so tab stops stay put when the view scrolls
// sideways.
int EDIT::Step(int position, int x, int* next) {
  const std::u16string& text = Text_.Text();
  char16_t unit = text[std::size_t(position)];
  *next = position + 1;
  if (unit == u'\t') {
    int tab = TAB_CHARS * AveCharWidth_;
    // With 64-pixel tabs, x = 70 goes to 128, and so does x = 64: a tab on a stop moves to the
    // next one and is never empty.
    return (x / tab + 1) * tab;
  }
  // A proper pair is measured and passed as one character; a lone surrogate falls through and
  // counts as a single unit.
  if (IsHighSurrogate(unit) && position + 1 < Text_.Length() &&
      IsLowSurrogate(text[position + 1])) {
    *next = position + 2;
    return x + Advance(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[position + 1] - 0xDC00));
  }
  return x + Advance(unit);
}

// Sums the advances from the line's start, since tabs make a width depend on what precedes it. A
// position beyond the line's text is clamped to its end.
int EDIT::UnitX(int line, int position) {
  const EDIT_LINE& info = Text_.Line(line);
  int end = std::clamp(position, info.Start, info.Start + info.Length);
  int x = 0;
  for (int i = info.Start; i < end;) x = Step(i, x, &i);
  return x;
}

int EDIT::PositionAtX(int line, int x) {
  const EDIT_LINE& info = Text_.Line(line);
  int end = info.Start + info.Length;
  int position = info.Start, left = 0;
  while (position < end) {
    int next = 0;
    int right = Step(position, left, &next);
    // The nearer edge wins: for a character from 10 to 18 the middle is 14, so x = 13 gives the
    // position before it and x = 14 goes on to the next.
    if (x < (left + right + 1) / 2) return position;
    position = next;
    left = right;
  }
  return end;
}

int EDIT::PositionAt(POINT point) {
  int row = point.y - TextArea_.top;
  // Division rounds towards zero, so a point just above the text would land on the first visible
  // line; the explicit -1 picks the line above it.
  int line = MultiLine() ? FirstLine_ + (row < 0 ? -1 : row / std::max(1, LineHeight_)) : 0;
  line = std::clamp(line, 0, Text_.LineCount() - 1);
  return PositionAtX(line, point.x - TextArea_.left + ScrollX_);
}

int EDIT::LineTop(int line) const { return TextArea_.top + (line - FirstLine_) * LineHeight_; }

int EDIT::MaxLineWidth() {
  // A negative MaxWidth_ means not measured yet. Measuring walks the whole text, so the result is
  // kept; 0 is a valid width for empty text.
  if (MaxWidth_ >= 0) return MaxWidth_;
  int widest = 0;
  for (int line = 0; line < Text_.LineCount(); ++line) {
    widest = std::max(widest, UnitX(line, Text_.LineEnd(line)));
  }
  MaxWidth_ = widest;
  return widest;
}

// Callers may pass targets out of range, because the clamping is done here. With 100 lines and 20
// visible, the first line stops at 80.
void EDIT::SetScroll(int firstLine, int scrollX) {
  int lastFirst = std::max(0, Text_.LineCount() - VisibleLines());
  firstLine = MultiLine() ? std::clamp(firstLine, 0, lastFirst) : 0;
  int width = TextArea_.right - TextArea_.left;
  // The caret's width is added so that a caret behind the last character of the widest line can
  // still be scrolled into view.
  int room = std::max(0, MaxLineWidth() + CARET_WIDTH - width);
  scrollX = std::clamp(scrollX, 0, room);
  if (firstLine == FirstLine_ && scrollX == ScrollX_) return;
  FirstLine_ = firstLine;
  ScrollX_ = scrollX;
  Invalidate();
}

// Pulls the old position back into range after the text or the area has shrunk.
void EDIT::ClampScroll() { SetScroll(FirstLine_, ScrollX_); }

void EDIT::ScrollCaretIntoView() {
  int line = Text_.LineOf(Caret_);
  int first = FirstLine_;
  if (line < first) first = line;
  if (line >= first + VisibleLines()) first = line - VisibleLines() + 1;
  int x = UnitX(line, Caret_);
  int width = std::max(1, int(TextArea_.right - TextArea_.left));
  int scrollX = ScrollX_;
  // Sideways the view jumps a quarter of its width further than needed, so that it doesn't scroll
  // at each character. With width 200 and no scroll, a caret at x = 200 gives 201 - 200 + 50 = 51.
  // SetScroll trims this where the text ends.
  if (x < scrollX) scrollX = std::max(0, x - width / 4);
  if (x + CARET_WIDTH > scrollX + width) scrollX = x + CARET_WIDTH - width + width / 4;
  SetScroll(first, scrollX);
}

// Vertical positions count lines and horizontal ones pixels, thumbPosition included.
void EDIT::ScrollBy(bool vertical, WORD code, int thumbPosition, bool notify) {
  int line = vertical ? 1 : AveCharWidth_;
  int page = vertical ? VisibleLines() : std::max(1, int(TextArea_.right - TextArea_.left));
  int now = vertical ? FirstLine_ : ScrollX_;
  int target = now;
  switch (code) {
    case SB_LINEUP: target = now - line; break;
    case SB_LINEDOWN: target = now + line; break;
    case SB_PAGEUP: target = now - page; break;
    case SB_PAGEDOWN: target = now + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = thumbPosition; break;
    case SB_TOP: target = 0; break;
    // Relies on SetScroll to cut this down to the last valid position.
    case SB_BOTTOM: target = 0x7FFFFFFF; break;
    default: return;
  }
  if (vertical) {
    SetScroll(target, ScrollX_);
  } else {
    SetScroll(FirstLine_, target);
  }
  if (notify) Notify(vertical ? EN_VSCROLL : EN_HSCROLL);
}

void EDIT::OnWheel(int delta) {
  // Small deltas add up until they make a notch: with a WHEEL_DELTA of 120, three deltas of 50
  // give one notch and leave 30. Negative deltas work the same way.
  WheelRest_ += delta;
  int notches = WheelRest_ / WHEEL_DELTA;
  WheelRest_ -= notches * WHEEL_DELTA;
  if (notches == 0) return;
  SetScroll(FirstLine_ - notches * WHEEL_LINES, ScrollX_);
  Notify(EN_VSCROLL);
}

// The bars hold their own copy of the range, so this must run before they are hit-tested, tracked
// or drawn. The horizontal total matches the limit in SetScroll.
void EDIT::UpdateBars() {
  if (HasVBar_) VBar_.SetRange(Text_.LineCount(), VisibleLines(), FirstLine_);
  if (HasHBar_) {
    HBar_.SetRange(MaxLineWidth() + CARET_WIDTH, TextArea_.right - TextArea_.left, ScrollX_);
  }
}

// ---- Mouse

SCROLL_BAR* EDIT::BarAt(POINT point) {
  if (HasVBar_ && Contains(VBar_.Rect(), point)) return &VBar_;
  if (HasHBar_ && Contains(HBar_.Rect(), point)) return &HBar_;
  return nullptr;
}

void EDIT::OnMouseDown(POINT point, bool shift) {
  if (GetFocus() != Window_) SetFocus(Window_);
  Mouse_ = point;
  if (SCROLL_BAR* bar = BarAt(point)) return PressBar(*bar, point);
  RECT client{};
  GetClientRect(Window_, &client);
  // The square where the two bars meet ignores clicks, while the margins around the text still
  // place the caret.
  bool corner = MultiLine() && !Contains(TextArea_, point) && Contains(client, point) &&
                point.y >= TextArea_.bottom;
  if (corner) return;
  MoveCaret(PositionAt(point), shift);
  Dragging_ = true;
  // Capture keeps the moves and the release coming when the mouse leaves the window.
  SetCapture(Window_);
}

// A double click selects the word under the mouse; on a scroll bar, or with Shift, it is a
// press like the first.
void EDIT::OnDoubleClick(POINT point, bool shift) {
  if (shift || BarAt(point)) return OnMouseDown(point, shift);
  if (GetFocus() != Window_) SetFocus(Window_);
  Mouse_ = point;
  auto [first, second] = Text_.WordAt(PositionAt(point));
  Select(first, second);
}

void EDIT::OnMouseMove(POINT point) {
  // Kept because the repeat timer's steps, RepeatBar and DragSelect, get no point of their own.
  Mouse_ = point;
  if (PressedBar_) {
    if (PressedPart_ == SCROLL_PART::THUMB) TrackThumb(point);
    return;
  }
  if (Dragging_) DragSelect();
}

// Extends the selection to the mouse; outside the text the view scrolls towards it, and a
// timer keeps it scrolling while the mouse is held there.
void EDIT::DragSelect() {
  bool above = Mouse_.y < TextArea_.top, below = Mouse_.y >= TextArea_.bottom;
  bool outside = above || below || Mouse_.x < TextArea_.left || Mouse_.x >= TextArea_.right;
  // Scrolling comes first, as PositionAt depends on FirstLine_; the selection then reaches the
  // newly shown lines.
  if (MultiLine() && (above || below)) SetScroll(FirstLine_ + (above ? -1 : 1), ScrollX_);
  MoveCaret(PositionAt(Mouse_), true);
  if (outside) {
    SetTimer(Window_, REPEAT_TIMER, REPEAT_NEXT_MS, nullptr);
  } else {
    KillTimer(Window_, REPEAT_TIMER);
  }
}

void EDIT::OnMouseUp() {
  if (PressedBar_) {
    // ReleaseBar clears PressedBar_, so the bar is remembered for the closing notification. That
    // call passes the current position and so moves nothing.
    SCROLL_BAR* bar = PressedBar_;
    bool thumb = PressedPart_ == SCROLL_PART::THUMB;
    ReleaseBar();
    if (thumb)
      ScrollBy(bar->Vertical(), SB_THUMBPOSITION, bar->Vertical() ? FirstLine_ : ScrollX_, true);
  }
  Dragging_ = false;
  KillTimer(Window_, REPEAT_TIMER);
  // The capture goes last, so that a message sent by ReleaseCapture finds no pressed bar and no
  // drag.
  if (GetCapture() == Window_) ReleaseCapture();
}

void EDIT::PressBar(SCROLL_BAR& bar, POINT point) {
  UpdateBars();
  SCROLL_PART part = bar.HitTest(point);
  if (part == SCROLL_PART::NONE || !bar.Enabled()) return;
  PressedBar_ = &bar;
  PressedPart_ = part;
  SetCapture(Window_);
  if (part == SCROLL_PART::THUMB) {
    // Remembers where inside the thumb it was gripped: 60 along the bar, less an arrow of 16 and a
    // thumb offset of 30, gives 14. In TrackThumb a mouse at 70 then asks for offset 40, so the
    // thumb doesn't jump.
    ThumbGrab_ = Along(bar, point) - bar.ArrowLength() - bar.ThumbOffset();
    Invalidate();
    return;
  }
  // Takes the first step at once. RepeatBar starts the timer at the short interval, so the longer
  // first delay must be set after it.
  RepeatBar();
  SetTimer(Window_, REPEAT_TIMER, REPEAT_FIRST_MS, nullptr);
}

void EDIT::RepeatBar() {
  if (Dragging_) return DragSelect();
  if (!PressedBar_ || PressedPart_ == SCROLL_PART::THUMB) return;
  UpdateBars();
  SetTimer(Window_, REPEAT_TIMER, REPEAT_NEXT_MS, nullptr);
  // Off the pressed part the scrolling pauses, but the timer runs on and resumes it when the mouse
  // returns. Paging also stops here once the thumb arrives under the mouse.
  if (PressedBar_->HitTest(Mouse_) != PressedPart_) return Invalidate();
  // Indexed by the value of SCROLL_PART, so the order must follow that enum. ScrollBy ignores
  // SB_ENDSCROLL.
  static constexpr WORD CODES[] = {SB_ENDSCROLL, SB_LINEUP,   SB_PAGEUP,
                                   SB_ENDSCROLL, SB_PAGEDOWN, SB_LINEDOWN};
  ScrollBy(PressedBar_->Vertical(), CODES[int(PressedPart_)], 0, true);
  Invalidate();
}

void EDIT::TrackThumb(POINT point) {
  SCROLL_BAR& bar = *PressedBar_;
  UpdateBars();
  int position = bar.PositionForThumbOffset(Along(bar, point) - bar.ArrowLength() - ThumbGrab_);
  ScrollBy(bar.Vertical(), SB_THUMBTRACK, position, true);
}

void EDIT::ReleaseBar() {
  if (!PressedBar_) return;
  PressedBar_ = nullptr;
  PressedPart_ = SCROLL_PART::NONE;
  KillTimer(Window_, REPEAT_TIMER);
  Invalidate();
}

// ---- Painting

void EDIT::Paint() {
  // Must be made even if nothing can be drawn: BeginPaint validates the window, and without it
  // WM_PAINT would keep coming.
  PAINT_SCOPE paint(Window_);
  PaintBorder();
  RECT client{};
  GetClientRect(Window_, &client);
  HDC buffer = Buffer_.Prepare(client.right, client.bottom);
  if (!paint.Dc()) return;
  // Without a buffer the control is drawn straight to the window.
  if (!buffer) return Compose(paint.Dc(), client);
  Compose(buffer, client);
  BitBlt(paint.Dc(), 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
}

void EDIT::PaintBorder() {
  DWORD exStyle = DWORD(GetWindowLongPtrW(Window_, GWL_EXSTYLE));
  if (!(exStyle & WS_EX_CLIENTEDGE) && !(Style() & WS_BORDER)) return;
  HDC dc = GetWindowDC(Window_);
  if (!dc) return;
  RECT window{};
  GetWindowRect(Window_, &window);
  // A window DC has its origin at the window's own corner, so the screen rectangle is shifted to
  // start at 0, 0.
  RECT outer{0, 0, window.right - window.left, window.bottom - window.top};
  if (exStyle & WS_EX_CLIENTEDGE) {
    DrawSunken(dc, outer);
  } else {
    DrawFrame(dc, outer, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOWTEXT));
  }
  ReleaseDC(Window_, dc);
}

void EDIT::Compose(HDC dc, const RECT& client) {
  bool white = Enabled() && !ReadOnly();
  RECT face{0, 0, HasVBar_ ? VBar_.Rect().left : client.right,
            HasHBar_ ? HBar_.Rect().top : client.bottom};
  FillSystem(dc, face, white ? COLOR_WINDOW : COLOR_BTNFACE);
  SELECTION font(dc, Font_ ? Font_ : DefaultFont());
  SetBkMode(dc, TRANSPARENT);
  // The clip must go before the bars are drawn, and it would otherwise stay in the buffer's DC for
  // the next paint.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, TextArea_.left, 0, TextArea_.right, face.bottom);
  int last = std::min(Text_.LineCount() - 1, FirstLine_ + VisibleLines());
  for (int line = FirstLine_; line <= last; ++line) DrawLine(dc, line, LineTop(line));
  if (Focused_ && CaretOn_) {
    int line = Text_.LineOf(Caret_);
    int x = TextArea_.left + UnitX(line, Caret_) - ScrollX_;
    FillSystem(dc, {x, LineTop(line), x + CARET_WIDTH, LineTop(line) + LineHeight_},
               COLOR_WINDOWTEXT);
  }
  RestoreDC(dc, saved);
  UpdateBars();
  if (HasVBar_) VBar_.Draw(dc, PressedBar_ == &VBar_ ? PressedPart_ : SCROLL_PART::NONE);
  if (HasHBar_) HBar_.Draw(dc, PressedBar_ == &HBar_ ? PressedPart_ : SCROLL_PART::NONE);
  if (HasVBar_ && HasHBar_) {
    FillSystem(dc, {VBar_.Rect().left, HBar_.Rect().top, client.right, client.bottom},
               COLOR_BTNFACE);
  }
}

void EDIT::DrawLine(HDC dc, int line, int y) {
  const EDIT_LINE& info = Text_.Line(line);
  const std::u16string& text = Text_.Text();
  const int width = TextArea_.right - TextArea_.left;
  const bool showSelection = Focused_ && SelMax() > SelMin();
  auto selected = [&](int position) {
    return showSelection && position >= SelMin() && position < SelMax();
  };
  int position = info.Start, end = info.Start + info.Length, x = 0;
  // Skip what lies left of the view, then draw runs that break at tabs and selection edges.
  while (position < end) {
    int next = 0;
    int right = Step(position, x, &next);
    // Stops at the first character reaching into the view. Scrolled by 20 with 8-pixel characters,
    // that is the one from 16 to 24; it is drawn from 4 pixels left of the area and clipped.
    if (right > ScrollX_) break;
    position = next;
    x = right;
  }
  while (position < end && x < ScrollX_ + width) {
    int runEnd = position, right = x;
    bool runSelected = selected(position);
    bool tab = text[std::size_t(position)] == u'\t';
    // Takes at least one character, so the outer loop always advances. A tab forms a run of its
    // own, which gets a highlight but no glyph.
    do {
      right = Step(runEnd, right, &runEnd);
    } while (!tab && runEnd < end && text[std::size_t(runEnd)] != u'\t' &&
             selected(runEnd) == runSelected && right < ScrollX_ + width);
    int left = TextArea_.left + x - ScrollX_;
    if (runSelected) {
      FillSystem(dc, {left, y, TextArea_.left + right - ScrollX_, y + LineHeight_},
                 COLOR_HIGHLIGHT);
    }
    if (!tab) DrawRun(dc, position, runEnd, left, y, runSelected);
    position = runEnd;
    x = right;
  }
}

// Expects the font and the transparent background that Compose has set. Grey for a disabled
// control wins over the selection colour.
void EDIT::DrawRun(HDC dc, int from, int to, int x, int y, bool selected) {
  int colour = !Enabled() ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  SetTextColor(dc, GetSysColor(colour));
  TextOutW(dc, x, y, Text_.Text().data() + from, to - from);
}

}  // namespace PLATFORM::CONTROLS
