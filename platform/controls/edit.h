// The "edit" control: one-line (ES_AUTOHSCROLL) and multi-line (ES_MULTILINE, with WS_VSCROLL,
// WS_HSCROLL, ES_READONLY) text boxes with a caret, selection, the desktop clipboard, scrolling
// and the usual EM_ messages and EN_ notifications, one level of undo (Ctrl+Z, Alt+Backspace,
// EM_UNDO, WM_UNDO) and the context menu (a right click, Shift+F10 or the menu key).
// Words, for Ctrl with the arrows, Backspace and Delete and for double clicks, are what the
// system's default word break makes of the text: runs of anything but blanks and line breaks.
// Typing or pasting beyond the text limit keeps what fits, sends EN_MAXTEXT and beeps.
//
// FIXME: Lines never wrap: a multi-line edit without ES_AUTOHSCROLL scrolls like one with it,
// and a one-line edit without ES_AUTOHSCROLL is not held to its width.
#pragma once

#include <platform/controls/edit_text.h>
#include <platform/controls/edit_undo.h>
#include <platform/controls/look.h>
#include <platform/controls/scroll_bar.h>
#include <platform/win32.h>

#include <string_view>
#include <unordered_map>

namespace PLATFORM::CONTROLS {

// What users may type or paste until EM_LIMITTEXT says otherwise; WM_SETTEXT is not limited.
constexpr int DEFAULT_TEXT_LIMIT = 32767;

class EDIT {
 public:
  EDIT(HWND window, const CREATESTRUCTW* create);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Destroyed();

 private:
  static constexpr UINT_PTR CARET_TIMER = 1;
  static constexpr UINT_PTR REPEAT_TIMER = 2;  // scroll bar repeat and drag scrolling

  // Messages
  LRESULT OnTextMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnLineMessage(UINT message, WPARAM wParam);
  LRESULT OnSelectionMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnKeyDown(UINT key);
  void TakeKey(UINT key);
  void OnChar(char16_t unit);
  void OnContextMenu(LPARAM lParam);
  void OnFocus(bool gained);
  void OnTimer(UINT_PTR id);
  void OnMouseDown(POINT point, bool shift);
  void OnDoubleClick(POINT point, bool shift);
  void OnMouseMove(POINT point);
  void DragSelect();
  void OnMouseUp();
  void OnWheel(int delta);
  void OnFontChanged(HFONT font);

  // Style
  DWORD Style() const;
  bool MultiLine() const { return Text_.MultiLine(); }
  bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
  bool Enabled() const { return IsWindowEnabled(Window_) != 0; }

  // Text and selection
  int SelMin() const { return Anchor_ < Caret_ ? Anchor_ : Caret_; }
  int SelMax() const { return Anchor_ < Caret_ ? Caret_ : Anchor_; }
  void Select(int anchor, int caret);
  void MoveCaret(int position, bool extend, bool keepGoal = false);
  void MoveVertically(int lines, bool extend);
  // Replaces the selection as a user edit: the text limit applies, EN_ notifications follow and
  // the undo step notes it unless `undoable` is false (which empties it).
  void ReplaceSelection(std::u16string_view text, EDIT_ACTION action = EDIT_ACTION::OTHER,
                        bool undoable = true);
  void DeleteOr(int from, int to, EDIT_ACTION action);
  bool Undo();
  bool CanUndo() const { return Undo_.CanUndo() && !ReadOnly(); }
  void Copy();
  void Cut();
  void Paste();
  void Notify(WORD code);

  // The PRIMARY selection of X desktops: a selection the user makes becomes it, and a middle
  // click pastes it where it lands. The watch, made at the start of a message, publishes the
  // selection when that message came from the user and left a new non-empty one: other ends, or
  // other text between them (an undo).
  struct SELECTION_WATCH {
    EDIT* Edit;  // null for messages the program sends
    int Anchor, Caret;
    std::u16string Selected;
    ~SELECTION_WATCH();
  };
  SELECTION_WATCH WatchSelection(UINT message);
  void PublishSelection();
  std::u16string SelectedText() const;
  void PastePrimaryAt(POINT point);

  // Geometry, measuring and scrolling
  void Layout();
  RECT TextArea() const { return TextArea_; }
  int VisibleLines() const;
  int Advance(char32_t codePoint);
  // The x after the character at `position` when it starts at x; *next: the following stop.
  int Step(int position, int x, int* next);
  int UnitX(int line, int position);  // pixels from the line's start to `position`
  int PositionAtX(int line, int x);
  int PositionAt(POINT point);
  int LineTop(int line) const;
  int MaxLineWidth();
  void ClampScroll();
  void ScrollCaretIntoView();
  void SetScroll(int firstLine, int scrollX);
  void ScrollBy(bool vertical, WORD code, int thumbPosition, bool notify);
  void UpdateBars();

  // Scroll bar mouse handling
  SCROLL_BAR* BarAt(POINT point);
  void PressBar(SCROLL_BAR& bar, POINT point);
  void RepeatBar();
  void TrackThumb(POINT point);
  void ReleaseBar();

  // Painting
  void Paint();
  void PaintBorder();
  void Compose(HDC dc, const RECT& client);
  void DrawLine(HDC dc, int line, int y);
  void DrawRun(HDC dc, int from, int to, int x, int y, bool selected);
  void ShowCaretNow();
  void Invalidate() { InvalidateRect(Window_, nullptr, FALSE); }

  HWND Window_;
  EDIT_TEXT Text_;
  EDIT_UNDO Undo_;
  int Anchor_ = 0;
  int Caret_ = 0;
  int GoalX_ = -1;
  int FirstLine_ = 0;
  int ScrollX_ = 0;
  int Limit_ = DEFAULT_TEXT_LIMIT;
  char16_t PendingHigh_ = 0;
  int WheelRest_ = 0;

  HFONT Font_ = nullptr;  // as WM_SETFONT gave it; nullptr draws with DefaultFont()
  int LineHeight_ = 16;
  int Ascent_ = 12;
  int AveCharWidth_ = 8;
  std::unordered_map<char32_t, int> Advances_;
  int MaxWidth_ = -1;  // -1: to be measured

  bool Focused_ = false;
  bool CaretOn_ = false;
  bool Dragging_ = false;
  bool Alive_ = true;

  RECT TextArea_{};
  SCROLL_BAR VBar_{true};
  SCROLL_BAR HBar_{false};
  bool HasVBar_ = false;
  bool HasHBar_ = false;
  SCROLL_BAR* PressedBar_ = nullptr;
  SCROLL_PART PressedPart_ = SCROLL_PART::NONE;
  int ThumbGrab_ = 0;
  POINT Mouse_{};

  BACK_BUFFER Buffer_;
};

}  // namespace PLATFORM::CONTROLS
