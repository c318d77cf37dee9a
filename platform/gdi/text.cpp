// Fonts and text: CreateFontW, TextOutW and the measurements that agree with it.
#include <platform/gdi/device_context.h>
#include <platform/gdi/raster.h>
#include <platform/gdi/recording.h>
#include <platform/kernel/utf.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace PLATFORM::GDI {
namespace {

// The glyphs of a UTF-16 text and its advance width.
struct LAID_OUT_TEXT {
  // Not owned: these are addresses of what FONT_INSTANCE::Glyph returns by reference, usable only
  // while that font keeps its glyphs in place.
  std::vector<const GLYPH*> Glyphs;
  std::int64_t Width = 0;
};

// Takes one glyph per code point and adds up the advances, with no kerning or shaping. Both
// drawing and measuring go through here, so a measured width is also the width TextOutW paints.
// The sum is 64-bit, so a very long text does not wrap.
LAID_OUT_TEXT Layout(FONT_INSTANCE& font, std::u16string_view text) {
  LAID_OUT_TEXT laid;
  laid.Glyphs.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // NextCodePoint moves `at` on, which is why the loop has no step of its own; a surrogate pair
    // gives one glyph, not two.
    const GLYPH& glyph = font.Glyph(KERNEL::NextCodePoint(text, at));
    laid.Glyphs.push_back(&glyph);
    laid.Width += glyph.Advance;
  }
  return laid;
}

// The count is in UTF-16 units and no terminator is looked for, so -1 is refused. A null text is
// accepted only with a count of 0, which gives an empty view.
bool TextOf(LPCWSTR text, int count, std::u16string_view& view) {
  if (count < 0 || (count > 0 && !text)) return false;
  view = count > 0 ? std::u16string_view(text, std::size_t(count)) : std::u16string_view();
  return true;
}

// glyph.Top counts upwards from the baseline: with the baseline at 20 and Top 12, the first row
// lands at y 8.
void DrawGlyph(const TARGET& target, const GLYPH& glyph, std::int64_t penX,
               std::int64_t baseline, std::uint32_t ink) {
  std::int64_t left = penX + glyph.Left, top = baseline - glyph.Top;
  RECT r;
  if (glyph.Coverage.empty() ||
      !target.ClipRect(left, top, left + glyph.Width, top + glyph.Rows, r)) {
    return;
  }
  // Skips the coverage that the clip cut off at the top and left. An 8-wide glyph at (10, 5)
  // clipped to start at (12, 6) begins at 1 * 8 + 2 = 10; the row step stays the full glyph width.
  const std::uint8_t* coverage =
      glyph.Coverage.data() + (r.top - top) * glyph.Width + (r.left - left);
  BlendPixels(*target.Surface, r, ink, coverage, glyph.Width);
  MarkDirty(*target.Surface, r);
}

// Paints back to front: the opaque cell first, since it would cover the glyphs, then the glyphs,
// then the underline and strike-out over them.
void DrawText(const TARGET& target, const DC_STATE& state, const FONT_METRICS& m,
              const LAID_OUT_TEXT& laid, std::int64_t x, std::int64_t y) {
  std::int64_t baseline = y + m.Ascent;
  if (state.BackMode == OPAQUE) {
    // The cell is the advance width by ascent + descent: at y 100 with ascent 12 and descent 4 it
    // fills rows 100 to 115.
    target.Fill(x, y, x + laid.Width, y + m.Ascent + m.Descent, ToPixel(state.BackColour));
  }
  std::uint32_t ink = ToPixel(state.TextColour);
  std::int64_t penX = x;
  for (const GLYPH* glyph : laid.Glyphs) {
    DrawGlyph(target, *glyph, penX, baseline, ink);
    penX += glyph->Advance;
  }
  const FONT_REQUEST& request = state.FontValue.Request;
  if (request.Underline) {
    std::int64_t top = baseline + m.UnderlineTop;
    target.Fill(x, top, x + laid.Width, top + m.UnderlineThickness, ink);
  }
  // StrikeOutTop is measured up from the baseline and UnderlineTop down from it, hence the
  // opposite signs; both lines share the underline's thickness.
  if (request.StrikeOut) {
    std::int64_t top = baseline - m.StrikeOutTop;
    target.Fill(x, top, x + laid.Width, top + m.UnderlineThickness, ink);
  }
}

}  // namespace
}  // namespace PLATFORM::GDI

using namespace PLATFORM;
using namespace PLATFORM::GDI;

// FIXME: escapement and orientation are ignored (text is always horizontal), and the
// character set, precisions, quality and pitch only matter through the fallback face.
HFONT CreateFontW(int height, int width, int, int, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD, DWORD, DWORD, DWORD, DWORD, LPCWSTR faceName) {
  FONT_OBJECT font;
  font.Request = {faceName ? std::u16string(faceName) : std::u16string(), height,
                  std::max(width, 0), std::clamp(weight, 0, 1000), italic != 0, underline != 0,
                  strikeOut != 0};
  // Resolves the font now, so that a request no face can serve gives a null handle here instead of
  // failing at the first drawing.
  if (!FontOf(font)) return nullptr;
  return ToHandle<HFONT>(Fonts().Add(std::move(font)));
}

// (x, y) is the top-left corner of the text cell; the baseline lies at y + ascent.
BOOL TextOutW(HDC handle, int x, int y, LPCWSTR text, int count) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  std::u16string_view view;
  if (!dc || !TextOf(text, count, view)) return FALSE;
  FONT_INSTANCE* font = FontOf(dc->State.FontValue);
  if (!font) return FALSE;
  // Recorded only once the arguments and the font are known to be good, with its own copy of the
  // text because the view points into the caller's buffer. An empty text is recorded too, though
  // it draws nothing.
  Record(*dc, RECORDS::TEXT{{x, y}, std::u16string(view)});
  TARGET target;
  if (view.empty() || !dc->DrawTarget(target)) return TRUE;
  DrawText(target, dc->State, font->Metrics(), Layout(*font, view), target.X(x), target.Y(y));
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, SIZE* size) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  std::u16string_view view;
  if (!dc || !size || !TextOf(text, count, view)) return FALSE;
  FONT_INSTANCE* font = FontOf(dc->State.FontValue);
  if (!font) return FALSE;
  const FONT_METRICS& m = font->Metrics();
  std::int64_t width = Layout(*font, view).Width;
  size->cx = LONG(std::min<std::int64_t>(width, 0x7FFFFFFF));
  // The height comes from the font alone, so an empty text measures 0 wide but a full line high.
  size->cy = m.Ascent + m.Descent;
  return TRUE;
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* metrics) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc || !metrics) return FALSE;
  FONT_INSTANCE* font = FontOf(dc->State.FontValue);
  if (!font) return FALSE;
  const FONT_METRICS& m = font->Metrics();
  // A weight of 0 in the request means no preference, and is reported as FW_NORMAL.
  int weight = dc->State.FontValue.Request.Weight;
  *metrics = {m.Ascent + m.Descent, m.Ascent, m.Descent, m.InternalLeading,
              m.ExternalLeading, m.AveCharWidth, m.MaxCharWidth, weight ? weight : FW_NORMAL};
  return TRUE;
}
