/*
 * Carries out the behaviour of the edit control: EditProc finds the window's EDIT, and Handle
 * passes each message to its handler. Typing, deleting, pasting and EM_REPLACESEL meet in
 * ReplaceSelection, which applies the limit, notes the undo step, moves the caret and tells the
 * parent; WM_SETTEXT and Undo change the text by themselves. Anchor_ and Caret_ are offsets in
 * UTF-16 units, and the selection lies between them in either order. A watch made at the start of
 * Handle publishes a selection the user changed as the primary selection.
 */
#include <platform/controls/edit.h>
#include <platform/controls/window_state.h>
#include <platform/never_destroyed.h>
#include <platform/user/user.h>

#include <algorithm>
#include <string>

namespace PLATFORM::CONTROLS {
namespace {

constexpr UINT CARET_BLINK_MS = 530;
constexpr int NO_LIMIT = 0x7FFFFFFE;

// GetKeyState sets the top bit for a key that is down, which makes its value negative.
bool KeyHeld(int key) { return GetKeyState(key) < 0; }

// Pasted line breaks of any kind become CR LF in a multi-line edit and a blank in a one-line
// edit, so nothing pasted is lost.
std::u16string PasteForm(std::u16string_view text, bool multiLine) {
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit == u'\0') continue;
    if (unit != u'\r' && unit != u'\n') {
      result.push_back(unit);
      continue;
    }
    // CR LF is one break, so its second half is skipped: "a\r\nb\nc" becomes "a b c" in a one-line
    // edit.
    if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    result += multiLine ? u"\r\n" : u" ";
  }
  return result;
}

// The longest prefix of `text` of at most `units` units that splits no pair.
std::u16string_view FittingPrefix(std::u16string_view text, int units) {
  // The room is negative when the text is already longer than a limit set later.
  if (units <= 0) return {};
  if (std::size_t(units) >= text.size()) return text;
  std::size_t cut = std::size_t(units);
  bool splitsPair = IsHighSurrogate(text[cut - 1]) && IsLowSurrogate(text[cut]);
  // CR LF is kept together as well: 3 units of "ab\r\n" give "ab".
  bool splitsBreak = text[cut - 1] == u'\r' && text[cut] == u'\n';
  if (splitsPair || splitsBreak) --cut;
  return text.substr(0, cut);
}

STATE_TABLE<EDIT>& Edits() {
  static NEVER_DESTROYED<STATE_TABLE<EDIT>> table;
  return *table;
}

}  // namespace

EDIT::EDIT(HWND window, const CREATESTRUCTW* create)
    : Window_(window), Text_((DWORD(create->style) & ES_MULTILINE) != 0) {
  // The initial text goes in directly, so the parent hears nothing of it and there is nothing to
  // undo.
  if (create->lpszName) Text_.Assign(create->lpszName);
  OnFontChanged(nullptr);
  Layout();
}

// Runs at WM_DESTROY and again at WM_NCDESTROY, so each step has to bear repeating. With Alive_
// false, Notify and the selection watch do nothing more.
void EDIT::Destroyed() {
  Alive_ = false;
  KillTimer(Window_, CARET_TIMER);
  ReleaseBar();
  if (GetCapture() == Window_) ReleaseCapture();
}

DWORD EDIT::Style() const { return DWORD(GetWindowLongPtrW(Window_, GWL_STYLE)); }

LRESULT EDIT::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // Its destructor compares the selection when Handle returns, so every way out of the switch is
  // covered.
  SELECTION_WATCH watch = WatchSelection(message);
  switch (message) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return OnTextMessage(message, wParam, lParam);
    case WM_SETFONT: OnFontChanged(reinterpret_cast<HFONT>(wParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(Font_);
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      Layout();
      ClampScroll();
      Invalidate();
      return 0;
    case WM_ENABLE: Invalidate(); return 0;
    case WM_SETFOCUS: OnFocus(true); return 0;
    case WM_KILLFOCUS: OnFocus(false); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_KEYDOWN: OnKeyDown(UINT(wParam)); return 0;
    case WM_SYSKEYDOWN:
      // Alt+Backspace undoes; the other Alt combinations go on to the default procedure, which the
      // menus need.
      if (wParam != VK_BACK) break;
      Undo();
      return 0;
    case WM_CHAR: OnChar(char16_t(wParam)); return 0;
    case WM_CONTEXTMENU: OnContextMenu(lParam); return 0;
    case WM_LBUTTONDOWN: OnMouseDown(point, (wParam & MK_SHIFT) != 0); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(point, (wParam & MK_SHIFT) != 0); return 0;
    case WM_MOUSEMOVE: OnMouseMove(point); return 0;
    case WM_LBUTTONUP: OnMouseUp(); return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: PastePrimaryAt(point); return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != Window_) {
        Dragging_ = false;
        ReleaseBar();
        KillTimer(Window_, REPEAT_TIMER);
      }
      return 0;
    case WM_MOUSEWHEEL:
      // In a one-line edit the default procedure passes the wheel on to the parent.
      if (!MultiLine()) break;
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (!MultiLine()) return 0;
      ScrollBy(message == WM_VSCROLL, LOWORD(wParam), HIWORD(wParam), true);
      return 0;
    case WM_COPY: Copy(); return 0;
    case WM_CUT: Cut(); return 0;
    case WM_PASTE: Paste(); return 0;
    case WM_CLEAR:
      if (!ReadOnly()) ReplaceSelection(u"");
      return 0;
    case WM_UNDO: return Undo();
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
             (MultiLine() ? DLGC_WANTALLKEYS : 0);
    default:
      if (message >= EM_GETSEL && message <= EM_SETREADONLY) {
        return OnEditMessage(message, wParam, lParam);
      }
      break;
  }
  return DefWindowProcW(Window_, message, wParam, lParam);
}

LRESULT EDIT::OnTextMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETTEXTLENGTH) return Text_.Length();
  if (message == WM_GETTEXT) {
    auto* buffer = reinterpret_cast<WCHAR*>(lParam);
    if (!buffer || wParam == 0) return 0;
    // wParam counts the closing zero: with room for 4, "abcdef" is copied as "abc" and 3 is
    // returned.
    int count = int(std::min<WPARAM>(wParam - 1, WPARAM(Text_.Length())));
    std::copy_n(Text_.Text().data(), count, buffer);
    buffer[count] = 0;
    return count;
  }
  auto* text = reinterpret_cast<const WCHAR*>(lParam);
  // The length limit is not applied to a text set this way. The undo history is cleared because
  // its steps refer to the old text.
  Text_.Assign(text ? std::u16string_view(text) : std::u16string_view());
  Undo_.Clear();
  Anchor_ = Caret_ = 0;
  GoalX_ = -1;
  // Reset wherever the text or the font changes, as the old width no longer holds.
  MaxWidth_ = -1;
  SetScroll(0, 0);
  // Windows tells the parent about a replaced text of a one-line edit only, before and after
  // the redraw as for typed text.
  if (!MultiLine()) Notify(EN_UPDATE);
  Invalidate();
  if (!MultiLine()) Notify(EN_CHANGE);
  return TRUE;
}

LRESULT EDIT::OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_GETSEL:
    case EM_SETSEL:
    case EM_REPLACESEL:
    case EM_SCROLLCARET: return OnSelectionMessage(message, wParam, lParam);
    case EM_CANUNDO: return CanUndo();
    // A one-line edit answers TRUE even when there was nothing to undo.
    case EM_UNDO: return Undo() || !MultiLine();
    case EM_EMPTYUNDOBUFFER: Undo_.Clear(); return 0;
    case EM_LIMITTEXT:
      // A limit of 0 means none, and larger values are brought down to NO_LIMIT, so the result
      // always fits an int.
      Limit_ = (wParam == 0 || wParam > WPARAM(NO_LIMIT)) ? NO_LIMIT : int(wParam);
      return 0;
    case EM_SETREADONLY: {
      LONG_PTR style = GetWindowLongPtrW(Window_, GWL_STYLE);
      style = wParam ? (style | ES_READONLY) : (style & ~LONG_PTR(ES_READONLY));
      SetWindowLongPtrW(Window_, GWL_STYLE, style);
      Invalidate();
      return TRUE;
    }
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_LINEFROMCHAR:
    case EM_GETFIRSTVISIBLELINE: return OnLineMessage(message, wParam);
    default: return 0;
  }
}

LRESULT EDIT::OnSelectionMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_GETSEL: {
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(SelMin());
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(SelMax());
      // The packed answer has 16 bits for each end; beyond that it is -1, while the pointers above
      // have received the full values. A selection from 2 to 5 is packed as 0x00050002.
      if (SelMax() > 0xFFFF) return -1;
      return LRESULT(MAKELPARAM(SelMin(), SelMax()) & 0xFFFFFFFF);
    }
    case EM_SETSEL: {
      // Read as 32-bit signed numbers, so that -1 is recognised however wide it was passed. A
      // negative start drops the selection at the caret, a negative end means the end of the text:
      // 0 and -1 select everything.
      int start = int(LONG(wParam)), end = int(LONG(lParam));
      if (start < 0) {
        Select(Caret_, Caret_);
      } else {
        Select(start, end < 0 ? Text_.Length() : end);
      }
      return 0;
    }
    case EM_REPLACESEL: {
      auto* text = reinterpret_cast<const WCHAR*>(lParam);
      ReplaceSelection(text ? std::u16string_view(text) : std::u16string_view(),
                       EDIT_ACTION::OTHER, wParam != 0);
      return TRUE;  // the reference gives no value; Windows answers TRUE
    }
    default: ScrollCaretIntoView(); return TRUE;
  }
}

LRESULT EDIT::OnLineMessage(UINT message, WPARAM wParam) {
  int argument = int(LONG(wParam));
  int count = Text_.LineCount();
  switch (message) {
    case EM_GETLINECOUNT: return count;
    case EM_LINEINDEX: {
      int line = argument < 0 ? Text_.LineOf(Caret_) : argument;
      return line < count ? Text_.Line(line).Start : -1;
    }
    case EM_LINELENGTH: {
      // Any position within the line will do, not only its start; one past the end counts as the
      // end.
      if (argument >= 0) return Text_.Line(Text_.LineOf(std::min(argument, Text_.Length()))).Length;
      int first = Text_.LineOf(SelMin()), last = Text_.LineOf(SelMax());
      // With -1 the answer is the unselected part of the lines the selection touches: for 2..5
      // selected in a single line of 11 units it is 2 + 6 = 8.
      return (SelMin() - Text_.Line(first).Start) + (Text_.LineEnd(last) - SelMax());
    }
    case EM_LINEFROMCHAR:
      return Text_.LineOf(argument < 0 ? SelMin() : std::min(argument, Text_.Length()));
    // A one-line edit answers with the first visible character instead of a line.
    default: return MultiLine() ? FirstLine_ : PositionAtX(0, ScrollX_);
  }
}

void EDIT::OnFocus(bool gained) {
  Focused_ = gained;
  if (gained) {
    ShowCaretNow();
  } else {
    KillTimer(Window_, CARET_TIMER);
    CaretOn_ = false;
    // Half a surrogate pair does not wait for its other half across a change of focus.
    PendingHigh_ = 0;
  }
  Invalidate();
  Notify(gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

void EDIT::ShowCaretNow() {
  // Shows the caret at once, and setting the same timer again restarts its interval, so the caret
  // stays visible while it is being moved.
  CaretOn_ = Focused_;
  if (Focused_) SetTimer(Window_, CARET_TIMER, CARET_BLINK_MS, nullptr);
}

void EDIT::OnTimer(UINT_PTR id) {
  if (id == CARET_TIMER) {
    CaretOn_ = Focused_ && !CaretOn_;
    Invalidate();
  } else {
    RepeatBar();
  }
}

// A key that moves the view of the lines tells the parent, as a click on the scroll bar does.
void EDIT::OnKeyDown(UINT key) {
  const int first = FirstLine_;
  TakeKey(key);
  if (FirstLine_ != first) Notify(EN_VSCROLL);
}

void EDIT::TakeKey(UINT key) {
  bool shift = KeyHeld(VK_SHIFT), control = KeyHeld(VK_CONTROL);
  int line = Text_.LineOf(Caret_);
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
      bool left = key == VK_LEFT;
      // With a selection the plain arrow keys only drop it, at the matching edge: with 3..7
      // selected, Left goes to 3 and Right to 7.
      if (Anchor_ != Caret_ && !shift && !control)
        return MoveCaret(left ? SelMin() : SelMax(), false);
      int target = control ? (left ? Text_.PreviousWord(Caret_) : Text_.NextWord(Caret_))
                           : (left ? Text_.Previous(Caret_) : Text_.Next(Caret_));
      return MoveCaret(target, shift);
    }
    case VK_UP:
    case VK_DOWN:
      if (!MultiLine())
        return MoveCaret(key == VK_UP ? Text_.Previous(Caret_) : Text_.Next(Caret_), shift);
      return MoveVertically(key == VK_UP ? -1 : 1, shift);
    case VK_PRIOR:
    case VK_NEXT:
      if (!MultiLine()) return;
      // View and caret move by the same number of lines, so the caret keeps its row in the window
      // except near the ends of the text.
      SetScroll(FirstLine_ + (key == VK_PRIOR ? -VisibleLines() : VisibleLines()), ScrollX_);
      return MoveVertically(key == VK_PRIOR ? -VisibleLines() : VisibleLines(), shift);
    case VK_HOME: return MoveCaret(control ? 0 : Text_.Line(line).Start, shift);
    case VK_END: return MoveCaret(control ? Text_.Length() : Text_.LineEnd(line), shift);
    case VK_DELETE:
      if (shift) return Cut();
      if (control) return DeleteOr(Caret_, Text_.NextWord(Caret_), EDIT_ACTION::OTHER);
      return DeleteOr(Caret_, Text_.Next(Caret_), EDIT_ACTION::DELETE_KEY);
    case VK_INSERT:
      if (control) return Copy();
      if (shift) return Paste();
      return;
    default: return;
  }
}

void EDIT::OnChar(char16_t unit) {
  switch (unit) {
    case 1: return Select(0, Text_.Length());  // Ctrl+A
    case 3: return Copy();                     // Ctrl+C
    case 22: return Paste();                   // Ctrl+V
    case 24: return Cut();                     // Ctrl+X
    case 26: Undo(); return;                   // Ctrl+Z
    case 8:
      if (KeyHeld(VK_CONTROL)) {
        return DeleteOr(Text_.PreviousWord(Caret_), Caret_, EDIT_ACTION::OTHER);
      }
      return DeleteOr(Text_.Previous(Caret_), Caret_, EDIT_ACTION::BACKSPACE);
    default: break;
  }
  if (ReadOnly()) return;
  if (unit == u'\r' || unit == u'\t') {
    if (MultiLine()) ReplaceSelection(unit == u'\r' ? u"\r\n" : u"\t", EDIT_ACTION::TYPING);
    return;
  }
  if (unit < 32 || unit == 127) return;
  // WM_CHAR brings one unit at a time. The first half is held back until the second arrives, so
  // that the pair is inserted, limited and undone as one character.
  if (IsHighSurrogate(unit)) {
    PendingHigh_ = unit;
    return;
  }
  char16_t pair[2] = {PendingHigh_, unit};
  bool completesPair = IsLowSurrogate(unit) && PendingHigh_ != 0;
  // Whatever unit comes next ends the wait: a held half without its partner is dropped, as is a
  // second half that comes alone.
  PendingHigh_ = 0;
  if (IsLowSurrogate(unit) && !completesPair) return;
  ReplaceSelection(completesPair ? std::u16string_view(pair, 2) : std::u16string_view(&unit, 1),
                   EDIT_ACTION::TYPING);
}

void EDIT::Select(int anchor, int caret) {
  // Both ends pass through Snap because EM_SETSEL hands over the program's numbers unchecked.
  Anchor_ = Text_.Snap(anchor);
  Caret_ = Text_.Snap(caret);
  GoalX_ = -1;
  ShowCaretNow();
  Invalidate();
}

void EDIT::MoveCaret(int position, bool extend, bool keepGoal) {
  // Select forgets the goal, so it is saved here for moves that need it afterwards.
  int goal = GoalX_;
  Select(extend ? Anchor_ : position, position);
  if (keepGoal) GoalX_ = goal;
  ScrollCaretIntoView();
}

void EDIT::MoveVertically(int lines, bool extend) {
  int line = Text_.LineOf(Caret_);
  // Taken at the first step up or down and kept for the following ones: from x 80 through a line
  // only 30 wide, the caret comes back to 80 in the next long line.
  if (GoalX_ < 0) GoalX_ = UnitX(line, Caret_);
  int target = std::clamp(line + lines, 0, Text_.LineCount() - 1);
  MoveCaret(PositionAtX(target, GoalX_), extend, true);
}

void EDIT::ReplaceSelection(std::u16string_view text, EDIT_ACTION action, bool undoable) {
  // The selected units make room, as they are replaced: limit 10, length 9 and 3 selected leave 10
  // - (9 - 3) = 4.
  int room = Limit_ - (Text_.Length() - (SelMax() - SelMin()));
  std::u16string_view fitting = FittingPrefix(text, room);
  bool truncated = fitting.size() < text.size();
  // Windows reports the truncation before the change.
  if (truncated) {
    Notify(EN_MAXTEXT);
    MessageBeep(0);
  }
  // An empty text still deletes a selection. With neither text nor selection nothing changes, and
  // the parent gets no EN_CHANGE.
  if (!fitting.empty() || SelMax() > SelMin()) {
    int start = SelMin();
    std::u16string_view all(Text_.Text());
    if (undoable) {
      // Must come before Replace: the removed text is a view into Text_, which Replace changes.
      Undo_.Note(action, start, all.substr(std::size_t(start), std::size_t(SelMax() - start)),
                 int(fitting.size()));
    } else {
      // Earlier steps hold positions from before this change and could no longer be applied, so
      // the whole history goes.
      Undo_.Clear();
    }
    Text_.Replace(start, SelMax(), fitting);
    MaxWidth_ = -1;
    Select(start + int(fitting.size()), start + int(fitting.size()));
    ScrollCaretIntoView();
    Notify(EN_UPDATE);
    Invalidate();
    Notify(EN_CHANGE);
  }
}

bool EDIT::Undo() {
  if (!CanUndo()) return false;
  auto [first, second] = Undo_.Apply(Text_);
  MaxWidth_ = -1;
  Select(first, second);
  ScrollCaretIntoView();
  Notify(EN_UPDATE);
  Invalidate();
  Notify(EN_CHANGE);
  return true;
}

void EDIT::DeleteOr(int from, int to, EDIT_ACTION action) {
  if (ReadOnly()) return;
  // An existing selection is deleted whatever range the key gave. Otherwise that range becomes the
  // selection, and an empty one, as with Backspace at the start of the text, does nothing.
  if (Anchor_ == Caret_) {
    if (from == to) return;
    Anchor_ = from;
    Caret_ = to;
  }
  ReplaceSelection(u"", action);
}

void EDIT::Copy() {
  if (SelMax() == SelMin()) return;
  std::u16string_view text(Text_.Text());
  USER::SetClipboardText(text.substr(std::size_t(SelMin()), std::size_t(SelMax() - SelMin())));
}

void EDIT::Cut() {
  if (ReadOnly() || SelMax() == SelMin()) return;
  Copy();
  ReplaceSelection(u"");
}

void EDIT::Paste() {
  if (ReadOnly()) return;
  std::u16string text = PasteForm(USER::ClipboardText(), MultiLine());
  if (!text.empty()) ReplaceSelection(text);
}

// The system's edit menu; each item's identifier is the message that carries it out.
void EDIT::OnContextMenu(LPARAM lParam) {
  if (!Enabled()) return;
  if (GetFocus() != Window_) SetFocus(Window_);
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (at.x == -1 && at.y == -1) {  // from the keyboard: under the caret
    int line = Text_.LineOf(Caret_);
    // The caret may be scrolled out of view; clamping keeps the menu at the text area. This point
    // is in client coordinates and needs converting, while the mouse's point comes in screen
    // coordinates.
    at = {std::clamp<LONG>(TextArea_.left + UnitX(line, Caret_) - ScrollX_, TextArea_.left,
                           TextArea_.right),
          std::clamp<LONG>(LineTop(line) + LineHeight_, TextArea_.top, TextArea_.bottom)};
    ClientToScreen(Window_, &at);
  }
  bool selection = SelMax() > SelMin(), editable = !ReadOnly();
  bool everything = SelMin() == 0 && SelMax() == Text_.Length();
  const struct {
    UINT Id;
    const char16_t* Text;
    bool Enabled;
  } items[] = {
      {WM_UNDO, u"&Отменить", CanUndo()},
      {WM_CUT, u"Вырезат&ь", selection && editable},
      {WM_COPY, u"&Копировать", selection},
      {WM_PASTE, u"Вст&авить", editable && !USER::ClipboardText().empty()},
      {WM_CLEAR, u"&Удалить", selection && editable},
      {0, nullptr, false},
      {EM_SETSEL, u"Выделить &всё", !everything},
  };
  HMENU menu = CreatePopupMenu();
  for (const auto& item : items) {
    UINT flags = item.Text ? (MF_STRING | (item.Enabled ? MF_ENABLED : MF_GRAYED)) : MF_SEPARATOR;
    AppendMenuW(menu, flags, item.Id, item.Text);
  }
  UINT command = UINT(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON |
                                               TPM_RETURNCMD | TPM_NONOTIFY,
                                     at.x, at.y, 0, Window_, nullptr));
  DestroyMenu(menu);
  // The menu runs its own message loop, in which the window may be destroyed, so Alive_ is checked
  // again. A command of 0 means the menu was closed without a choice.
  if (!Alive_ || command == 0) return;
  // For EM_SETSEL, 0 and -1 select the whole text.
  SendMessageW(Window_, command, 0, command == EM_SETSEL ? -1 : 0);
}

EDIT::SELECTION_WATCH EDIT::WatchSelection(UINT message) {
  // Only messages that carry the user's input are watched, so a program's own EM_SETSEL does not
  // touch the primary selection. The one sent by the context menu does, as it runs inside the
  // watched WM_CONTEXTMENU.
  switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_TIMER:  // the timer extends a drag
    case WM_CONTEXTMENU: return {this, Anchor_, Caret_, SelectedText()};  // "Выделить всё"
    default: return {nullptr, 0, 0, {}};
  }
}

EDIT::SELECTION_WATCH::~SELECTION_WATCH() {
  // No Edit means the message was not watched.
  if (!Edit || !Edit->Alive_) return;
  if (Edit->Anchor_ != Anchor || Edit->Caret_ != Caret || Edit->SelectedText() != Selected) {
    Edit->PublishSelection();
  }
}

std::u16string EDIT::SelectedText() const {
  std::u16string_view text(Text_.Text());
  return std::u16string(text.substr(std::size_t(SelMin()), std::size_t(SelMax() - SelMin())));
}

void EDIT::PublishSelection() {
  // An emptied selection leaves the primary selection as it was.
  if (!Alive_ || SelMax() == SelMin()) return;
  USER::SetPrimarySelectionText(SelectedText());
}

// As X programs do: the text goes in where the click lands, whatever is selected stays in the
// text, and a click on a scroll bar pastes nothing.
void EDIT::PastePrimaryAt(POINT point) {
  if (GetFocus() != Window_) SetFocus(Window_);
  if (ReadOnly() || BarAt(point)) return;
  std::u16string text = PasteForm(USER::PrimarySelectionText(), MultiLine());
  if (text.empty()) return;
  int position = PositionAt(point);
  // With the selection collapsed to the click, ReplaceSelection inserts and removes nothing.
  Select(position, position);
  ReplaceSelection(text);
}

void EDIT::Notify(WORD code) {
  HWND parent = GetParent(Window_);
  if (!Alive_ || !parent) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Window_), code),
               reinterpret_cast<LPARAM>(Window_));
}

void EDIT::OnFontChanged(HFONT font) {
  Font_ = font;
  // The cached advances belong to the old font.
  Advances_.clear();
  MaxWidth_ = -1;
  HDC dc = Buffer_.Dc();
  TEXTMETRICW metrics{};
  if (dc) {
    SELECTION selected(dc, Font_ ? Font_ : DefaultFont());
    GetTextMetricsW(dc, &metrics);
  }
  // If no metrics could be read, the previous line height and widths stay in force.
  if (metrics.tmHeight > 0) {
    LineHeight_ = metrics.tmHeight + metrics.tmExternalLeading;
    Ascent_ = metrics.tmAscent;
    AveCharWidth_ = std::max<LONG>(1, metrics.tmAveCharWidth);
  }
  Layout();
  ClampScroll();
  Invalidate();
}

LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Holds the object until the message is done, even if handling it destroys the window.
  std::shared_ptr<EDIT> edit = Edits().Find(window);
  if (!edit) {
    if (message != WM_CREATE || !lParam) return DefWindowProcW(window, message, wParam, lParam);
    Edits().Add(window, std::make_shared<EDIT>(window, reinterpret_cast<CREATESTRUCTW*>(lParam)));
    return 0;
  }
  // Timers and capture are given up at WM_DESTROY, but the table entry stays until WM_NCDESTROY,
  // the window's last message, since others may still arrive in between.
  if (message == WM_NCDESTROY || message == WM_DESTROY) {
    edit->Destroyed();
    if (message == WM_NCDESTROY) Edits().Remove(window);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return edit->Handle(message, wParam, lParam);
}

}  // namespace PLATFORM::CONTROLS
