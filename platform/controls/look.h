// The classic look shared by the edit, the button and the message box: RAII holders for the
// GDI objects they use, the default control font, bevels, edges and "&" mnemonic text.
#pragma once

#include <platform/rect.h>
#include <platform/win32.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace PLATFORM::CONTROLS {

// Owns one GDI object (pen, brush, font or bitmap) and deletes it.
class GDI_OBJECT {
 public:
  GDI_OBJECT() = default;
  explicit GDI_OBJECT(HGDIOBJ object) : Object_(object) {}
  GDI_OBJECT(GDI_OBJECT&& other) noexcept : Object_(other.Object_) { other.Object_ = nullptr; }
  GDI_OBJECT& operator=(GDI_OBJECT&& other) noexcept;
  GDI_OBJECT(const GDI_OBJECT&) = delete;
  GDI_OBJECT& operator=(const GDI_OBJECT&) = delete;
  ~GDI_OBJECT();
  HGDIOBJ Get() const { return Object_; }

 private:
  HGDIOBJ Object_ = nullptr;
};

// Selects an object into a DC for the guard's lifetime.
class SELECTION {
 public:
  SELECTION(HDC dc, HGDIOBJ object) : Dc_(dc), Previous_(SelectObject(dc, object)) {}
  SELECTION(const SELECTION&) = delete;
  SELECTION& operator=(const SELECTION&) = delete;
  ~SELECTION() {
    if (Previous_) SelectObject(Dc_, Previous_);
  }

 private:
  HDC Dc_;
  HGDIOBJ Previous_;
};

// An off-screen picture of a control: the control composes its whole client area here and
// copies it to the window in one BitBlt, so no pixel on the screen is painted twice.
class BACK_BUFFER {
 public:
  BACK_BUFFER() = default;
  BACK_BUFFER(const BACK_BUFFER&) = delete;
  BACK_BUFFER& operator=(const BACK_BUFFER&) = delete;
  ~BACK_BUFFER();
  // The buffer's memory DC (for measuring text too), or nullptr when GDI refuses.
  HDC Dc();
  // The DC with a picture of at least width x height pixels, or nullptr when GDI refuses.
  HDC Prepare(int width, int height);
  // The picture's pixels, 0x00RRGGBB in top-down rows of Width(); nullptr before Prepare.
  const std::uint32_t* Pixels() const { return Pixels_; }
  int Width() const { return Width_; }

 private:
  HDC Dc_ = nullptr;
  GDI_OBJECT Bitmap_;
  HGDIOBJ Original_ = nullptr;
  const std::uint32_t* Pixels_ = nullptr;
  int Width_ = 0;
  int Height_ = 0;
};

// BeginPaint / EndPaint.
class PAINT_SCOPE {
 public:
  explicit PAINT_SCOPE(HWND window) : Window_(window) { Dc_ = BeginPaint(window, &Paint_); }
  PAINT_SCOPE(const PAINT_SCOPE&) = delete;
  PAINT_SCOPE& operator=(const PAINT_SCOPE&) = delete;
  ~PAINT_SCOPE() { EndPaint(Window_, &Paint_); }
  HDC Dc() const { return Dc_; }

 private:
  HWND Window_;
  PAINTSTRUCT Paint_{};
  HDC Dc_;
};

// "Lucida Console" 13 px, made once and kept for the process; what controls draw with until
// WM_SETFONT gives them another font.
HFONT DefaultFont();

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
void FillSystem(HDC dc, const RECT& rect, int colourIndex);
// A one-pixel frame: top and left in `topLeft`, bottom and right in `bottomRight`.
void DrawFrame(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
// The raised bevel of a button or a scroll bar part (two pixels on each side).
void DrawRaised(HDC dc, const RECT& rect);
// The sunken edge of WS_EX_CLIENTEDGE (two pixels).
void DrawSunken(HDC dc, const RECT& rect);
RECT Deflated(RECT rect, int by);

// "&x" marks the mnemonic x; "&&" is a literal "&".
struct MNEMONIC_TEXT {
  std::u16string Text;
  int Underlined = -1;  // index into Text, -1 when none
};
MNEMONIC_TEXT ParseMnemonic(std::u16string_view caption);
SIZE MeasureText(HDC dc, std::u16string_view text);
// Draws the text with its top-left at (x, y) in the DC's text colour, transparently, and
// underlines the mnemonic.
void DrawMnemonic(HDC dc, int x, int y, const MNEMONIC_TEXT& text, COLORREF colour);

}  // namespace PLATFORM::CONTROLS
