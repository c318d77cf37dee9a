// The "button" control: push and default push buttons in the classic look. Pressed while the
// mouse holds it inside (with capture) or while Space is down; BN_CLICKED to the parent on
// release inside, on Space up and on BM_CLICK; with BS_NOTIFY also BN_SETFOCUS, BN_KILLFOCUS
// and BN_DOUBLECLICKED.
#include <platform/controls/look.h>
#include <platform/controls/window_state.h>
#include <platform/never_destroyed.h>

#include <string>

namespace PLATFORM::CONTROLS {
namespace {

// Pressed_ is only the look, as drawn and as told by BM_GETSTATE. Whether a release clicks is
// decided by Tracking_ and SpaceDown_, which may both hold the button at once.
class BUTTON {
 public:
  explicit BUTTON(HWND window) : Window_(window) {}
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  // The low four bits are a number naming the kind of button, so they are compared as a whole and
  // not tested as flags.
  bool Default() const { return (GetWindowLongPtrW(Window_, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON; }
  bool Notifies() const { return GetWindowLongPtrW(Window_, GWL_STYLE) & BS_NOTIFY; }
  void SetPressed(bool pressed);
  void OnMouseDown();
  void OnMouseMove(POINT point);
  void OnMouseUp(POINT point);
  void OnKey(bool down, LPARAM flags);
  void Click();
  void Notify(WORD code);
  void Paint();
  void Compose(HDC dc, const RECT& client);
  std::u16string Caption() const;

  HWND Window_;
  // nullptr means DefaultFont() when painting. The handle stays the property of whoever sent
  // WM_SETFONT.
  HFONT Font_ = nullptr;
  bool Pressed_ = false;
  // True from the mouse press until its release or the loss of the capture, also while the pointer
  // is outside.
  bool Tracking_ = false;
  bool SpaceDown_ = false;
  bool Focused_ = false;
  BACK_BUFFER Buffer_;
};

STATE_TABLE<BUTTON>& Buttons() {
  static NEVER_DESTROYED<STATE_TABLE<BUTTON>> table;
  return *table;
}

bool Inside(HWND window, POINT point) {
  RECT client{};
  GetClientRect(window, &client);
  return Contains(client, point);
}

LRESULT BUTTON::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Of use for mouse messages only. The macros keep the sign, which matters under capture: left of
  // the window x is negative.
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    // Compose covers the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      Font_ = reinterpret_cast<HFONT>(wParam);
      InvalidateRect(Window_, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(Font_);
    case WM_SETTEXT: {
      // The default procedure stores the text that Caption() reads back when painting, so it goes
      // before the repaint.
      LRESULT result = DefWindowProcW(Window_, message, wParam, lParam);
      InvalidateRect(Window_, nullptr, FALSE);
      return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Focused_ = message == WM_SETFOCUS;
      // Space will be released in another window, so the press is dropped without a click.
      if (!Focused_ && SpaceDown_) {
        SpaceDown_ = false;
        SetPressed(false);
      }
      InvalidateRect(Window_, nullptr, FALSE);
      if (Notifies()) Notify(Focused_ ? BN_SETFOCUS : BN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      if (!wParam) {
        // Cleared before the capture is released: WM_CAPTURECHANGED arrives during that call and
        // sets the look from SpaceDown_.
        SpaceDown_ = false;
        if (Tracking_) ReleaseCapture();
        SetPressed(false);
      }
      InvalidateRect(Window_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDBLCLK:
      // BS_NOTIFY tells the double click; otherwise it presses the button as a click does.
      if (Notifies()) {
        Notify(BN_DOUBLECLICKED);
        return 0;
      }
      OnMouseDown();
      return 0;
    case WM_LBUTTONDOWN: OnMouseDown(); return 0;
    case WM_MOUSEMOVE: OnMouseMove(point); return 0;
    case WM_LBUTTONUP: OnMouseUp(point); return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture: the mouse press ends without a click, but Space may still
      // hold the button down.
      if (Tracking_ && reinterpret_cast<HWND>(lParam) != Window_) {
        Tracking_ = false;
        SetPressed(SpaceDown_);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (wParam == VK_SPACE) OnKey(message == WM_KEYDOWN, lParam);
      return 0;
    case WM_CHAR: return 0;
    case WM_GETDLGCODE: return DLGC_BUTTON | (Default() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_CLICK:
      // As the user's click: the button takes the focus, and the parent hears BN_CLICKED. A
      // disabled button is not clicked.
      if (IsWindowEnabled(Window_)) {
        // An lParam of 0 is the point (0, 0), inside any client area that is not empty, so the
        // release counts as a click.
        SendMessageW(Window_, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageW(Window_, WM_LBUTTONUP, 0, 0);
      }
      return 0;
    case BM_GETSTATE: return (Pressed_ ? BST_PUSHED : 0) | (Focused_ ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPressed(wParam != 0); return 0;
    case BM_SETSTYLE: {
      LONG_PTR style = GetWindowLongPtrW(Window_, GWL_STYLE);
      // Replaces the low 16 bits, which belong to the button, and keeps the window styles above
      // them.
      SetWindowLongPtrW(Window_, GWL_STYLE,
                        (style & ~LONG_PTR(0xFFFF)) | LONG_PTR(wParam & 0xFFFF));
      if (LOWORD(lParam)) InvalidateRect(Window_, nullptr, FALSE);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(Window_, message, wParam, lParam);
}

void BUTTON::SetPressed(bool pressed) {
  // Mouse moves under capture come here each time; without a change there is nothing to repaint.
  if (Pressed_ == pressed) return;
  Pressed_ = pressed;
  InvalidateRect(Window_, nullptr, FALSE);
}

void BUTTON::OnMouseDown() {
  // The focus moves first, so its messages and the parent's notifications are over before the
  // press begins.
  if (GetFocus() != Window_) SetFocus(Window_);
  Tracking_ = true;
  SetCapture(Window_);
  SetPressed(true);
}

void BUTTON::OnMouseMove(POINT point) {
  if (Tracking_) SetPressed(Inside(Window_, point) || SpaceDown_);
}

void BUTTON::OnMouseUp(POINT point) {
  if (!Tracking_) return;
  // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it causes is not handled as a
  // lost press.
  Tracking_ = false;
  bool inside = Inside(Window_, point);
  if (GetCapture() == Window_) ReleaseCapture();
  SetPressed(SpaceDown_);
  // Comes last, when the button's state is settled, because the parent may do anything in answer.
  // With Space still down, the release of Space clicks instead.
  if (inside && !SpaceDown_) Click();
}

void BUTTON::OnKey(bool down, LPARAM flags) {
  // Bit 30 says the key was down already, so a held Space presses the button once.
  bool repeat = (flags & (LPARAM(1) << 30)) != 0;
  if (down) {
    if (repeat || SpaceDown_) return;
    SpaceDown_ = true;
    SetPressed(true);
    return;
  }
  if (!SpaceDown_) return;
  SpaceDown_ = false;
  // If the mouse still holds the button it stays pressed, and the click is left to the mouse
  // release.
  SetPressed(Tracking_);
  if (!Tracking_) Click();
}

void BUTTON::Click() { Notify(BN_CLICKED); }

void BUTTON::Notify(WORD code) {
  HWND parent = GetParent(Window_);
  if (!parent) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Window_), code),
               reinterpret_cast<LPARAM>(Window_));
}

std::u16string BUTTON::Caption() const {
  // One unit more for the closing zero that GetWindowTextW writes: "OK" needs 3 units, the call
  // returns 2, and the text is cut to 2.
  std::u16string text(std::size_t(GetWindowTextLengthW(Window_)) + 1, u'\0');
  text.resize(std::size_t(std::max(0, GetWindowTextW(Window_, text.data(), int(text.size())))));
  return text;
}

void BUTTON::Paint() {
  PAINT_SCOPE paint(Window_);
  RECT client{};
  GetClientRect(Window_, &client);
  if (!paint.Dc()) return;
  HDC buffer = Buffer_.Prepare(client.right, client.bottom);
  // Without a buffer the button is drawn straight to the window.
  if (!buffer) return Compose(paint.Dc(), client);
  Compose(buffer, client);
  BitBlt(paint.Dc(), 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
}

void BUTTON::Compose(HDC dc, const RECT& client) {
  FillSystem(dc, client, COLOR_BTNFACE);
  RECT face = client;
  // The dark frame takes the outermost pixel, and the rest of the button moves inwards by one.
  if (Default()) {
    DrawFrame(dc, face, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW));
    face = Deflated(face, 1);
  }
  if (Pressed_) {
    DrawFrame(dc, face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  } else {
    DrawRaised(dc, face);
  }
  SELECTION font(dc, Font_ ? Font_ : DefaultFont());
  MNEMONIC_TEXT caption = ParseMnemonic(Caption());
  SIZE size = MeasureText(dc, caption.Text);
  int shift = Pressed_ ? 1 : 0;
  int x = (client.right - size.cx) / 2 + shift, y = (client.bottom - size.cy) / 2 + shift;
  // The clip keeps a long caption off the border. Restoring the DC removes it before the focus
  // rectangle is drawn.
  int saved = SaveDC(dc);
  RECT inner = Deflated(face, 2);
  IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  bool enabled = IsWindowEnabled(Window_) != 0;
  DrawMnemonic(dc, x, y, caption, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RestoreDC(dc, saved);
  if (Focused_) {
    RECT focus = Deflated(face, 3);
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // This reference keeps the object alive until Handle returns, even if the message destroys the
  // window and the table drops its entry.
  std::shared_ptr<BUTTON> button = Buttons().Find(window);
  if (!button) {
    // Messages that come before WM_CREATE find no object and get the default handling.
    if (message == WM_CREATE) Buttons().Add(window, std::make_shared<BUTTON>(window));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) Buttons().Remove(window);
  return button->Handle(message, wParam, lParam);
}

}  // namespace PLATFORM::CONTROLS
