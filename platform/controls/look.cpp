/*
 * Draws bevels, fills and mnemonic captions, and manages the GDI objects behind them. The bevels
 * are two nested DrawFrame rings, each made of FillSolid strips, and empty strips are dropped
 * there. A back buffer creates its memory DC on first use and replaces its bitmap when a picture
 * doesn't fit. Captions go through ParseMnemonic first; DrawMnemonic then measures and draws in
 * whatever font the DC holds, so the caller must select it beforehand.
 */
#include <platform/controls/look.h>

#include <utility>

namespace PLATFORM::CONTROLS {

GDI_OBJECT& GDI_OBJECT::operator=(GDI_OBJECT&& other) noexcept {
  // Moving an object onto itself would otherwise delete the handle it is to keep.
  if (this != &other) {
    if (Object_) DeleteObject(Object_);
    Object_ = std::exchange(other.Object_, nullptr);
  }
  return *this;
}

GDI_OBJECT::~GDI_OBJECT() {
  if (Object_) DeleteObject(Object_);
}

BACK_BUFFER::~BACK_BUFFER() {
  if (!Dc_) return;
  // Takes Bitmap_ out of the DC, since GDI doesn't delete a selected bitmap; the member is
  // destroyed after this body.
  SelectObject(Dc_, Original_);
  DeleteDC(Dc_);
}

HDC BACK_BUFFER::Dc() {
  if (!Dc_) Dc_ = CreateCompatibleDC(nullptr);
  return Dc_;
}

HDC BACK_BUFFER::Prepare(int width, int height) {
  if (width <= 0 || height <= 0 || !Dc()) return nullptr;
  // A 300 x 200 picture also serves 200 x 100, so rows must be stepped by Width(), not by the
  // requested width.
  if (width <= Width_ && height <= Height_) return Dc_;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run top-down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  GDI_OBJECT bitmap(CreateDIBSection(Dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap.Get()) return nullptr;
  // The new bitmap is selected before the move below deletes the old one. Just the first
  // `previous` is the DC's own bitmap; later ones are ours.
  HGDIOBJ previous = SelectObject(Dc_, bitmap.Get());
  if (!Original_) Original_ = previous;
  Bitmap_ = std::move(bitmap);
  Pixels_ = static_cast<const std::uint32_t*>(bits);
  Width_ = width;
  Height_ = height;
  return Dc_;
}

HFONT DefaultFont() {
  static const GDI_OBJECT font(CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                           0, 0, u"Lucida Console"));
  return static_cast<HFONT>(font.Get());
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  GDI_OBJECT brush(CreateSolidBrush(colour));
  FillRect(dc, &rect, static_cast<HBRUSH>(brush.Get()));
}

void FillSystem(HDC dc, const RECT& rect, int colourIndex) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  FillRect(dc, &rect, GetSysColorBrush(colourIndex));
}

void DrawFrame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  // The strips don't overlap; the top-right and bottom-left corners take the bottomRight colour.
  FillSolid(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  FillSolid(dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, topLeft);
  FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom - 1}, bottomRight);
}

void DrawRaised(HDC dc, const RECT& rect) {
  DrawFrame(dc, rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  DrawFrame(dc, Deflated(rect, 1), GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void DrawSunken(HDC dc, const RECT& rect) {
  DrawFrame(dc, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  DrawFrame(dc, Deflated(rect, 1), GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
}

RECT Deflated(RECT rect, int by) {
  return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

MNEMONIC_TEXT ParseMnemonic(std::u16string_view caption) {
  MNEMONIC_TEXT result;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // "&File && E&xit" becomes "File & Exit" with index 0 underlined: the first mark wins, later
    // ones are just removed. A trailing "&" stays as text.
    if (caption[i] == u'&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != u'&' && result.Underlined < 0) result.Underlined = int(result.Text.size());
    }
    result.Text.push_back(caption[i]);
  }
  return result;
}

SIZE MeasureText(HDC dc, std::u16string_view text) {
  SIZE size{0, 0};
  if (!text.empty()) GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
  // Empty text still gets the font's line height.
  if (size.cy == 0) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    size.cy = metrics.tmHeight;
  }
  return size;
}

void DrawMnemonic(HDC dc, int x, int y, const MNEMONIC_TEXT& text, COLORREF colour) {
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  if (!text.Text.empty()) TextOutW(dc, x, y, text.Text.data(), int(text.Text.size()));
  if (text.Underlined < 0) return;
  std::u16string_view all(text.Text);
  // The underline starts after the width of the text before it: for "Exit" with index 1, after
  // "E".
  int left = x + MeasureText(dc, all.substr(0, std::size_t(text.Underlined))).cx;
  int width = MeasureText(dc, all.substr(std::size_t(text.Underlined), 1)).cx;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int baseline = y + metrics.tmAscent + 1;
  FillSolid(dc, {left, baseline, left + width, baseline + 1}, colour);
}

}  // namespace PLATFORM::CONTROLS
